// Every physical object the race server simulates (the cars and the detachable car
// pieces: wings, nose and wheels once they have come off) is an sv_Entity: a server
// object (net_Object) with a collision body. The body is an oriented box in body
// coordinates with up to eight contact points, a world-aligned bounding box kept in the
// sweep-and-prune broadphase by six endpoints, and a reference to its collision shape.
// The simulator drives every entity through the fixed set of operations below, and
// applies the one collision response, Collide, between any two overlapping entities.
//
// Conventions: vectors are quadwords (x, y, z, w); a rotation is three rows, row i the
// body's axis i in world coordinates (x right, y up, z forward); positions and
// velocities are world coordinates; the sub-step is 1/180 s.
//
// Body numbers: every entity takes the next number of a count that starts at 0 on each
// fresh machine, in the order the entities are made. The pair set orders its pairs by
// them, so the collision walk does not depend on where entities lie in memory.
#pragma once

#include <cstdint>

#include "core/maths/Matrix33R.h"
#include "core/maths/Vector.h"
#include "server/net/net_Object.h"
#include "server/physics/col_Box.h"
#include "server/physics/col_ShapeHolder.h"
#include "server/physics/col_SweepAndPrune.h"

class sv_StateBuffer;
class sv_StateHash;

class sv_Entity : public net_Object {
 public:
  static constexpr int kMaxContactPoints = 8;
  // The corner signs of a box, lower four first: (-,-,-), (-,-,+), (+,-,+), (+,-,-),
  // then the same with y +. Corner k is the box centre plus the rotation applied to
  // (sign k x half extents).
  static const Vec4 kCornerSigns[8];

  // The object's word that starts at -1 becomes 0 (a car's collision handling reads the
  // other body's word), no contact points (all (0, 0, 0, 1)), hint -1, zero boxes, no
  // shape, awake with a rest counter of 10; the next body number.
  sv_Entity();
  // Leaves the broadphase (and with it the pair set) and lets the shape go.
  ~sv_Entity() override;

  // net_Object's WriteState (msg_ObjectState) and TakeMessage (the payload of a
  // msg_ObjectControl addressed to the object) are the entity's first two operations.

  // The rest state: with awake 1 the body is awake; with 0 the rest counter counts
  // down and at 0 starts again from 30 with the body at rest. Only this, CheckRest and
  // the collision response's wake-up touch the rest flag.
  virtual void SetBlink(int awake);
  // Once per sub-step, before the collisions.
  virtual void PreStep() = 0;
  // Once per sub-step, after the collisions: contact with the track surface.
  virtual void ContactStep() = 0;
  // Once per simulation step, before the sub-steps.
  virtual void TickStep() = 0;
  // Once per sub-step, last.
  virtual void Integrate() = 0;
  virtual float Mass() = 0;
  virtual float InverseMass() = 0;
  // The world-space inverse inertia tensor.
  virtual Matrix33R& InverseInertia() = 0;
  // The centre of mass in world coordinates.
  virtual Vec4& Position() = 0;
  virtual Matrix33R& Orientation() = 0;
  // Linear velocity of the centre of mass, and angular velocity, world coordinates.
  virtual Vec4& Velocity() = 0;
  virtual Vec4& AngularVelocity() = 0;
  virtual void CheckRest() = 0;
  // A corner of the other body's box lay inside this body's box and was pushed out
  // with the given normal closing speed (negative). The base does nothing.
  virtual void OnCollision(int corner, sv_Entity* other, float normalSpeed) {}

  // The collision response of b's box corners against a's box: for each corner of b
  // inside a's box, the face of a it is pushed out through, an impulse that removes the
  // closing speed at the corner (no restitution) and a push of at most 1.0 per corner;
  // a is told of each hit. Returns 1 when at least one corner of b lay inside a's box.
  static int Collide(sv_Entity& a, sv_Entity& b);

  // Feeds everything of the entity that a simulation step reads into the hash (the race's
  // state hash). The base feeds the collision body: object id, contact points, hint,
  // boxes, endpoint values, rest state. A derived entity adds its own state after it.
  virtual void HashState(sv_StateHash& hash);
  // Saves or restores the collision body's values (contact points, hint, boxes, rest
  // state) through the buffer; the object id, endpoints' links and shape stay.
  void TransferBodyState(sv_StateBuffer& buffer);

