// Rotations as unit quaternions, for animation keys, camera orientation and the free
// cameras.
//
// Four floats, scalar first (w, x, y, z); Hamilton product. q rotates a column vector
// as q v q*, which equals R(q) v with R(q) the Matrix33 of the same rotation;
// Matrix44::FromQuaternion gives its transpose for the row-vector side. q and -q stand
// for the same rotation.
#pragma once

#include "core/maths/Euler.h"
#include "core/maths/Matrix33.h"
#include "core/maths/Vector.h"

struct Quaternion {
  float w, x, y, z;

  // (cos(a/2), axis sin(a/2)) divided by its length; Math_Sin and Math_Cos.
  static void FromAxisAngle(Quaternion& out, const float& angle, const Vec3& axis);
  static void FromEuler(Quaternion& out, const Euler& euler);
  static void FromMatrix33(Quaternion& out, const Matrix33& m);
  // The rotation that takes local +z to forward with local +y toward up
  // (Matrix33::FromForwardUp, then FromMatrix33).
  static void LookRotation(Quaternion& out, const Vec3& forward, const Vec3& up);
  // The same with the two vectors by value (their xyz used).
  static void LookRotationByValue(Quaternion& out, Vec4 forward, Vec4 up);
  // out = (w^2 - u.u) v + 2 (u.v) u + 2w (u x v), u = (x, y, z); q is not normalised.
  static void RotateVector(Vec3& out, const Quaternion& q, const Vec3& v);
  // q = q r (q on the left), in place.
  static void Multiply(Quaternion& q, const Quaternion& r);
  // q1 = normalise(q1' + t (q2 - q1')) along the shorter arc: q1' is q1, or -q1 when
  // that is nearer to q2, in which case q1 itself is negated. No test for zero length.
  static void Lerp(Quaternion& q1, const Quaternion& q2, float t);
  // out = q2 - q1' along the shorter arc; q1 is negated in place when q1' = -q1.
  static void Difference(Quaternion& out, Quaternion& q1, const Quaternion& q2);
  // q = normalise(q + t (r' - q)), r' being r or -r, whichever is nearer to q: the
  // blend keeps q's sign.
  static void Nlerp(Quaternion& q, const Quaternion& r, float t);
};
static_assert(sizeof(Quaternion) == 16);
