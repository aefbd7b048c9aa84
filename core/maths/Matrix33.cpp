/*
 * Matrix33 operations on nine row-major floats: construction, the transposed upper 3x3 of a
 * Matrix44, sums, products with and without transposes, vector transforms, determinant, inversion,
 * re-orthonormalisation, a frame from forward and up, and Euler conversion. Every product and
 * transform writes into a local before touching out, so callers may pass one object as both input
 * and output. Sums work element by element, so aliasing is harmless there too.
 */
#include "core/maths/Matrix33.h"

#include "core/maths/Matrix44.h"

void Matrix33::SetIdentity(Matrix33& m) { m = Matrix33{{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}}; }

void Matrix33::SetZero(Matrix33& m) { m = Matrix33{}; }

void Matrix33::Copy(Matrix33& dst, const Matrix33& src) { dst = src; }

void Matrix33::SetFromArray(Matrix33& m, const float array[9]) {
  for (int e = 0; e < 9; ++e) m.m[e] = array[e];
}

void Matrix33::SetFromMatrix44Transposed(Matrix33& m, const Matrix44& m44) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m(r, c) = m44.m[c][r];
}

void Matrix33::SetSum(Matrix33& out, const Matrix33& a, const Matrix33& b) {
  for (int e = 0; e < 9; ++e) out.m[e] = a.m[e] + b.m[e];
}

void Matrix33::SetDifference(Matrix33& out, const Matrix33& a, const Matrix33& b) {
  for (int e = 0; e < 9; ++e) out.m[e] = a.m[e] - b.m[e];
}

void Matrix33::Add(Matrix33& a, const Matrix33& b) { SetSum(a, a, b); }

void Matrix33::Multiply(Matrix33& out, const Matrix33& a, const Matrix33& b) {
  Matrix33 t;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t(r, c) = (a(r, 0) * b(0, c) + a(r, 1) * b(1, c)) + a(r, 2) * b(2, c);
  out = t;
}

void Matrix33::MultiplyInPlace(Matrix33& a, const Matrix33& b) { Multiply(a, a, b); }

void Matrix33::MultiplyTransposedLeft(Matrix33& out, const Matrix33& a, const Matrix33& b) {
  Matrix33 t;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t(r, c) = (a(0, r) * b(0, c) + a(1, r) * b(1, c)) + a(2, r) * b(2, c);
  out = t;
}

void Matrix33::MultiplyTransposedRight(Matrix33& out, const Matrix33& a, const Matrix33& b) {
  Matrix33 t;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t(r, c) = (a(r, 0) * b(c, 0) + a(r, 1) * b(c, 1)) + a(r, 2) * b(c, 2);
  out = t;
}

void Matrix33::Transpose(Matrix33& m) {
  // The copy is needed because transposing from m itself would overwrite (1, 0) before it is read
  // into (0, 1).
  const Matrix33 t = m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m(r, c) = t(c, r);
}

void Matrix33::TransformVector(Vec3& out, const Vec3& v, const Matrix33& m) {
  const Vec3 r{(m(0, 0) * v.x + m(0, 1) * v.y) + m(0, 2) * v.z, (m(1, 0) * v.x + m(1, 1) * v.y) + m(1, 2) * v.z,
               (m(2, 0) * v.x + m(2, 1) * v.y) + m(2, 2) * v.z};
  out = r;
}

void Matrix33::TransformVectorTransposed(Vec3& out, const Matrix33& m, const Vec3& v) {
  const Vec3 r{(v.x * m(0, 0) + v.y * m(1, 0)) + v.z * m(2, 0), (v.x * m(0, 1) + v.y * m(1, 1)) + v.z * m(2, 1),
               (v.x * m(0, 2) + v.y * m(1, 2)) + v.z * m(2, 2)};
  out = r;
}

void Matrix33::TransformVectorTransposed(Vec3& out, const Vec3& v, const Matrix33& m) {
  TransformVectorTransposed(out, m, v);
}

float Matrix33::Determinant(const Matrix33& m) {
  return (m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0))) +
         m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

void Matrix33::CrossProductMatrix(Matrix33& out, const Vec3& v) {
  out = Matrix33{{0.0f, -v.z, v.y, v.z, 0.0f, -v.x, -v.y, v.x, 0.0f}};
}

