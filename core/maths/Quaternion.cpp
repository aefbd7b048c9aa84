/*
 * Builds unit quaternions from axis-angle, Euler angles, rotation matrices and look directions,
 * and rotates, multiplies and blends them. Each builder finishes its result in a local before
 * writing it through out. The blends share the helpers in the anonymous namespace: Sum and Diff
 * choose the shorter arc, Blend adds the scaled difference, and DivideByLength rescales the
 * result. Lerp and Difference may negate their first argument in place, which flips the caller's
 * sign but not the rotation.
 */
#include "core/maths/Quaternion.h"

namespace {
float LengthSquared(const Quaternion& q) { return ((q.w * q.w + q.x * q.x) + q.y * q.y) + q.z * q.z; }

// There is no zero test: a zero quaternion divides by zero, so callers must pass one of nonzero
// length.
void DivideByLength(Quaternion& q) {
  const float length = Float_Sqrt(LengthSquared(q));
  q.w /= length;
  q.x /= length;
  q.y /= length;
  q.z /= length;
}

Quaternion Sum(const Quaternion& a, const Quaternion& b) { return {a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z}; }
Quaternion Diff(const Quaternion& a, const Quaternion& b) { return {a.w - b.w, a.x - b.x, a.y - b.y, a.z - b.z}; }
Quaternion Negated(const Quaternion& q) { return {-q.w, -q.x, -q.y, -q.z}; }

// q + t d, divided by its length.
Quaternion Blend(const Quaternion& q, const Quaternion& d, float t) {
  // t = 0 gives q rescaled to unit length, and t = 1 gives q + d rescaled.
  Quaternion r{q.w + t * d.w, q.x + t * d.x, q.y + t * d.y, q.z + t * d.z};
  DivideByLength(r);
  return r;
}
}  // namespace

void Quaternion::FromAxisAngle(Quaternion& out, const float& angle, const Vec3& axis) {
  const float half = angle * 0.5f;
  const float c = Math_Cos(half), s = Math_Sin(half);
  // Example: angle pi/2 about (0, 1, 0) gives half = pi/4 and q = (0.7071, 0, 0.7071, 0), already
  // of unit length.
  Quaternion q{c, axis.x * s, axis.y * s, axis.z * s};
  DivideByLength(q);
  out = q;
}

void Quaternion::FromEuler(Quaternion& out, const Euler& euler) {
  const EulerOrder o = Euler_DecodeOrder(euler.order);
  float ti = euler.x, tj = euler.y, th = euler.z;
  // When o.f is set, the x and z angles trade places before use. When o.n is set, the middle angle
  // is negated here and the middle vector part is negated again at the end.
  if (o.f) {
    const float t = ti;
    ti = th;
    th = t;
  }
  if (o.n) tj = -tj;
  ti *= 0.5f;
  tj *= 0.5f;
  th *= 0.5f;
  const float ci = Math_Cos(ti), cj = Math_Cos(tj), ch = Math_Cos(th);
  const float si = Math_Sin(ti), sj = Math_Sin(tj), sh = Math_Sin(th);
  const float cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
  // The vector parts are stored by index o.i, o.j and o.k, then packed with w first, so the
  // decoded order decides which of x, y and z each lands in.
  float a[3];
  float w;
  if (o.s) {
    a[o.i] = cj * (cs + sc);
    a[o.j] = sj * (cc + ss);
    a[o.k] = sj * (cs - sc);
    w = cj * (cc - ss);
  } else {
    a[o.i] = cj * sc - sj * cs;
    a[o.j] = cj * ss + sj * cc;
    a[o.k] = cj * cs - sj * sc;
    w = cj * cc + sj * ss;
  }
  if (o.n) a[o.j] = -a[o.j];
  out = Quaternion{w, a[0], a[1], a[2]};
}

void Quaternion::FromMatrix33(Quaternion& out, const Matrix33& m) {
  Quaternion q;
  const float trace = (m(0, 0) + m(1, 1)) + m(2, 2);
  // Example: the identity matrix has trace 3, so s = 2, w = 1 and r = 0.25, and the zero
  // off-diagonal differences give x = y = z = 0.
  if (trace >= 0.0f) {
    const float s = Float_Sqrt(trace + 1.0f);
    const float r = 0.5f / s;
    q.w = s * 0.5f;
    q.x = (m(2, 1) - m(1, 2)) * r;
    q.y = (m(0, 2) - m(2, 0)) * r;
    q.z = (m(1, 0) - m(0, 1)) * r;
  } else {
    // With a negative trace, the largest diagonal entry picks the component taken from a square
    // root, and ties keep the lower index. The other three components come from sums and
    // differences of off-diagonal pairs scaled by r = 0.5 / s.
    int i = 0;
    if (m(0, 0) < m(1, 1)) i = 1;
    if (m(i, i) < m(2, 2)) i = 2;
    if (i == 0) {
      const float s = Float_Sqrt((m(0, 0) - (m(1, 1) + m(2, 2))) + 1.0f);
      const float r = 0.5f / s;
      q.x = s * 0.5f;
      q.y = (m(0, 1) + m(1, 0)) * r;
      q.z = (m(0, 2) + m(2, 0)) * r;
      q.w = (m(2, 1) - m(1, 2)) * r;
    } else if (i == 1) {
      const float s = Float_Sqrt((m(1, 1) - (m(2, 2) + m(0, 0))) + 1.0f);
      const float r = 0.5f / s;
      q.y = s * 0.5f;
      q.z = (m(1, 2) + m(2, 1)) * r;
      q.x = (m(1, 0) + m(0, 1)) * r;
      q.w = (m(0, 2) - m(2, 0)) * r;
    } else {
      const float s = Float_Sqrt((m(2, 2) - (m(0, 0) + m(1, 1))) + 1.0f);
      const float r = 0.5f / s;
      q.z = s * 0.5f;
      q.x = (m(2, 0) + m(0, 2)) * r;
      q.y = (m(2, 1) + m(1, 2)) * r;
      q.w = (m(1, 0) - m(0, 1)) * r;
    }
  }
  out = q;
}

