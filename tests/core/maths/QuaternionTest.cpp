/*
 * Tests Quaternion against independent references. Hamilton computes the textbook product in
 * double, and RotationOf builds a matrix whose columns are the rotated unit axes, so quaternion
 * results can be compared with Matrix33. Tests cover the FromMatrix33 branches, look rotations,
 * multiplication and composition, every Euler order code and the sign handling of the blends.
 * Seeded Sample draws keep every run on the same values.
 */
#include "core/maths/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/core/math_TestSamples.h"

namespace {

using mathtest::ExpectNear;
using mathtest::ExpectSameRotation;
using mathtest::Sample;

constexpr float kHalfPi = 1.57079632679f;

void ExpectEqual(const Quaternion& a, const Quaternion& b, float tolerance) {
  EXPECT_NEAR(a.w, b.w, tolerance);
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// The textbook Hamilton product, in double.
Quaternion Hamilton(const Quaternion& a, const Quaternion& b) {
  // Double products keep the reference's rounding well under the float tolerances used.
  const double w = double(a.w) * b.w - double(a.x) * b.x - double(a.y) * b.y - double(a.z) * b.z;
  const double x = double(a.w) * b.x + double(a.x) * b.w + double(a.y) * b.z - double(a.z) * b.y;
  const double y = double(a.w) * b.y - double(a.x) * b.z + double(a.y) * b.w + double(a.z) * b.x;
  const double z = double(a.w) * b.z + double(a.x) * b.y - double(a.y) * b.x + double(a.z) * b.w;
  return Quaternion{float(w), float(x), float(y), float(z)};
}

Matrix33 RotationOf(const Quaternion& q) {
  Matrix33 m;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int c = 0; c < 3; ++c) {
    Vec3 v;
    Quaternion::RotateVector(v, q, axes[c]);
    // Column c is the image of axis c, matching Matrix33's column-vector convention.
    m(0, c) = v.x, m(1, c) = v.y, m(2, c) = v.z;
  }
  return m;
}

TEST(Quaternion, EdgeCases) {
  Matrix33 m;
  Matrix33::SetIdentity(m);
  Quaternion q;
  Quaternion::FromMatrix33(q, m);
  ExpectEqual(q, Quaternion{1, 0, 0, 0}, 0);
  // Trace -1: the y branch.
  m = Matrix33{{-1, 0, 0, 0, 0, 1, 0, 1, 0}};
  Quaternion::FromMatrix33(q, m);
  // The rows (-1,0,0), (0,0,1), (0,1,0) are a half turn about (0,1,1)/√2, so w is 0 and y = z =
  // √0.5.
  ExpectEqual(q, Quaternion{0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}, 1e-7f);

  Quaternion::LookRotation(q, Vec3{0, 0, 1}, Vec3{0, 1, 0});
  ExpectEqual(q, Quaternion{1, 0, 0, 0}, 0);
  // The by-value form ignores w and length: forward (0,0,5) and up (0,3,0) still give the
  // identity.
  Quaternion::LookRotationByValue(q, Vec4{0, 0, 5, 9}, Vec4{0, 3, 0, 9});
  ExpectEqual(q, Quaternion{1, 0, 0, 0}, 0);

  q = Quaternion{0, 1, 0, 0};
  // Multiply(q, b) replaces q with q b.
  Quaternion::Multiply(q, Quaternion{0, 0, 1, 0});  // i j = k
  ExpectEqual(q, Quaternion{0, 0, 0, 1}, 0);

  for (float t : {0.0f, 0.3f, 1.0f}) {
    Quaternion a{1, 0, 0, 0};
    // The dot product is -1, so a is flipped to (-1,0,0,0) and every t returns b exactly.
    Quaternion::Lerp(a, Quaternion{-1, 0, 0, 0}, t);
    ExpectEqual(a, Quaternion{-1, 0, 0, 0}, 0);
  }

  Quaternion::FromAxisAngle(q, kHalfPi, Vec3{0, 0, 1});
  Vec3 v;
  Quaternion::RotateVector(v, q, Vec3{1, 0, 0});
  ExpectNear(v, Vec3{0, 1, 0}, 1e-6f);
}

TEST(Quaternion, MultiplyIsTheHamiltonProduct) {
  Sample s(30);
  for (int n = 0; n < 500; ++n) {
    const Quaternion a{s.Uniform(-2, 2), s.Uniform(-2, 2), s.Uniform(-2, 2), s.Uniform(-2, 2)};
    const Quaternion b{s.Uniform(-2, 2), s.Uniform(-2, 2), s.Uniform(-2, 2), s.Uniform(-2, 2)};
    Quaternion q = a;
    Quaternion::Multiply(q, b);
    // Inputs are not unit, so the formula is checked for any quaternion.
    ExpectEqual(q, Hamilton(a, b), 1e-5f);
  }
  // Composition: rotating by a b is rotating by b, then by a.
  for (int n = 0; n < 100; ++n) {
    const Quaternion a = s.UnitQuaternion(), b = s.UnitQuaternion();
    Quaternion ab = a;
    Quaternion::Multiply(ab, b);
    const Vec3 v{s.Uniform(-3, 3), s.Uniform(-3, 3), s.Uniform(-3, 3)};
    Vec3 once, first, twice;
    Quaternion::RotateVector(once, ab, v);
    Quaternion::RotateVector(first, b, v);
    Quaternion::RotateVector(twice, a, first);
    ExpectNear(once, twice, 2e-5f);
  }
}

TEST(Quaternion, MatrixRoundTripsAndRotateVectorAgree) {
  Sample s(31);
  for (int n = 0; n < 500; ++n) {
    const Quaternion q = s.UnitQuaternion();
    const Matrix33 r = RotationOf(q);
    Quaternion back;
    Quaternion::FromMatrix33(back, r);
    // The sign of a quaternion is free, so a match of either sign is accepted.
    ExpectSameRotation(back, q, 2e-6f);

    // R(q) v is q v q*.
    const Vec3 v{s.Uniform(-3, 3), s.Uniform(-3, 3), s.Uniform(-3, 3)};
    Vec3 byMatrix, byQuaternion;
    Matrix33::TransformVector(byMatrix, v, r);
    Quaternion::RotateVector(byQuaternion, q, v);
    ExpectNear(byMatrix, byQuaternion, 1e-5f);
  }
  // Look rotation: local +z goes to forward.
  for (int n = 0; n < 100; ++n) {
    const Vec3 forward = s.UnitVector();
    Quaternion q;
    Quaternion::LookRotation(q, forward, Vec3{0, 1, 0});
    Vec3 z;
    Quaternion::RotateVector(z, q, Vec3{0, 0, 1});
    ExpectNear(z, forward, 2e-6f);
  }
}

// Every order code: the quaternion and the matrix of one Euler record are one rotation.
TEST(Quaternion, EulerAgreesWithTheMatrixInEveryOrder) {
  Sample s(32);
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    for (std::uint32_t low = 0; low < 8; ++low) {
      // Inner axis codes 0 to 2 combined with all eight low-bit patterns give 24 order codes.
      const std::uint32_t order = (axis << 3) | low;
      for (int n = 0; n < 30; ++n) {
        const Euler e{order, s.Uniform(-3, 3), s.Uniform(-3, 3), s.Uniform(-3, 3)};
        Quaternion q;
        Quaternion::FromEuler(q, e);
        Matrix33 fromEuler;
        Matrix33::FromEuler(fromEuler, e);
        ExpectNear(RotationOf(q), fromEuler, 2e-6f);
      }
    }
  }
  // Order 0 is x first, then y, then z.
  Quaternion q, qx, qy, qz;
  Quaternion::FromEuler(q, Euler{0, 0.4f, -0.7f, 1.2f});
  Quaternion::FromAxisAngle(qx, 0.4f, Vec3{1, 0, 0});
  Quaternion::FromAxisAngle(qy, -0.7f, Vec3{0, 1, 0});
  Quaternion::FromAxisAngle(qz, 1.2f, Vec3{0, 0, 1});
  Quaternion::Multiply(qz, qy);
  // qz becomes qz qy qx, so x acts first.
  Quaternion::Multiply(qz, qx);
  ExpectSameRotation(q, qz, 1e-6f);
}

