// Euler-angle records and their order codes.
//
// An order code packs the axis sequence of a rotation (Shoemake's encoding): bit 0 the
// frame f (0 static axes, 1 rotating axes), bit 1 repetition s (1 when the first axis
// is repeated, as in XYX), bit 2 parity n (0 even, 1 odd), bits 3-4 the inner axis a
// (0 X, 1 Y, 2 Z). Every caller in the game uses code 0: X, then Y, then Z about static
// axes, R = Rz(z) Ry(y) Rx(x) for column vectors.
//
// The conversions live with their types: Matrix33::FromEuler and Matrix33::ToEuler,
// Matrix44::FromEuler, Quaternion::FromEuler.
#pragma once

#include <cstdint>

// Four 32-bit words: the order code (an integer, not a float), then the angles in
// radians.
struct Euler {
  std::uint32_t order;
  float x, y, z;
};
static_assert(sizeof(Euler) == 16);

// The decoded order: the axes i, j, k of the three rotations, h (k when the first axis
// repeats, else i), parity n, repetition s and frame f.
struct EulerOrder {
  int i, j, k, h;
  int n, s, f;
};

EulerOrder Euler_DecodeOrder(std::uint32_t order);

// The rotation of an Euler record as nine floats, row-major, for column vectors (the
// Matrix33 layout), with the sines and cosines from the given functions.
void Euler_RotationMatrix(float out[9], const Euler& euler, float (*sine)(float), float (*cosine)(float));