void Quaternion::LookRotation(Quaternion& out, const Vec3& forward, const Vec3& up) {
  Matrix33 m;
  Matrix33::FromForwardUp(m, forward, up);
  FromMatrix33(out, m);
}

void Quaternion::LookRotationByValue(Quaternion& out, Vec4 forward, Vec4 up) {
  LookRotation(out, Vec3{forward.x, forward.y, forward.z}, Vec3{up.x, up.y, up.z});
}

// Example: q = (0.7071, 0, 0.7071, 0) and v = (1, 0, 0) give a = 0, b = 0, c = 1.4142 and u x v =
// (0, 0, -0.7071), so out = (0, 0, -1).
void Quaternion::RotateVector(Vec3& out, const Quaternion& q, const Vec3& v) {
  const Vec3 u{q.x, q.y, q.z};
  const float a = q.w * q.w - ((u.x * u.x + u.y * u.y) + u.z * u.z);
  const float b = 2.0f * ((u.x * v.x + u.y * v.y) + u.z * v.z);
  const float c = 2.0f * q.w;
  const Vec3 cross = Vec3_CrossPlain(u, v);
  out = Vec3{(a * v.x + b * u.x) + c * cross.x, (a * v.y + b * u.y) + c * cross.y, (a * v.z + b * u.z) + c * cross.z};
}

void Quaternion::Multiply(Quaternion& q, const Quaternion& r) {
  // The eight-multiplication form of the Hamilton product q r.
  const float a0 = q.w, a1 = q.x, a2 = q.y, a3 = q.z;
  // Both operands are copied into locals before any lane of q is written, so r may be q itself.
  const float b0 = r.w, b1 = r.x, b2 = r.y, b3 = r.z;
  const float A = (((a0 + a1) + a2) + a3) * (((b0 + b1) + b2) + b3);
  const float B = (((a0 + a1) - a2) - a3) * (((b0 + b1) - b2) - b3);
  const float C = (((a0 - a1) + a2) - a3) * (((b0 - b1) + b2) - b3);
  const float D = (((a0 - a1) - a2) + a3) * (((b0 - b1) - b2) + b3);
  q.w = (2.0f * a0) * b0 - (((A + B) + C) + D) * 0.25f;
  q.x = (-2.0f * a3) * b2 + (((A + B) - C) - D) * 0.25f;
  q.y = (-2.0f * a1) * b3 + (((A - B) + C) - D) * 0.25f;
  q.z = (-2.0f * a2) * b1 + (((A - B) - C) + D) * 0.25f;
}

void Quaternion::Lerp(Quaternion& q1, const Quaternion& q2, float t) {
  const Quaternion s = Sum(q1, q2);
  Quaternion d = Diff(q2, q1);
  // |s|^2 - |d|^2 = 4 (q1 . q2), so this branch runs when the dot product is negative. Then q2 -
  // (-q1) equals s, which is why d takes it.
  if (LengthSquared(s) < LengthSquared(d)) {
    q1 = Negated(q1);
    d = s;
  }
  q1 = Blend(q1, d, t);
}

void Quaternion::Difference(Quaternion& out, Quaternion& q1, const Quaternion& q2) {
  const Quaternion s = Sum(q1, q2);
  Quaternion d = Diff(q2, q1);
  // Example: q1 = (1, 0, 0, 0) and q2 = (-1, 0, 0, 0) give |s|^2 = 0 < |d|^2 = 4, so q1 becomes
  // (-1, 0, 0, 0) and out is zero.
  if (LengthSquared(s) < LengthSquared(d)) {
    q1 = Negated(q1);
    d = s;
  }
  out = d;
}

void Quaternion::Nlerp(Quaternion& q, const Quaternion& r, float t) {
  // r' - q is r - q, or -r - q = -(q + r) when -r lies nearer to q.
  const Quaternion s = Sum(q, r);
  const Quaternion d = Diff(r, q);
  // This is the same dot-product test as Lerp, but q is only read: the negated sum supplies -r - q
  // without negating q.
  q = Blend(q, LengthSquared(s) < LengthSquared(d) ? Negated(s) : d, t);
}
