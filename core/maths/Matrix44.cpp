/*
 * Out-of-line Matrix44 operations: conversion from Matrix33, quaternions and Euler records into
 * the row-vector layout, frames from forward and up, local translation, quaternion pre-rotation,
 * transposes, a rigid inverse and single-axis rotations. Each rotation is stored as the transpose
 * of its column-vector matrix. Axis rotations take sine and cosine from Math_QuantisedCosSin,
 * while FromEuler uses Float_Sin and Float_Cos. Results are built in locals, or every input is
 * read before the first write.
 */
#include "core/maths/Matrix44.h"

#include <cstdio>

void Matrix44::Copy(Matrix44& dst, const Matrix44& src) { dst = src; }

void Matrix44::FromMatrix33(Matrix44& out, const Matrix33& m33, const Vec3& t) {
  const Matrix44 r{{{m33(0, 0), m33(1, 0), m33(2, 0), 0.0f},
                    {m33(0, 1), m33(1, 1), m33(2, 1), 0.0f},
                    {m33(0, 2), m33(1, 2), m33(2, 2), 0.0f},
                    {t.x, t.y, t.z, 1.0f}}};
  out = r;
}

void Matrix44::SetRotationTranslation(Matrix44& out, const Vec4& t, const Matrix44& rotation) {
  // t is copied first because it may lie inside out, for instance as one of its rows, and out =
  // rotation would then overwrite it.
  const Vec4 translation = t;
  out = rotation;
  SetRow(out, 3, translation);
}

void Matrix44::FromQuaternion(Matrix44& out, const Quaternion& q) {
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  // These are the unit-quaternion rotation terms transposed; element (0, 1) holds 2(xy + wz). w =
  // 1 with x, y, z = 0 gives the identity. A q of other length does not give a pure rotation.
  out = Matrix44{{{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f},
                  {2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f},
                  {2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f},
                  {0.0f, 0.0f, 0.0f, 1.0f}}};
}

void Matrix44::FromEuler(Matrix44& out, const Euler& euler) {
  float r[9];
  Euler_RotationMatrix(r, euler, Float_Sin, Float_Cos);
  out = kIdentity;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) out.m[row][col] = r[3 * col + row];
}

void Matrix44::FromForwardUp(Matrix44& out, const Vec4& forward, const Vec4& up) {
  Vec4 side, upright;
  Vec3::Cross(up, side, forward);
  Vec3::Cross(forward, upright, side);
  Vec3::NormaliseInPlace(side);
  const Vec4 ahead{forward.x, forward.y, forward.z, 0.0f};
  SetRow(out, 0, side);
  SetRow(out, 1, upright);
  SetRow(out, 2, ahead);
  SetRow(out, 3, kVec4Origin);
}

void Matrix44::FromForwardUpUnnormalised(Matrix44& out, const Vec4& forward, const Vec4& up) {
  Vec4 side, upright;
  Vec3::Cross(up, side, forward);
  Vec3::Cross(forward, upright, side);
  const Vec4 ahead = forward;
  SetRow(out, 0, side);
  SetRow(out, 1, upright);
  SetRow(out, 2, ahead);
  SetRow(out, 3, kVec4Origin);
}

void Matrix44::FromUnitForwardUp(Matrix44& out, Vec4 forward, Vec4 up) {
  // forward and up arrive by value, so normalising and clearing w change only these copies.
  Vec3::NormaliseInPlace(forward);
  forward.w = 0.0f;
  up.w = 0.0f;
  FromForwardUpUnnormalised(out, forward, up);
}

void Matrix44::FromForwardUpV(Matrix44& out, Vec4 forward, Vec4 up) { FromUnitForwardUp(out, forward, up); }

void Matrix44::TranslateLocal(Matrix44& out, const Matrix44& m, const Vec4& v) {
  Vec4 row3;
  // Example: with an identity rotation, row 3 (5, 0, 0, 1) and v = (1, 2, 3, 1), row 3 becomes (6,
  // 2, 3, 1). row3 is formed before out = m, so out may be m.
  Transform(m, row3, v);
  out = m;
  SetRow(out, 3, row3);
}

