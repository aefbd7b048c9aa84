// The 3x3 rotation matrix of model nodes, animation, cameras and the trackside world.
//
// Nine floats, row-major: element (r, c) is float 3r + c. Column-vector convention,
// p' = R p: R maps the local axes to its columns, so R (0, 0, 1) is the third column.
// Matrix44 uses row vectors and holds the transpose of this matrix in its upper 3x3.
//
// A result may alias an input: every product is formed in a temporary first.
#pragma once

#include "core/maths/Euler.h"
#include "core/maths/Vector.h"

struct Matrix44;

struct Matrix33 {
  float m[9];

  float& operator()(int r, int c) { return m[3 * r + c]; }
  float operator()(int r, int c) const { return m[3 * r + c]; }

  static void SetIdentity(Matrix33& m);
  static void SetZero(Matrix33& m);
  static void Copy(Matrix33& dst, const Matrix33& src);
  static void SetFromArray(Matrix33& m, const float array[9]);
  // m(r, c) = m44(c, r) for r, c < 3.
  static void SetFromMatrix44Transposed(Matrix33& m, const Matrix44& m44);

  static void SetSum(Matrix33& out, const Matrix33& a, const Matrix33& b);
  static void SetDifference(Matrix33& out, const Matrix33& a, const Matrix33& b);
  static void Add(Matrix33& a, const Matrix33& b);

  static void Multiply(Matrix33& out, const Matrix33& a, const Matrix33& b);  // a b
  static void MultiplyInPlace(Matrix33& a, const Matrix33& b);                // a = a b
  static void MultiplyTransposedLeft(Matrix33& out, const Matrix33& a, const Matrix33& b);   // a^T b
  static void MultiplyTransposedRight(Matrix33& out, const Matrix33& a, const Matrix33& b);  // a b^T
  static void Transpose(Matrix33& m);

  // out = m v: the rows of m dotted with v.
  static void TransformVector(Vec3& out, const Vec3& v, const Matrix33& m);
  // out = m^T v = v.x row0 + v.y row1 + v.z row2; two argument orders.
  static void TransformVectorTransposed(Vec3& out, const Matrix33& m, const Vec3& v);
  static void TransformVectorTransposed(Vec3& out, const Vec3& v, const Matrix33& m);

  // Cofactor expansion along row 0.
  static float Determinant(const Matrix33& m);
  // The matrix of v x: out w = v x w.
  static void CrossProductMatrix(Matrix33& out, const Vec3& v);
  // In place, by Gauss-Jordan elimination on columns without pivot search. A matrix
  // that meets a zero pivot is left unchanged.
  static void Invert(Matrix33& m);
  // Gram-Schmidt on the columns; c2 = c0 x c1.
  static void Orthonormalise(Matrix33& m);

  // Columns side = up x forward, up' = forward x side and forward, each normalised
  // (Vec3::Normalise) once all three are formed: local +z goes to forward and local +y
  // toward up.
  static void FromForwardUp(Matrix33& out, const Vec3& forward, const Vec3& up);
  // The rotation of an Euler record, with Math_Sin and Math_Cos.
  static void FromEuler(Matrix33& out, const Euler& euler);
  // The angles of a rotation in order code 0 (the record's order word is 0).
  static void ToEuler(Euler& out, const Matrix33& m);
};
static_assert(sizeof(Matrix33) == 36);
