// The 4x4 matrix of the render side: view, model and light matrices for the vector
// units, camera frames and the frustum builder.
//
// Four 16-byte rows, 16-byte aligned, in the vector unit's row-vector convention:
// p' = p.x row0 + p.y row1 + p.z row2 + p.w row3, so a point transforms with one
// multiply and three multiply-adds of whole rows. For a rigid transform rows 0-2 are the
// rotated basis vectors (w 0) and row 3 the translation (w 1); the upper 3x3 is the
// transpose of the Matrix33 of the same rotation. A product A B applies A first.
//
// The whole-row operations compute every lane, w included, unless stated, in the
// vector unit's order: ((x row0 + y row1) + z row2) + w row3. They are inline and use
// the compiler's 4-lane vectors, which round each lane exactly as the scalar operations.
// Results may alias inputs.
#pragma once

#include <cstring>

#include "core/maths/Euler.h"
#include "core/maths/Matrix33.h"
#include "core/maths/Quaternion.h"
#include "core/maths/Vector.h"

struct alignas(16) Matrix44 {
  float m[4][4];  // m[row][column]

  static const Matrix44 kIdentity;
  static const Matrix44 kZero;

  static Vec4 GetRow(const Matrix44& m, int row);
  static void SetRow(Matrix44& m, int row, const Vec4& v);

  static void Copy(Matrix44& dst, const Matrix44& src);
  // Rows 0-2 = the columns of m33 with w 0; row 3 = (t, 1).
  static void FromMatrix33(Matrix44& out, const Matrix33& m33, const Vec3& t);
  // out = rotation, then row 3 = t (its w included).
  static void SetRotationTranslation(Matrix44& out, const Vec4& t, const Matrix44& rotation);
  static void FromQuaternion(Matrix44& out, const Quaternion& q);
  // The identity with its upper 3x3 the transpose of the Euler rotation; sines and
  // cosines of the angles as given (Float_Sin, Float_Cos).
  static void FromEuler(Matrix44& out, const Euler& euler);
  // row0 = normalise(up x forward); row1 = forward x (up x forward), not normalised;
  // row2 = (forward, 0); row3 = (0, 0, 0, 1).
  static void FromForwardUp(Matrix44& out, const Vec4& forward, const Vec4& up);
  // row0 = up x forward; row1 = forward x row0; row2 = forward as stored, w included;
  // row3 = (0, 0, 0, 1).
  static void FromForwardUpUnnormalised(Matrix44& out, const Vec4& forward, const Vec4& up);
  // forward normalised (Vec3::NormaliseInPlace), both w set to 0, then
  // FromForwardUpUnnormalised.
  static void FromUnitForwardUp(Matrix44& out, Vec4 forward, Vec4 up);
  // The cameras' entry: the same as FromUnitForwardUp.
  static void FromForwardUpV(Matrix44& out, Vec4 forward, Vec4 up);

  // out = m with row 3 = v.x row0 + v.y row1 + v.z row2 + v.w row3.
  static void TranslateLocal(Matrix44& out, const Matrix44& m, const Vec4& v);
  // m = other m.
  static void PreMultiply(Matrix44& m, const Matrix44& other);
  // m = FromQuaternion(q) m.
  static void RotateByQuaternion(Matrix44& m, const Quaternion& q);
  // Plain floating point: out(i, j) = sum over k < 3 of a(k, i) b(k, j) for i < 4 and
  // j < 3 (a^T b over the first three rows); column 3 of out is not written.
  static void Multiply(Matrix44& out, const Matrix44& a, const Matrix44& b);

  static void Transform(const Matrix44& m, Vec4& out, const Vec4& v);
  // count (at least 1) consecutive vectors; out may be in.
  static void TransformArray(const Matrix44& m, Vec4* out, const Vec4* in, int count);
  // v.x row0 + v.y row1 + v.z row2, all four lanes; row 3 ignored.
  static void TransformDirection(const Matrix44& m, Vec4& out, const Vec4& v);
  static Vec4 TransformByValue(const Matrix44& m, Vec4 v);
  static Vec4 TransformDirectionByValue(const Matrix44& m, Vec4 v);
  // Plain floating point: out(i) = row i . v over four lanes (m v in column form).
  static void TransformByRows(const Matrix44& m, Vec4& out, const Vec4& v);

  static void SetTranspose(Matrix44& dst, const Matrix44& src);
  static void Transpose(const Matrix44& src, Matrix44& dst);
  // In place: upper 3x3 transposed, rows 0-2 get w 0, row 3 xyz = -(t.x r0 + t.y r1 +
  // t.z r2) over the transposed rows, row 3 w kept.
  static void InvertRigid(Matrix44& m);