TEST(Quaternion, BlendsTakeTheShorterArc) {
  Sample s(33);
  for (int n = 0; n < 200; ++n) {
    const Quaternion a = s.UnitQuaternion(), b = s.UnitQuaternion();
    const float t = s.Uniform(0, 1);
    // The sign of the dot product decides which input gets negated.
    const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;

    Quaternion lerp = a;
    Quaternion::Lerp(lerp, b, t);
    Quaternion nlerp = a;
    Quaternion::Nlerp(nlerp, b, t);
    // Lerp keeps b's sign (flipping a), Nlerp keeps a's: the same rotation.
    ExpectSameRotation(lerp, nlerp, 1e-6f);
    const float nlerpDotA = nlerp.w * a.w + nlerp.x * a.x + nlerp.y * a.y + nlerp.z * a.z;
    // Nlerp's result stays in a's hemisphere.
    EXPECT_GT(nlerpDotA, 0.0f);
    // Lerp's result comes out at unit length.
    EXPECT_NEAR(lerp.w * lerp.w + lerp.x * lerp.x + lerp.y * lerp.y + lerp.z * lerp.z, 1.0f, 1e-6f);

    Quaternion end = a;
    Quaternion::Nlerp(end, b, 1.0f);
    // At t = 1, Nlerp gives b, negated when the dot product is negative.
    ExpectEqual(end, dot < 0 ? Quaternion{-b.w, -b.x, -b.y, -b.z} : b, 1e-6f);

    Quaternion q1 = a, difference;
    // Difference negates q1 in place when the dot product is negative, then gives b - q1 component
    // by component.
    Quaternion::Difference(difference, q1, b);
    ExpectEqual(q1, dot < 0 ? Quaternion{-a.w, -a.x, -a.y, -a.z} : a, 0);
    ExpectEqual(difference, Quaternion{b.w - q1.w, b.x - q1.x, b.y - q1.y, b.z - q1.z}, 1e-6f);
  }
}

}  // namespace
