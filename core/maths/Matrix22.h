// The 2x2 matrix: four floats, row-major, element (r, c) at 2r + c.
#pragma once

#include "core/maths/Vector.h"

struct Matrix22 {
  float m[4];

  float& operator()(int r, int c) { return m[2 * r + c]; }
  float operator()(int r, int c) const { return m[2 * r + c]; }

  static void SetIdentity(Matrix22& m);
  static void SetZero(Matrix22& m);
  static void Copy(Matrix22& dst, const Matrix22& src);
  static void Copy(Matrix22& dst, const float array[4]);
  static void SetSum(Matrix22& out, const Matrix22& a, const Matrix22& b);
  static void SetDifference(Matrix22& out, const Matrix22& a, const Matrix22& b);
  static void Multiply(Matrix22& out, const Matrix22& a, const Matrix22& b);                 // a b
  static void MultiplyTransposedRight(Matrix22& out, const Matrix22& a, const Matrix22& b);  // a b^T
  static void Transpose(Matrix22& m);
  // In place, the column elimination of Matrix33::Invert on two columns; a matrix that
  // meets a zero pivot is left unchanged.
  static void Invert(Matrix22& m);
  // Rows (c, s), (-s, c) with Math_Cos and Math_Sin.
  static void Rotation(Matrix22& out, float angle);
  // v M (the row vector), in two argument orders.
  static void TransformRow(Vec2& out, const Vec2& v, const Matrix22& m);
  static void TransformRow(Vec2& out, const Matrix22& m, const Vec2& v);
  // M v (the column vector).
  static void TransformColumn(Vec2& out, const Matrix22& m, const Vec2& v);
};