  // out = the rotation by Math_QuantiseAngle(a) about the axis. With row vectors a
  // positive angle turns y toward z (X), z toward x (Y) and x toward y (Z).
  static void RotationX(Matrix44& out, float a);
  static void RotationY(Matrix44& out, float a);
  static void RotationZ(Matrix44& out, float a);
  // out = m R: m applies first, then the rotation.
  static void RotateX(Matrix44& out, const Matrix44& m, float a);
  static void RotateY(Matrix44& out, const Matrix44& m, float a);
  static void RotateZ(Matrix44& out, const Matrix44& m, float a);

  // Prints the four rows, one line each, as "[ %f ] [ %f ] [ %f ] [ %f ]\n".
  static void Print(const Matrix44& m);
};
static_assert(sizeof(Matrix44) == 64);

inline constexpr Matrix44 Matrix44::kIdentity{
    {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
inline constexpr Matrix44 Matrix44::kZero{};

// ---- Whole-row operations, inline ----------------------------------------------------

namespace vu {
// One quadword in the compiler's 4-lane vector form.
typedef float Quad __attribute__((vector_size(16)));

inline Quad Load(const float* p) {
  Quad q;
  std::memcpy(&q, p, sizeof q);
  return q;
}
inline Quad Load(const Vec4& v) { return Load(&v.x); }
inline void Store(float* p, Quad q) { std::memcpy(p, &q, sizeof q); }
inline void Store(Vec4& v, Quad q) { Store(&v.x, q); }
inline Quad Splat(float f) { return Quad{f, f, f, f}; }

// ((x row0 + y row1) + z row2) + w row3.
inline Quad Combine(const Matrix44& m, float x, float y, float z, float w) {
  Quad acc = Load(m.m[0]) * Splat(x);
  acc = acc + Load(m.m[1]) * Splat(y);
  acc = acc + Load(m.m[2]) * Splat(z);
  return acc + Load(m.m[3]) * Splat(w);
}

inline Quad CombineDirection(const Matrix44& m, float x, float y, float z) {
  Quad acc = Load(m.m[0]) * Splat(x);
  acc = acc + Load(m.m[1]) * Splat(y);
  return acc + Load(m.m[2]) * Splat(z);
}
}  // namespace vu

inline Vec4 Matrix44::GetRow(const Matrix44& m, int row) {
  return Vec4{m.m[row][0], m.m[row][1], m.m[row][2], m.m[row][3]};
}

inline void Matrix44::SetRow(Matrix44& m, int row, const Vec4& v) {
  m.m[row][0] = v.x;
  m.m[row][1] = v.y;
  m.m[row][2] = v.z;
  m.m[row][3] = v.w;
}

inline void Matrix44::Transform(const Matrix44& m, Vec4& out, const Vec4& v) {
  vu::Store(out, vu::Combine(m, v.x, v.y, v.z, v.w));
}

inline void Matrix44::TransformDirection(const Matrix44& m, Vec4& out, const Vec4& v) {
  vu::Store(out, vu::CombineDirection(m, v.x, v.y, v.z));
}

inline Vec4 Matrix44::TransformByValue(const Matrix44& m, Vec4 v) {
  Vec4 out;
  Transform(m, out, v);
  return out;
}

inline Vec4 Matrix44::TransformDirectionByValue(const Matrix44& m, Vec4 v) {
  Vec4 out;
  TransformDirection(m, out, v);
  return out;
}

inline void Matrix44::TransformArray(const Matrix44& m, Vec4* out, const Vec4* in, int count) {
  for (int i = 0; i < count; ++i) Transform(m, out[i], in[i]);
}

inline void Matrix44::PreMultiply(Matrix44& m, const Matrix44& other) {
  const vu::Quad r0 = vu::Combine(m, other.m[0][0], other.m[0][1], other.m[0][2], other.m[0][3]);
  const vu::Quad r1 = vu::Combine(m, other.m[1][0], other.m[1][1], other.m[1][2], other.m[1][3]);
  const vu::Quad r2 = vu::Combine(m, other.m[2][0], other.m[2][1], other.m[2][2], other.m[2][3]);
  const vu::Quad r3 = vu::Combine(m, other.m[3][0], other.m[3][1], other.m[3][2], other.m[3][3]);
  vu::Store(m.m[0], r0);
  vu::Store(m.m[1], r1);
  vu::Store(m.m[2], r2);
  vu::Store(m.m[3], r3);
}