  // ---- The collision body --------------------------------------------------------
  // The oriented box's half extents in body coordinates (their reciprocals are stored
  // beside them).
  void SetHalfExtents(const Vec4& half);
  const Vec4& HalfExtents() const { return m_Half; }
  const Vec4& RecipHalfExtents() const { return m_RecipHalf; }
  // The world box: its centre is the oriented box's centre in world coordinates.
  col_Box& WorldBox() { return m_WorldBox; }
  const col_Box& WorldBox() const { return m_WorldBox; }
  // Centre the world box on centre with half extent |half extents| on every axis, so
  // that it holds the oriented box in any orientation.
  void SetWorldBoxAround(const Vec4& centre);

  // The six broadphase endpoints: minima of x, y, z, then maxima of x, y, z.
  col_Endpoint& Endpoint(int i) { return m_Endpoints[i]; }
  // Six inserts (the body's first UpdateBroadphase brings them to their places).
  void InsertIntoBroadphase();
  // Moves the minima of x, y and z, then the maxima, to the world box.
  void UpdateBroadphase();
  // Six removes; the body's pairs leave the pair set.
  void RemoveFromBroadphase();
  bool InBroadphase() const { return m_Endpoints[0].Linked(); }

  int ContactPointCount() const { return m_ContactCount; }
  const Vec4& ContactPoint(int i) const { return m_ContactPoints[i]; }
  // Copies up to eight points (body coordinates, w = 1).
  void SetContactPoints(const Vec4* points, int count);

  // The track-surface triangle found last for this body; -1 for none.
  int SurfaceHint() const { return m_SurfaceHint; }
  void SetSurfaceHint(int triangle) { m_SurfaceHint = triangle; }

  col_ShapeHolder& Shape() { return m_Shape; }
  int AtRest() const { return m_Rest; }
  int RestCounter() const { return m_RestCounter; }
  std::uint32_t BodyNumber() const { return m_BodyNumber; }
  // The object's name: copied into its own buffer (63 characters at most).
  void SetName(const char* name);

  // Vector helpers in the body conventions: world = v.x row0 + v.y row1 + v.z row2, and
  // body = (row0 . v, row1 . v, row2 . v). w is set to 0.
  static void ToWorld(Vec4& out, const Matrix33R& r, const Vec4& v) {
    const float x = v.x * r.m[0][0] + v.y * r.m[1][0] + v.z * r.m[2][0];
    const float y = v.x * r.m[0][1] + v.y * r.m[1][1] + v.z * r.m[2][1];
    const float z = v.x * r.m[0][2] + v.y * r.m[1][2] + v.z * r.m[2][2];
    out = Vec4{x, y, z, 0.0f};
  }
  static void ToBody(Vec4& out, const Matrix33R& r, const Vec4& v) {
    const float x = r.m[0][0] * v.x + r.m[0][1] * v.y + r.m[0][2] * v.z;
    const float y = r.m[1][0] * v.x + r.m[1][1] * v.y + r.m[1][2] * v.z;
    const float z = r.m[2][0] * v.x + r.m[2][1] * v.y + r.m[2][2] * v.z;
    out = Vec4{x, y, z, 0.0f};
  }
  // out = m v, row by row (a tensor applied to a vector). w = 0.
  static void Apply(Vec4& out, const Matrix33R& m, const Vec4& v);

  // host: the body numbers start again from 0 on a fresh machine. On the server's
  // start-up list.
  static void ForgetMachine();

 protected:
  int m_ContactCount = 0;
  Vec4 m_ContactPoints[kMaxContactPoints];
  int m_SurfaceHint = -1;
  Vec4 m_Half{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 m_RecipHalf{0.0f, 0.0f, 0.0f, 0.0f};
  col_Box m_WorldBox;
  col_Endpoint m_Endpoints[6];
  col_ShapeHolder m_Shape;
  int m_Rest = 0;
  int m_RestCounter = 10;

 private:
  std::uint32_t m_BodyNumber;
};
