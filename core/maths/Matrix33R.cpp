/*
 * Scaling, a cross-product matrix and three products on the padded Matrix33R layout. Each product
 * forms its nine values in a local 3x3 array, and Store copies them out. As a result out may alias
 * a or b, and the padding float of each row is never written.
 */
#include "core/maths/Matrix33R.h"

namespace {
void Store(Matrix33R& out, const float t[3][3]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = t[r][c];
}
}  // namespace

void Matrix33R_Scale(Matrix33R& out, const Matrix33R& m, float s) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = m.m[r][c] * s;
}

void Matrix33R_CrossProductMatrix(Matrix33R& out, const Vec4& v) {
  // With row vectors, w times this matrix is v x w.
  const float t[3][3] = {{0.0f, v.z, -v.y}, {-v.z, 0.0f, v.x}, {v.y, -v.x, 0.0f}};
  Store(out, t);
}

void Matrix33R_MultiplyReversed(Matrix33R& out, const Matrix33R& a, const Matrix33R& b) {
  float t[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t[r][c] = (b.m[r][0] * a.m[0][c] + b.m[r][1] * a.m[1][c]) + b.m[r][2] * a.m[2][c];
  Store(out, t);
}

void Matrix33R_MultiplyTransposedLeftReversed(Matrix33R& out, const Matrix33R& a, const Matrix33R& b) {
  float t[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t[r][c] = (b.m[0][r] * a.m[0][c] + b.m[1][r] * a.m[1][c]) + b.m[2][r] * a.m[2][c];
  Store(out, t);
}

void Matrix33R_MultiplyTransposedRight(Matrix33R& out, const Matrix33R& a, const Matrix33R& b) {
  float t[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t[r][c] = (a.m[r][0] * b.m[c][0] + a.m[r][1] * b.m[c][1]) + a.m[r][2] * b.m[c][2];
  Store(out, t);
}
