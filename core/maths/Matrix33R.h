// 3x3 matrices padded to three 16-byte rows (the upper 3x3 of a Matrix44 layout). The
// fourth float of each row is never touched. Results may alias inputs.
#pragma once

#include "core/maths/Vector.h"

struct alignas(16) Matrix33R {
  float m[3][4];  // m[row][column]; column 3 is padding
};
static_assert(sizeof(Matrix33R) == 48);

// Every element times s.
void Matrix33R_Scale(Matrix33R& out, const Matrix33R& m, float s);
// Rows (0, v.z, -v.y), (-v.z, 0, v.x), (v.y, -v.x, 0): the transpose of
// Matrix33::CrossProductMatrix.
void Matrix33R_CrossProductMatrix(Matrix33R& out, const Vec4& v);
void Matrix33R_MultiplyReversed(Matrix33R& out, const Matrix33R& a, const Matrix33R& b);                // b a
void Matrix33R_MultiplyTransposedLeftReversed(Matrix33R& out, const Matrix33R& a, const Matrix33R& b);  // b^T a
void Matrix33R_MultiplyTransposedRight(Matrix33R& out, const Matrix33R& a, const Matrix33R& b);         // a b^T