void Matrix44::RotateByQuaternion(Matrix44& m, const Quaternion& q) {
  Matrix44 r;
  FromQuaternion(r, q);
  // With row vectors, Q m applies the quaternion rotation before m.
  PreMultiply(m, r);
}

void Matrix44::Multiply(Matrix44& out, const Matrix44& a, const Matrix44& b) {
  float t[4][3];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = (a.m[0][i] * b.m[0][j] + a.m[1][i] * b.m[1][j]) + a.m[2][i] * b.m[2][j];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) out.m[i][j] = t[i][j];
}

void Matrix44::TransformByRows(const Matrix44& m, Vec4& out, const Vec4& v) {
  float r[4];
  for (int i = 0; i < 4; ++i) r[i] = ((m.m[i][0] * v.x + m.m[i][1] * v.y) + m.m[i][2] * v.z) + m.m[i][3] * v.w;
  out = Vec4{r[0], r[1], r[2], r[3]};
}

void Matrix44::SetTranspose(Matrix44& dst, const Matrix44& src) {
  Matrix44 t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m[r][c] = src.m[c][r];
  dst = t;
}

void Matrix44::Transpose(const Matrix44& src, Matrix44& dst) { SetTranspose(dst, src); }

void Matrix44::InvertRigid(Matrix44& m) {
  // r starts as a copy of m so that element (3, 3), which neither loop touches, is kept. Example:
  // rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) with t = (1, 0, 0) give row 3 (0, 1, 0), which maps (1,
  // 0, 0) back to the origin. The transpose is the inverse only for a rotation.
  const float tx = m.m[3][0], ty = m.m[3][1], tz = m.m[3][2];
  Matrix44 r = m;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) r.m[row][col] = m.m[col][row];
    r.m[row][3] = 0.0f;
  }
  for (int col = 0; col < 3; ++col) r.m[3][col] = -((tx * r.m[0][col] + ty * r.m[1][col]) + tz * r.m[2][col]);
  m = r;
}

namespace {
enum class Axis { kX, kY, kZ };

Matrix44 Rotation(Axis axis, float a) {
  float c, s;
  Math_QuantisedCosSin(a, c, s);
  switch (axis) {
    case Axis::kX:
      return Matrix44{{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, c, s, 0.0f}, {0.0f, -s, c, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
    case Axis::kY:
      return Matrix44{{{c, 0.0f, -s, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {s, 0.0f, c, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
    case Axis::kZ:
    default:
      return Matrix44{{{c, s, 0.0f, 0.0f}, {-s, c, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
  }
}

// out = m r: each row of m combined with the rows of r.
void PostMultiply(Matrix44& out, const Matrix44& m, const Matrix44& r) {
  Matrix44 t;
  // Each output row is row i of m taken as a row vector times r. t keeps the result apart, so out
  // may be m.
  for (int i = 0; i < 4; ++i) vu::Store(t.m[i], vu::Combine(r, m.m[i][0], m.m[i][1], m.m[i][2], m.m[i][3]));
  out = t;
}
}  // namespace

void Matrix44::RotationX(Matrix44& out, float a) { out = Rotation(Axis::kX, a); }
void Matrix44::RotationY(Matrix44& out, float a) { out = Rotation(Axis::kY, a); }
void Matrix44::RotationZ(Matrix44& out, float a) { out = Rotation(Axis::kZ, a); }
void Matrix44::RotateX(Matrix44& out, const Matrix44& m, float a) { PostMultiply(out, m, Rotation(Axis::kX, a)); }
void Matrix44::RotateY(Matrix44& out, const Matrix44& m, float a) { PostMultiply(out, m, Rotation(Axis::kY, a)); }
void Matrix44::RotateZ(Matrix44& out, const Matrix44& m, float a) { PostMultiply(out, m, Rotation(Axis::kZ, a)); }

void Matrix44::Print(const Matrix44& m) {
  for (int r = 0; r < 4; ++r) std::printf("[ %f ] [ %f ] [ %f ] [ %f ]\n", m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]);
}
