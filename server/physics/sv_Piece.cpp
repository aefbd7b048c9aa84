/*
 * Simulates a detached piece as a rigid body. PreStep sets gravity, ContactStep applies friction
 * and normal impulses against the track surface and pushes the piece out, and Integrate steps
 * position, velocity and rotation forward and re-orthonormalises the rotation. UpdateDerived,
 * called at the end of Integrate, rebuilds the world inverse inertia, the body origin, the box
 * centre, the world box and the broadphase endpoints from the new orientation. WriteState sends
 * position, orientation and the triangle word, then resets the word. HashState and TransferState
 * add the piece's own values after the base body's.
 */
#include "server/physics/sv_Piece.h"

#include <cmath>

#include "server/net/net_Message.h"
#include "server/net/net_MessageTypes.h"
#include "server/physics/col_TrackSurface.h"
#include "server/physics/sv_StateBuffer.h"
#include "server/physics/sv_StateHash.h"

namespace {

// The walk from a piece's hint towards a contact point takes at most this many steps.
constexpr int kPieceWalkSteps = 10;

// These helpers use only x, y and z. Add3, Sub3 and Scaled3 keep the first operand's w; Cross3
// sets w to 0.
float Dot3(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec4 Cross3(const Vec4& a, const Vec4& b) {
  return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

Vec4 Add3(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }

Vec4 Sub3(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, a.w}; }

Vec4 Scaled3(const Vec4& a, float s) { return Vec4{a.x * s, a.y * s, a.z * s, a.w}; }

// Writes all four columns, so the fourth column is always 0.
void SetIdentity(Matrix33R& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? 1.0f : 0.0f;
}

}  // namespace

// Orientation and world inverse inertia start as identity; the mass values come from SetMass and
// SetInverseMoments.
sv_Piece::sv_Piece() {
  SetIdentity(m_WorldInverseInertia);
  SetIdentity(m_Orientation);
}

// The inverse is stored beside the mass; a mass of 0 gives an infinite inverse.
void sv_Piece::SetMass(float mass) {
  m_Mass = mass;
  m_InverseMass = 1.0f / mass;
}

// UpdateDerived reads these body-axis inverse moments to rebuild the world tensor.
void sv_Piece::SetInverseMoments(const Vec4& moments) { m_InverseMoments = Vec4{moments.x, moments.y, moments.z, 0.0f}; }

void sv_Piece::SetOffsets(const Vec4& originOffset, const Vec4& boxOffset) {
  m_OriginOffset = originOffset;
  m_BoxOffset = boxOffset;
}

void sv_Piece::WriteState(net_Message& message) {
  message.Begin();
  message.WriteType(msg_ObjectState);
  message.WriteInt(ObjectIndex());
  message.WriteFloat(m_Position.x);
  message.WriteFloat(m_Position.y);
  message.WriteFloat(m_Position.z);
  // Written column by column: m[0][c], m[1][c], m[2][c] for c = 0, 1, 2.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) message.WriteFloat(m_Orientation.m[r][c]);
  message.WriteInt(m_TriangleWord);
  message.End();
  // Resetting to -1 means each triangle word goes out in one message only.
  m_TriangleWord = -1;
}

void sv_Piece::PreStep() {
  // Gravity is 10 per unit of mass, so a mass of 5 gives a force of -50 in y.
  m_Force = Vec4{0.0f, -10.0f * m_Mass, 0.0f, 0.0f};
  m_Torque = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

void sv_Piece::ContactStep() {
  const col_TrackSurface* surface = col_TrackSurface::Current();
  if (surface == nullptr || surface->TriangleCount() == 0) return;
  for (int i = 0; i < m_ContactCount; ++i) {
    Vec4 rotated;
    // The contact point is rotated into world axes and placed from the body origin, not from the
    // centre of mass.
    ToWorld(rotated, m_Orientation, m_ContactPoints[i]);
    const Vec4 P = Add3(m_BodyOrigin, rotated);

    // Where the point stands: under the surface (depth below the triangle's height), or
    // beyond the mesh's edge (depth its level distance from the boundary edge).
    float height = 0.0f;
    col_SurfaceContact edge{};
    int hint = m_SurfaceHint;
    const int where = surface->ContactQuery(P.x, P.z, height, hint, edge, kPieceWalkSteps);
    // The hint is kept only when the query returns one, so a failed walk leaves the last triangle
    // found.
    if (hint >= 0) m_SurfaceHint = hint;
    Vec4 n;
    float depth;
    if (where == 0) {
      if (!(P.y < height)) continue;
      const col_SurfacePlane& plane = surface->Plane(surface->Triangle(hint).plane);
      n = Vec4{plane.nx, plane.ny, plane.nz, 0.0f};
      depth = height - P.y;
    } else if (where == 1) {
      n = edge.normal;
      depth = edge.distance;
    } else {
      continue;
    }

    const Vec4 r = Sub3(P, m_Position);
    Vec4 v = Add3(m_Velocity, Cross3(m_AngularVelocity, r));
    // Friction: a tenth of the sliding speed at the point is taken out.
    const Vec4 vt = Sub3(v, Scaled3(n, Dot3(v, n)));
    const float slide = std::sqrt(Dot3(vt, vt));
    if (slide > 0.0f) {
      const Vec4 t = Scaled3(vt, 1.0f / slide);
      Vec4 spin;
      Apply(spin, m_WorldInverseInertia, Cross3(r, t));
      const float K = m_InverseMass + Dot3(t, Cross3(spin, r));
      // Takes out a tenth of the tangential speed. With a slide of 2 and no rotation, so that K is
      // the inverse mass, the point's speed drops by 0.2.
      const Vec4 J = Scaled3(t, -0.1f * Dot3(v, t) / K);
      m_Velocity = Add3(m_Velocity, Scaled3(J, m_InverseMass));
      Apply(spin, m_WorldInverseInertia, Cross3(r, J));
      m_AngularVelocity = Add3(m_AngularVelocity, spin);
    }
    // The normal impulse stops the point going further in, with a hundredth to spare.
    v = Add3(m_Velocity, Cross3(m_AngularVelocity, r));
    const float vn = Dot3(v, n);
    if (vn < 0.0f) {
      Vec4 spin;
      Apply(spin, m_WorldInverseInertia, Cross3(r, n));
      const float K = m_InverseMass + Dot3(n, Cross3(spin, r));
      // With a factor of 1.01, vn = -3 leaves the point moving out at 0.03.
      const Vec4 J = Scaled3(n, -1.01f * vn / K);
      m_Velocity = Add3(m_Velocity, Scaled3(J, m_InverseMass));
      Apply(spin, m_WorldInverseInertia, Cross3(r, J));
      m_AngularVelocity = Add3(m_AngularVelocity, spin);
      // After a normal hit, this sub-step's integration applies no gravity or torque.
      m_Force = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
      m_Torque = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    }
    // The push-out uses the depth capped at 1.0, so 0.3 stays 0.3 and 2.5 becomes 1.0. It applies
    // even when the point is already moving out.
    m_Position = Add3(m_Position, Scaled3(n, depth < 1.0f ? depth : 1.0f));
  }
}

void sv_Piece::Integrate() {
  const float dt = kSubStep;
  // Position moves with the old velocity before the force changes that velocity.
  m_Position = Add3(m_Position, Scaled3(m_Velocity, dt));
  m_Velocity = Add3(m_Velocity, Scaled3(m_Force, m_InverseMass * dt));
  // Each axis turns at the angular velocity: row += dt (row x S(w)), S(w) the rows
  // (0, wz, -wy), (-wz, 0, wx), (wy, -wx, 0), that is row += dt (w x row).
  const Vec4& w = m_AngularVelocity;
  Vec4 rows[3];
  for (int i = 0; i < 3; ++i) {
    const Vec4 row{m_Orientation.m[i][0], m_Orientation.m[i][1], m_Orientation.m[i][2], 0.0f};
    rows[i] = Add3(row, Scaled3(Cross3(w, row), dt));
  }
  // Orthonormal again: row 0 normalised, row 1 made orthogonal to it and normalised,
  // row 2 their cross product.
  rows[0] = Scaled3(rows[0], 1.0f / std::sqrt(Dot3(rows[0], rows[0])));
  // Gram-Schmidt: row 1 loses its component along row 0.
  rows[1] = Sub3(rows[1], Scaled3(rows[0], Dot3(rows[1], rows[0])));
  rows[1] = Scaled3(rows[1], 1.0f / std::sqrt(Dot3(rows[1], rows[1])));
  rows[2] = Cross3(rows[0], rows[1]);
  for (int i = 0; i < 3; ++i) {
    m_Orientation.m[i][0] = rows[i].x;
    m_Orientation.m[i][1] = rows[i].y;
    m_Orientation.m[i][2] = rows[i].z;
  }
  Vec4 dw;
  // Torque goes through the world tensor of the previous orientation, because UpdateDerived runs
  // afterwards.
  Apply(dw, m_WorldInverseInertia, m_Torque);
  m_AngularVelocity = Add3(m_AngularVelocity, Scaled3(dw, dt));
  // Runs last, so the next sub-step's contacts and collisions see the tensor, origin and world box
  // for the new orientation.
  UpdateDerived();
}

void sv_Piece::CheckRest() {
  // A summed linear and angular speed below 0.3, for example 0.1 + 0.15, counts down the rest
  // counter. Nothing here wakes the piece.
  if (std::sqrt(Dot3(m_Velocity, m_Velocity)) + std::sqrt(Dot3(m_AngularVelocity, m_AngularVelocity)) < 0.3f)
    SetBlink(0);
}

void sv_Piece::UpdateDerived() {
  // World inverse inertia: the sum over the body's axes e_i of D_i e_i e_i^T (rows of the
  // rotation are the axes in world coordinates).
  const Matrix33R& R = m_Orientation;
  const float D[3] = {m_InverseMoments.x, m_InverseMoments.y, m_InverseMoments.z};
  for (int j = 0; j < 3; ++j) {
    for (int k = 0; k < 3; ++k) {
      // Entry (j, k) is the sum over i of R[i][j] D_i R[i][k], that is R^T D R.
      m_WorldInverseInertia.m[j][k] =
          R.m[0][j] * D[0] * R.m[0][k] + R.m[1][j] * D[1] * R.m[1][k] + R.m[2][j] * D[2] * R.m[2][k];
    }
  }
  Vec4 offset;
  ToWorld(offset, R, m_OriginOffset);
  m_BodyOrigin = Add3(m_Position, offset);
  m_BodyOrigin.w = 1.0f;
  ToWorld(offset, R, m_BoxOffset);
  m_BoxCentre = Add3(m_Position, offset);
  m_BoxCentre.w = 1.0f;
  SetWorldBoxAround(m_BoxCentre);
  // The endpoints are moved only while the piece is in the broadphase.
  if (InBroadphase()) UpdateBroadphase();
}

// Leaves out the values that SetMass and UpdateDerived compute from hashed ones.
void sv_Piece::HashState(sv_StateHash& hash) {
  sv_Entity::HashState(hash);
  hash.AddInt(m_Owner);
  hash.AddFloat(m_Mass);
  hash.AddVec4(m_InverseMoments);
  hash.AddMatrix(m_Orientation);
  hash.AddVec4(m_Position);
  hash.AddVec4(m_Velocity);
  hash.AddVec4(m_AngularVelocity);
  hash.AddVec4(m_Force);
  hash.AddVec4(m_Torque);
  hash.AddVec4(m_OriginOffset);
  hash.AddVec4(m_BoxOffset);
  hash.AddInt(m_TriangleWord);
}

// Also carries the derived values, so after a restore they match the saved ones. The same field
// order serves both saving and restoring.
void sv_Piece::TransferState(sv_StateBuffer& buffer) {
  TransferBodyState(buffer);
  buffer.Field(m_Owner);
  buffer.Field(m_Mass);
  buffer.Field(m_InverseMoments);
  buffer.Field(m_InverseMass);
  buffer.Field(m_WorldInverseInertia);
  buffer.Field(m_Orientation);
  buffer.Field(m_Position);
  buffer.Field(m_Velocity);
  buffer.Field(m_AngularVelocity);
  buffer.Field(m_Force);
  buffer.Field(m_Torque);
  buffer.Field(m_OriginOffset);
  buffer.Field(m_BoxOffset);
  buffer.Field(m_BodyOrigin);
  buffer.Field(m_BoxCentre);
  buffer.Field(m_TriangleWord);
}