void Matrix33::Invert(Matrix33& m) {
  // Column operations turn W into the identity; applied to I' they build the inverse.
  Matrix33 w = m;
  Matrix33 inverse;
  SetIdentity(inverse);
  // Example: for rows (1, 2, 0), (0, 1, 0), (0, 0, 1), pass 0 has f = 2 for column 1, so w column
  // 1 becomes (0, 1, 0) and inverse column 1 becomes (-2, 1, 0). The later passes find f = 0,
  // giving rows (1, -2, 0), (0, 1, 0), (0, 0, 1).
  for (int i = 0; i < 3; ++i) {
    const float pivot = w(i, i);
    // Only the locals have changed here, so m keeps its input. Columns are never exchanged, so a
    // matrix whose (0, 0) element is 0 stops at the first pass whatever its other elements.
    if (pivot == 0.0f) return;
    for (int r = 0; r < 3; ++r) {
      w(r, i) /= pivot;
      inverse(r, i) /= pivot;
    }
    for (int step = 1; step <= 2; ++step) {
      const int c = (i + step) % 3;
      const float f = w(i, c);
      for (int r = 0; r < 3; ++r) {
        w(r, c) -= f * w(r, i);
        inverse(r, c) -= f * inverse(r, i);
      }
    }
  }
  m = inverse;
}

namespace {
Vec3 Column(const Matrix33& m, int c) { return Vec3{m(0, c), m(1, c), m(2, c)}; }

void SetColumn(Matrix33& m, int c, const Vec3& v) {
  m(0, c) = v.x;
  m(1, c) = v.y;
  m(2, c) = v.z;
}

float Dot3(const Vec3& a, const Vec3& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
}  // namespace

void Matrix33::Orthonormalise(Matrix33& m) {
  Vec3 c0 = Column(m, 0);
  Vec3::Normalise(c0);
  Vec3 c1 = Column(m, 1);
  // c0 is unit before the dot product, so d is c1's length along c0, and subtracting d c0 leaves
  // c1 perpendicular to it.
  const float d = Dot3(c0, c1);
  c1 = Vec3{c1.x - d * c0.x, c1.y - d * c0.y, c1.z - d * c0.z};
  Vec3::Normalise(c1);
  SetColumn(m, 0, c0);
  SetColumn(m, 1, c1);
  // The input's third column is discarded, so any handedness or skew it carried is lost.
  SetColumn(m, 2, Vec3_CrossPlain(c0, c1));
}

void Matrix33::FromForwardUp(Matrix33& out, const Vec3& forward, const Vec3& up) {
  // Example: forward (0, 0, 1) and up (0, 1, 0) give side (1, 0, 0) and upright (0, 1, 0), so out
  // is the identity.
  Vec3 side = Vec3_CrossPlain(up, forward);
  Vec3 upright = Vec3_CrossPlain(forward, side);
  Vec3 ahead = forward;
  Vec3::Normalise(side);
  Vec3::Normalise(upright);
  Vec3::Normalise(ahead);
  SetColumn(out, 0, side);
  SetColumn(out, 1, upright);
  SetColumn(out, 2, ahead);
}

void Matrix33::FromEuler(Matrix33& out, const Euler& euler) { Euler_RotationMatrix(out.m, euler, Math_Sin, Math_Cos); }

void Matrix33::ToEuler(Euler& out, const Matrix33& m) {
  constexpr float kThreshold = 16.0f * FLT_EPSILON;  // 1.9073486e-6
  // cy is the length of column 0's first two elements. For the identity it is 1 and all three
  // angles come out 0. At or below kThreshold, m(1, 0) and m(0, 0) are too near zero to fix z, so
  // z is pinned to 0 and x is read from row 1 instead.
  const float cy = Float_Sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0));
  out.order = 0;
  if (cy > kThreshold) {
    out.x = Float_Atan2(m(2, 1), m(2, 2));
    out.y = Float_Atan2(-m(2, 0), cy);
    out.z = Float_Atan2(m(1, 0), m(0, 0));
  } else {
    out.x = Float_Atan2(-m(1, 2), m(1, 1));
    out.y = Float_Atan2(-m(2, 0), cy);
    out.z = 0.0f;
  }
}
