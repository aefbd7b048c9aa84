// A detachable car piece (front wing, rear wing, nose, or a wheel once it has come
// off): a free rigid body under gravity that bounces and slides on the track surface
// and collides with the cars and the other pieces. The set-up makes 161 of them, seven
// per car, in its car pool; a piece stays out of the world while it is on its car and
// enters the object table, the simulator and the broadphase when it comes off.
//
// The car that owns the piece fills in its body (mass, inertia, offsets, box, contact
// points) and places it when it breaks off; the piece then integrates itself.
#pragma once

#include "server/physics/sv_Entity.h"

class net_Message;
class net_MessageReader;

class sv_Piece : public sv_Entity {
 public:
  // The sub-step length, a third of the 1/60 s step.
  static constexpr float kSubStep = 1.0f / 180.0f;

  // Mass 1, unit inverse moments and inverse mass, identity rotation and inertia, at rest
  // at the origin, no owner, triangle word -1.
  sv_Piece();

  // msg_ObjectState: type 12, object id, position x y z, the rotation column by column
  // (row 0 x, row 1 x, row 2 x, row 0 y, ...), the triangle word; then the triangle
  // word goes back to -1.
  void WriteState(net_Message& message) override;
  // A piece takes no control messages.
  void TakeMessage(net_MessageReader& reader) override {}

  // Gravity: force (0, -10 x mass, 0), torque 0.
  void PreStep() override;
  // Each contact point against the track surface in turn: friction along the sliding
  // direction, an impulse that stops the point sinking, and a push out of the ground
  // (or back over the surface's edge) of at most 1.0.
  void ContactStep() override;
  void TickStep() override {}
  // Semi-implicit: position by velocity, velocity by force, the axes turned by the
  // angular velocity and made orthonormal again, angular velocity by torque; then the
  // derived values (UpdateDerived).
  void Integrate() override;
  float Mass() override { return m_Mass; }
  float InverseMass() override { return m_InverseMass; }
  Matrix33R& InverseInertia() override { return m_WorldInverseInertia; }
  Vec4& Position() override { return m_Position; }
  Matrix33R& Orientation() override { return m_Orientation; }
  Vec4& Velocity() override { return m_Velocity; }
  Vec4& AngularVelocity() override { return m_AngularVelocity; }
  // At rest (SetBlink 0) while |velocity| + |angular velocity| is below 0.3.
  void CheckRest() override;
  void HashState(sv_StateHash& hash) override;
  // Every value of the piece saved or put back, field by field (the instant replay).
  void TransferState(sv_StateBuffer& buffer);

  // The world inverse inertia from the body's axes and its inverse principal moments,
  // the world body origin and box centre, the world box, and the six broadphase
  // endpoints moved to it (when the piece is in the broadphase).
  void UpdateDerived();

  // Set by the owning car.
  void SetMass(float mass);                    // the inverse mass beside it
  void SetInverseMoments(const Vec4& moments);  // inverse principal moments x, y, z
  void SetOffsets(const Vec4& originOffset, const Vec4& boxOffset);  // body coordinates
  int Owner() const { return m_Owner; }
  void SetOwner(int owner) { m_Owner = owner; }
  int TriangleWord() const { return m_TriangleWord; }
  void SetTriangleWord(int triangle) { m_TriangleWord = triangle; }
  const Vec4& BodyOrigin() const { return m_BodyOrigin; }
  const Vec4& BoxCentre() const { return m_BoxCentre; }
  Vec4& Force() { return m_Force; }
  Vec4& Torque() { return m_Torque; }

 private:
  int m_Owner = -1;             // the owning car's index; -1 until set
  float m_Mass = 1.0f;
  [[maybe_unused]] int m_Spare = 0;
  Vec4 m_InverseMoments{1.0f, 1.0f, 1.0f, 0.0f};
  float m_InverseMass = 1.0f;
  Matrix33R m_WorldInverseInertia;
  Matrix33R m_Orientation;
  Vec4 m_Position{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 m_Velocity{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 m_AngularVelocity{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 m_Force{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 m_Torque{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 m_OriginOffset{0.0f, 0.0f, 0.0f, 0.0f};  // body origin from the centre of mass
  Vec4 m_BoxOffset{0.0f, 0.0f, 0.0f, 0.0f};     // box centre from the centre of mass
  Vec4 m_BodyOrigin{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 m_BoxCentre{0.0f, 0.0f, 0.0f, 1.0f};
  int m_TriangleWord = -1;  // the triangle where the piece came off, sent once
};
