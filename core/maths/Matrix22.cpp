/*
 * 2x2 matrix arithmetic on the row-major four-float layout reached through operator():
 * construction, sums, products, transpose, inversion, a rotation and vector transforms. Products
 * and transforms build their whole result in a braced temporary before assigning it, so out may
 * alias an input. Transpose and Invert change their argument in place.
 */
#include "core/maths/Matrix22.h"

void Matrix22::SetIdentity(Matrix22& m) { m = Matrix22{{1.0f, 0.0f, 0.0f, 1.0f}}; }

void Matrix22::SetZero(Matrix22& m) { m = Matrix22{}; }

void Matrix22::Copy(Matrix22& dst, const Matrix22& src) { dst = src; }

void Matrix22::Copy(Matrix22& dst, const float array[4]) { dst = Matrix22{{array[0], array[1], array[2], array[3]}}; }

void Matrix22::SetSum(Matrix22& out, const Matrix22& a, const Matrix22& b) {
  for (int e = 0; e < 4; ++e) out.m[e] = a.m[e] + b.m[e];
}

void Matrix22::SetDifference(Matrix22& out, const Matrix22& a, const Matrix22& b) {
  for (int e = 0; e < 4; ++e) out.m[e] = a.m[e] - b.m[e];
}

void Matrix22::Multiply(Matrix22& out, const Matrix22& a, const Matrix22& b) {
  out = Matrix22{{a(0, 0) * b(0, 0) + a(0, 1) * b(1, 0), a(0, 0) * b(0, 1) + a(0, 1) * b(1, 1),
                  a(1, 0) * b(0, 0) + a(1, 1) * b(1, 0), a(1, 0) * b(0, 1) + a(1, 1) * b(1, 1)}};
}

void Matrix22::MultiplyTransposedRight(Matrix22& out, const Matrix22& a, const Matrix22& b) {
  out = Matrix22{{a(0, 0) * b(0, 0) + a(0, 1) * b(0, 1), a(0, 0) * b(1, 0) + a(0, 1) * b(1, 1),
                  a(1, 0) * b(0, 0) + a(1, 1) * b(0, 1), a(1, 0) * b(1, 0) + a(1, 1) * b(1, 1)}};
}

void Matrix22::Transpose(Matrix22& m) {
  const float t = m(0, 1);
  m(0, 1) = m(1, 0);
  m(1, 0) = t;
}

void Matrix22::Invert(Matrix22& m) {
  Matrix22 w = m;
  Matrix22 inverse;
  SetIdentity(inverse);
  // Example: for diag(2, 4), pass 0 halves column 0 of both matrices, so inverse column 0 becomes
  // (0.5, 0), and f is 0. Pass 1 quarters column 1, giving diag(0.5, 0.25). Until the last line
  // only w and inverse change, so an early return leaves m untouched.
  for (int i = 0; i < 2; ++i) {
    const float pivot = w(i, i);
    if (pivot == 0.0f) return;
    for (int r = 0; r < 2; ++r) {
      w(r, i) /= pivot;
      inverse(r, i) /= pivot;
    }
    const int c = 1 - i;
    const float f = w(i, c);
    for (int r = 0; r < 2; ++r) {
      w(r, c) -= f * w(r, i);
      inverse(r, c) -= f * inverse(r, i);
    }
  }
  m = inverse;
}

void Matrix22::Rotation(Matrix22& out, float angle) {
  const float c = Math_Cos(angle), s = Math_Sin(angle);
  // As a row vector, (1, 0) times this matrix is (c, s), so under TransformRow a positive angle
  // turns x toward y.
  out = Matrix22{{c, s, -s, c}};
}

void Matrix22::TransformRow(Vec2& out, const Vec2& v, const Matrix22& m) {
  out = Vec2{v.x * m(0, 0) + v.y * m(1, 0), v.x * m(0, 1) + v.y * m(1, 1)};
}

void Matrix22::TransformRow(Vec2& out, const Matrix22& m, const Vec2& v) { TransformRow(out, v, m); }

void Matrix22::TransformColumn(Vec2& out, const Matrix22& m, const Vec2& v) {
  out = Vec2{m(0, 0) * v.x + m(0, 1) * v.y, m(1, 0) * v.x + m(1, 1) * v.y};
}
