// One car's state block: the values the car's integration reads and writes every
// sub-step, 704 bytes, one of the 23 blocks (16192 bytes) that go into the processor's
// scratchpad while the cars are integrated (sv_CarStateBlocks).
//
// Per-wheel values are kept four to a quadword, lane i for wheel i (0 front left, 1 front
// right, 2 rear right, 3 rear left); per-wheel points and normals one quadword each.
#pragma once

#include <cstddef>

#include "core/maths/Matrix33R.h"
#include "core/maths/Vector.h"

struct alignas(16) sv_CarStateBlock {
  static constexpr int kBytes = 704;

  // Flag word bits: squeal (4 + wheel) and skid (8 + wheel); cleared after each state
  // message.
  static constexpr int kSquealBit = 4;
  static constexpr int kSkidBit = 8;

  Matrix33R rotation;      // rows: the body's x (right), y (up) and z (forward) axes
  Vec4 position;           // centre of mass, world
  Vec4 velocity;           // of the centre of mass
  Vec4 angularVelocity;    // world

  // Per wheel, lane = wheel.
  Vec4 suspLength;         // L: suspension length
  Vec4 suspSpeed;          // v_s: suspension (unsprung) speed
  Vec4 compression;        // c: tyre compression
  Vec4 prevCompression;    // c of the previous sub-step
  Vec4 wheelAngle;         // rotation angle of the wheel about its axle
  Vec4 wheelSpin;          // omega_w: spin speed, rad/s
  Vec4 grip;               // g: grip factor for this sub-step
  Vec4 combinedSlip;       // sigma
  Vec4 springPart;         // S: the tyre's spring part of its load
  Vec4 load;               // N: tyre load
  Vec4 slipX;              // s_x: longitudinal slip
  Vec4 slipY;              // s_y: lateral slip
  Vec4 forceX;             // longitudinal tyre force value
  Vec4 forceY;             // lateral tyre force value
  Vec4 groundHeight;       // surface height under the wheel, less any bump
  Vec4 contactPoint[4];    // world
  Vec4 normal[4];          // surface normal under each wheel
  Vec4 wheelCentre[4];     // world
  Vec4 suspFactor;         // q_s: 1.0 for a sound suspension, the aids part's lock factor
  Vec4 clampedSlip;        // b: combined slip clamped to [0, 1]
  Vec4 slipStiffness;      // K

  float mass;
  float inverseMass;
  float speed;             // |velocity|
  float steering;          // delta: the steering state
  Matrix33R inverseInertia;  // world inverse inertia tensor
  int flags;
  int spare[3];
  Vec4 bodyReference;      // the position the clients draw the body at
  Vec4 force;              // accumulators
  Vec4 torque;
};
static_assert(sizeof(sv_CarStateBlock) == sv_CarStateBlock::kBytes, "a car state block is 704 bytes");
static_assert(offsetof(sv_CarStateBlock, force) == 672, "the accumulators close the block");
