/*
 * Implements the collision body every simulated entity shares: its body number, its rest
 * countdown, its half extents and world box, its six broadphase endpoints, its part of the state
 * hash, and the one collision response. Collide moves each of b's eight box corners into a's box
 * frame. For each corner inside that box, it picks the face of a to push the corner out through,
 * applies an impulse that cancels the closing speed there, and moves the bodies apart. The local
 * vector helpers use only x, y and z.
 */
#include "server/physics/sv_Entity.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "server/physics/sv_StateHash.h"

namespace {

// The constructor hands out this count, so body numbers follow the order in which entities are
// made; ForgetMachine sets it back to 0.
std::uint32_t s_NextBodyNumber = 0;

float Dot3(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec4 Row(const Matrix33R& m, int i) { return Vec4{m.m[i][0], m.m[i][1], m.m[i][2], 0.0f}; }

Vec4 Cross3(const Vec4& a, const Vec4& b) {
  return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

Vec4 Add3(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }

Vec4 Sub3(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, a.w}; }

Vec4 Scaled3(const Vec4& a, float s) { return Vec4{a.x * s, a.y * s, a.z * s, a.w}; }

// Index 0 gives x, 1 gives y, and any other index gives z; w is never returned.
float Lane(const Vec4& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// n . ((I (r x n)) x r): the rotational part of the effective mass along n.
float AngularTerm(const Matrix33R& inverseInertia, const Vec4& r, const Vec4& n) {
  Vec4 t;
  sv_Entity::Apply(t, inverseInertia, Cross3(r, n));
  return Dot3(n, Cross3(t, r));
}

}  // namespace

const Vec4 sv_Entity::kCornerSigns[8] = {
    {-1.0f, -1.0f, -1.0f, 1.0f}, {-1.0f, -1.0f, 1.0f, 1.0f}, {1.0f, -1.0f, 1.0f, 1.0f}, {1.0f, -1.0f, -1.0f, 1.0f},
    {-1.0f, 1.0f, -1.0f, 1.0f},  {-1.0f, 1.0f, 1.0f, 1.0f},  {1.0f, 1.0f, 1.0f, 1.0f},  {1.0f, 1.0f, -1.0f, 1.0f},
};

// The body number is taken in the initialiser list, so each construction uses the next number.
sv_Entity::sv_Entity() : m_BodyNumber(s_NextBodyNumber++) {
  m_Word = 0;
  for (Vec4& p : m_ContactPoints) p = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  // The world box starts as a zero-size box at the origin, with w set to 1.
  const Vec4 zero{0.0f, 0.0f, 0.0f, 1.0f};
  m_WorldBox.FromCorners(zero, zero);
}

sv_Entity::~sv_Entity() {
  RemoveFromBroadphase();
  m_Shape.Release();
}

void sv_Entity::ForgetMachine() { s_NextBodyNumber = 0; }

// From the default counter of 10, the tenth call in a row with awake 0 sets the rest flag and
// reloads 30. An awake call clears the flag but leaves the counter alone, so a later countdown
// carries on from where it stopped.
void sv_Entity::SetBlink(int awake) {
  if (awake) {
    m_Rest = 0;
    return;
  }
  if (--m_RestCounter == 0) {
    m_RestCounter = 30;
    m_Rest = 1;
  }
}

// The reciprocals are stored so that Collide can scale by multiplying; their w is 0.
void sv_Entity::SetHalfExtents(const Vec4& half) {
  m_Half = Vec4{half.x, half.y, half.z, half.w};
  m_RecipHalf = Vec4{1.0f / half.x, 1.0f / half.y, 1.0f / half.z, 0.0f};
}

// The radius is the length of the half-extent vector. For half extents (1, 2, 2) it is 3, so the
// world box is a cube of side 6, which holds the box in any rotation.
void sv_Entity::SetWorldBoxAround(const Vec4& centre) {
  const float radius = std::sqrt(Dot3(m_Half, m_Half));
  m_WorldBox.SetCentre(centre);
  m_WorldBox.SetHalfExtents(Vec4{radius, radius, radius, 1.0f});
}

// Minimum endpoints (flag 0) go in slots 0 to 2 and maximum endpoints (flag 1) in slots 3 to 5,
// matching Endpoint(i).
void sv_Entity::InsertIntoBroadphase() {
  for (int axis = 0; axis < 3; ++axis) {
    col_SweepAndPrune::Insert(m_Endpoints[axis], axis, 0, this);
    col_SweepAndPrune::Insert(m_Endpoints[3 + axis], axis, 1, this);
  }
}

void sv_Entity::UpdateBroadphase() {
  for (int axis = 0; axis < 3; ++axis) col_SweepAndPrune::Move(m_Endpoints[axis], m_WorldBox.AxisMin(axis));
  for (int axis = 0; axis < 3; ++axis) col_SweepAndPrune::Move(m_Endpoints[3 + axis], m_WorldBox.AxisMax(axis));
}

void sv_Entity::RemoveFromBroadphase() {
  for (col_Endpoint& e : m_Endpoints) col_SweepAndPrune::Remove(e);
}

// The order of the Add calls is part of the hash, so reordering or inserting fields changes every
// hash. Endpoints add only their link state and value, never addresses.
void sv_Entity::HashState(sv_StateHash& hash) {
  hash.AddInt(m_BodyNumber);
  hash.AddInt(m_ObjectIndex);
  hash.AddInt(m_Word);
  hash.AddInt(m_ContactCount);
  for (const Vec4& p : m_ContactPoints) hash.AddVec4(p);
  hash.AddInt(m_SurfaceHint);
  hash.AddVec4(m_Half);
  hash.AddVec4(m_WorldBox.centre);
  hash.AddVec4(m_WorldBox.half);
  for (const col_Endpoint& e : m_Endpoints) {
    hash.AddInt(e.Linked() ? 1 : 0);
    hash.AddFloat(e.value);
  }
  hash.AddInt(m_Rest);
  hash.AddInt(m_RestCounter);
}

// The count is clamped to 0..8. Unused slots are reset to (0, 0, 0, 1), so the hash and the
// snapshot always see fixed values there.
void sv_Entity::SetContactPoints(const Vec4* points, int count) {
  if (count < 0) count = 0;
  if (count > kMaxContactPoints) count = kMaxContactPoints;
  for (int i = 0; i < count; ++i) m_ContactPoints[i] = Vec4{points[i].x, points[i].y, points[i].z, 1.0f};
  for (int i = count; i < kMaxContactPoints; ++i) m_ContactPoints[i] = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  m_ContactCount = count;
}

// snprintf truncates to the buffer, and the name points at the entity's own copy.
void sv_Entity::SetName(const char* name) {
  std::snprintf(m_NameBuffer, sizeof m_NameBuffer, "%s", name);
  m_pName = m_NameBuffer;
}


// ToBody computes row i · v for each row, which is m v.
void sv_Entity::Apply(Vec4& out, const Matrix33R& m, const Vec4& v) { ToBody(out, m, v); }

int sv_Entity::Collide(sv_Entity& a, sv_Entity& b) {
  // Only a is woken here; a resting b stays at rest.
  if (a.m_Rest == 1) a.SetBlink(1);
  const Matrix33R& Ra = a.Orientation();
  const Matrix33R& Rb = b.Orientation();
  Vec4& pa = a.Position();
  Vec4& pb = b.Position();
  Vec4& va = a.Velocity();
  Vec4& vb = b.Velocity();
  Vec4& wa = a.AngularVelocity();
  Vec4& wb = b.AngularVelocity();
  const float ima = a.InverseMass();
  const float imb = b.InverseMass();
  const Matrix33R& Ia = a.InverseInertia();
  const Matrix33R& Ib = b.InverseInertia();
  const Vec4& ca = a.m_WorldBox.centre;
  const Vec4& cb = b.m_WorldBox.centre;

  // d runs from b's box centre to a's in world axes; da is the same vector in a's body axes.
  Vec4 d = Sub3(ca, cb);
  Vec4 da;
  ToBody(da, Ra, d);
  // Fallback normal: the unit vector from a's centre of mass to b's, or zero when they coincide.
  Vec4 n0 = Sub3(pb, pa);
  {
    const float length = std::sqrt(Dot3(n0, n0));
    n0 = length > 0.0f ? Scaled3(n0, 1.0f / length) : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  }
  // Depths are compared with strict <, so on a tie the earlier face wins: X before Z before Y, and
  // a lower face before an upper one.
  const int faceOrder[3] = {0, 2, 1};  // X, Z, then Y

  int result = 0;
  for (int k = 0; k < 8; ++k) {
    const Vec4& sign = kCornerSigns[k];
    const Vec4 local{sign.x * b.m_Half.x, sign.y * b.m_Half.y, sign.z * b.m_Half.z, 0.0f};
    Vec4 offset;  // the corner from b's box centre, world axes
    ToWorld(offset, Rb, local);
    Vec4 q;
    ToBody(q, Ra, offset);
    // q is the corner relative to a's box centre in a's axes, because the corner is cb + offset,
    // and cb + offset - ca = offset - d.
    q = Sub3(q, da);
    // A corner is inside when every lane lies in [-1, 1]. For example, with a half extent of 2 and
    // q.x = 1, u.x is 0.5.
    const Vec4 u{q.x * a.m_RecipHalf.x, q.y * a.m_RecipHalf.y, q.z * a.m_RecipHalf.z, 0.0f};
    if (!(u.x >= -1.0f && u.x <= 1.0f && u.y >= -1.0f && u.y <= 1.0f && u.z >= -1.0f && u.z <= 1.0f)) continue;
    // result is set as soon as a corner is inside, even when no face qualifies and no impulse
    // follows.
    result = 1;
    const Vec4 P = Add3(offset, cb);
    const Vec4 rb = Sub3(P, pb);

    float best = FLT_MAX;
    Vec4 n = n0;
    bool vertical = false;
    for (int f : faceOrder) {
      const Vec4 e = Row(Ra, f);
      const float ue = Lane(u, f);
      const float he = Lane(a.m_Half, f);
      const float en0 = Dot3(e, n0);
      const float erb = Dot3(e, rb);
      const bool lower = ue < 0.5f && -en0 > 0.1f && erb > 0.0f;
      const bool upper = ue > -0.5f && en0 > 0.1f && -erb > 0.0f;
      if (lower) {
        // Distance to a's face at -e. With he = 2 and ue = -0.75, the depth is 0.5.
        const float depth = (ue + 1.0f) * he;
        if (depth < best) {
          best = depth;
          n = e;
        }
      }
      if (upper) {
        const float depth = (1.0f - ue) * he;
        if (depth < best) {
          best = depth;
          n = Scaled3(e, -1.0f);
        }
      }
      // vertical is set whenever the y face qualified, even when the X or Z face gave the smaller
      // depth.
      if (f == 1 && (lower || upper)) vertical = true;
    }
    // The corner is skipped when no face condition held or the depth is not positive.
    if (best == FLT_MAX || best <= 0.0f) continue;

    const Vec4 ra = Sub3(P, pa);
    const Vec4 pointA = Add3(va, Cross3(wa, ra));
    const Vec4 pointB = Add3(vb, Cross3(wb, rb));
    const float vn = Dot3(Sub3(pointA, pointB), n);
    // A zero or positive vn means the points are separating or at rest, so no impulse is applied.
    if (vn >= 0.0f) continue;

    // j cancels the normal closing speed. With both inverse masses 0.001, no angular terms and vn
    // = -2, K is 0.002 and j is 1000, which changes each velocity by 1 along n.
    const float K = ima + imb + AngularTerm(Ia, ra, n) + AngularTerm(Ib, rb, n);
    const float j = -vn / K;
    const Vec4 J = Scaled3(n, j);
    Vec4 dw;
    va = Add3(va, Scaled3(J, ima));
    Apply(dw, Ia, Cross3(ra, J));
    wa = Add3(wa, dw);
    vb = Sub3(vb, Scaled3(J, imb));
    Apply(dw, Ib, Cross3(rb, J));
    wb = Sub3(wb, dw);

    // push = min(0.33 × depth, 1.0). A depth of 0.6 gives 0.198; a depth of 5 gives 1.0.
    const float push = 0.33f * best < 1.0f ? 0.33f * best : 1.0f;
    // When the y face qualified, only the higher body is moved and its downward velocity is
    // cleared. Otherwise each body takes half the push.
    if (vertical) {
      if (pb.y < pa.y) {
        pa = Add3(pa, Scaled3(n, push));
        if (va.y < 0.0f) va.y = 0.0f;
      } else {
        pb = Sub3(pb, Scaled3(n, push));
        if (vb.y < 0.0f) vb.y = 0.0f;
      }
    } else {
      pa = Add3(pa, Scaled3(n, 0.5f * push));
      pb = Sub3(pb, Scaled3(n, 0.5f * push));
    }
    // The separation is advanced by push, so a's later corners are tested against the moved
    // positions.
    d = Add3(d, Scaled3(n, push));
    ToBody(da, Ra, d);
    // a receives the corner index and the closing speed from before the impulse.
    a.OnCollision(k, &b, vn);
  }
  return result;
}
