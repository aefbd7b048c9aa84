/*
 * Operations on Matrix34's rotation-plus-translation pair: identity and zero, element access by
 * (row, col), building from a rotation or an Euler record with position and diagonal scale, point
 * and vector transforms, and composition. Transforms and Multiply compute into locals before
 * writing out, so out may alias an input.
 */
#include "core/maths/Matrix34.h"

#include <cassert>

void Matrix34::SetIdentity(Matrix34& m) {
  Matrix33::SetIdentity(m.r);
  m.t = Vec3{0.0f, 0.0f, 0.0f};
}

void Matrix34::SetZero(Matrix34& m) { m = Matrix34{}; }

void Matrix34::Copy(Matrix34& dst, const Matrix34& src) { dst = src; }

namespace {
// The element of either constness: R's for col < 3, t[row] for col 3.
template <typename M>
auto& ElementOf(M& m, int row, int col) {
  // assert checks the range only in builds without NDEBUG. For example, (1, 3) reaches t.y and (2,
  // 1) reaches R's float 7.
  assert(row >= 0 && row < 3 && col >= 0 && col < 4);
  if (col < 3) return m.r.m[3 * row + col];
  return row == 0 ? m.t.x : row == 1 ? m.t.y : m.t.z;
}
}  // namespace

float& Matrix34::Element(Matrix34& m, int row, int col) { return ElementOf(m, row, col); }

const float& Matrix34::Element(const Matrix34& m, int row, int col) { return ElementOf(m, row, col); }

void Matrix34::FromMatrix33(Matrix34& out, const Vec3& position, const Vec3& scale, const Matrix33& rotation) {
  out.r = rotation;
  out.r(0, 0) *= scale.x;
  out.r(1, 1) *= scale.y;
  out.r(2, 2) *= scale.z;
  out.t = position;
}

void Matrix34::FromEuler(Matrix34& out, const Vec3& position, const Vec3& scale, const Euler& euler) {
  Matrix33 rotation;
  Matrix33::FromEuler(rotation, euler);
  FromMatrix33(out, position, scale, rotation);
}

void Matrix34::TransformPoint(Vec3& out, const Matrix34& m, const Vec3& p) {
  Vec3 r;
  Matrix33::TransformVector(r, p, m.r);
  Vec3::Add(r, m.t);
  out = r;
}

void Matrix34::Rotate(Vec3& out, const Matrix34& m, const Vec3& v) { Matrix33::TransformVector(out, v, m.r); }

void Matrix34::Translate(Vec3& out, const Matrix34& m, const Vec3& p) {
  Vec3 r = p;
  Vec3::Add(r, m.t);
  out = r;
}

void Matrix34::Multiply(Matrix34& out, const Matrix34& a, const Matrix34& b) {
  // Built through FromMatrix33 with unit scale, so a product never rescales.
  Matrix33 rotation;
  Matrix33::Multiply(rotation, a.r, b.r);
  Vec3 position;
  // Example: identity rotations with a.t = (1, 0, 0) and b.t = (0, 2, 0) give out.t = (1, 2, 0).
  TransformPoint(position, a, b.t);
  FromMatrix33(out, position, Vec3{1.0f, 1.0f, 1.0f}, rotation);
}

void Matrix34::MultiplyInPlace(Matrix34& a, const Matrix34& b) { Multiply(a, a, b); }
