// The rigid transform of model nodes and the trackside world: a Matrix33 rotation R
// (floats 0-8) and a translation t (floats 9-11), acting on column vectors,
// p' = R p + t. Element (row, col) is R's for col < 3 and t[row] for col 3.
#pragma once

#include "core/maths/Matrix33.h"

struct Matrix34 {
  Matrix33 r;
  Vec3 t;

  static void SetIdentity(Matrix34& m);
  static void SetZero(Matrix34& m);
  static void Copy(Matrix34& dst, const Matrix34& src);
  static float& Element(Matrix34& m, int row, int col);
  static const float& Element(const Matrix34& m, int row, int col);

  // R = rotation with its diagonal elements (only those) multiplied by scale.x, .y and
  // .z; t = position.
  static void FromMatrix33(Matrix34& out, const Vec3& position, const Vec3& scale, const Matrix33& rotation);
  static void FromEuler(Matrix34& out, const Vec3& position, const Vec3& scale, const Euler& euler);

  static void TransformPoint(Vec3& out, const Matrix34& m, const Vec3& p);  // R p + t
  static void Rotate(Vec3& out, const Matrix34& m, const Vec3& v);          // R v
  static void Translate(Vec3& out, const Matrix34& m, const Vec3& p);       // p + t
  // out.R = a.R b.R, out.t = a.R b.t + a.t: b applies first.
  static void Multiply(Matrix34& out, const Matrix34& a, const Matrix34& b);
  static void MultiplyInPlace(Matrix34& a, const Matrix34& b);
};
static_assert(sizeof(Matrix34) == 48);
