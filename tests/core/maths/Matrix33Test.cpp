/*
 * Tests Matrix33 construction, inversion, determinants, products, vector transforms,
 * orthonormalisation and Euler round trips, then Matrix34 composition and scaling. Rows builds a
 * matrix from nine row-major values, and Identity gives the identity. RandomRotation draws order-0
 * Euler rotations whose middle angle stays short of ±90 degrees. Each property is checked over
 * seeded samples and then on hand-worked cases.
 */
#include "core/maths/Matrix33.h"

#include <gtest/gtest.h>

#include "core/maths/Matrix34.h"
#include "tests/core/math_TestSamples.h"

namespace {

using mathtest::ExpectNear;
using mathtest::Sample;

constexpr float kHalfPi = 1.57079632679f;

// Values go in row-major order, so m(r,c) is the (r*3 + c)th argument.
Matrix33 Rows(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
  return Matrix33{{a, b, c, d, e, f, g, h, i}};
}

Matrix33 Identity() {
  Matrix33 m;
  Matrix33::SetIdentity(m);
  return m;
}

Matrix33 RandomRotation(Sample& s) {
  Matrix33 m;
  // The middle angle is kept inside ±1.5, short of the gimbal-lock angle ±π/2.
  Matrix33::FromEuler(m, Euler{0, s.Uniform(-3.1f, 3.1f), s.Uniform(-1.5f, 1.5f), s.Uniform(-3.1f, 3.1f)});
  return m;
}

TEST(Matrix33, EdgeCases) {
  Matrix33 m;
  Matrix33::FromForwardUp(m, Vec3{0, 0, 1}, Vec3{0, 1, 0});
  ExpectNear(m, Identity(), 0);

  m = Rows(2, 0, 0, 0, 4, 0, 0, 0, 8);
  Matrix33::Invert(m);
  // The reciprocals of 2, 4 and 8 are exact in float, so the tolerance is 0.
  ExpectNear(m, Rows(0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f), 0);

  struct Det {
    Matrix33 m;
    float det;
  };
  // Worked: for the last matrix, 1(50-48) - 2(40-42) + 3(32-35) = 2 + 4 - 9 = -3; the row swap
  // gives -1.
  const Det dets[] = {{Identity(), 1}, {Rows(2, 0, 0, 0, 3, 0, 0, 0, 4), 24}, {Rows(0, 1, 0, 1, 0, 0, 0, 0, 1), -1},
                      {Rows(1, 2, 3, 4, 5, 6, 7, 8, 10), -3}};
  for (const Det& d : dets) EXPECT_EQ(Matrix33::Determinant(d.m), d.det);
}

TEST(Matrix33, SingularMatrixIsLeftUnchangedByInvert) {
  // Row 1 is twice row 0, so the determinant is 0 and Invert must change nothing.
  const Matrix33 singular = Rows(1, 2, 3, 2, 4, 6, 1, 1, 1);
  Matrix33 m = singular;
  Matrix33::Invert(m);
  ExpectNear(m, singular, 0);
}

// Properties over a fixed sample of rotations and general matrices.
TEST(Matrix33, RotationTimesItsInverseIsTheIdentity) {
  Sample s(10);
  for (int n = 0; n < 200; ++n) {
    const Matrix33 r = RandomRotation(s);
    Matrix33 product;
    // For a rotation, both transposed products give the identity and the determinant is 1.
    Matrix33::MultiplyTransposedRight(product, r, r);  // R R^T
    ExpectNear(product, Identity(), 1e-6f);
    Matrix33::MultiplyTransposedLeft(product, r, r);  // R^T R
    ExpectNear(product, Identity(), 1e-6f);
    EXPECT_NEAR(Matrix33::Determinant(r), 1.0f, 1e-6f);

    Matrix33 inverse = r;
    Matrix33::Invert(inverse);
    Matrix33 transposed = r;
    Matrix33::Transpose(transposed);
    // Elimination without pivot search loses a few digits when a pivot is small.
    ExpectNear(inverse, transposed, 1e-4f);

    // A general, well-conditioned matrix.
    Matrix33 g = RandomRotation(s);
    // Adding 2 to each diagonal entry of a rotation keeps g well away from singular, with an extra
    // skew at (0,1).
    g(0, 0) += 2, g(1, 1) += 2, g(2, 2) += 2;
    g(0, 1) += s.Uniform(-0.5f, 0.5f);
    Matrix33 gi = g;
    Matrix33::Invert(gi);
    Matrix33::Multiply(product, g, gi);
    ExpectNear(product, Identity(), 1e-5f);
    // The result overwrites the operand gi, and gi times g must still give the identity.
    Matrix33::MultiplyInPlace(gi, g);  // aliased result
    ExpectNear(gi, Identity(), 1e-5f);
  }
}

TEST(Matrix33, VectorProductsAgreeWithTheMatrixConventions) {
  Sample s(11);
  for (int n = 0; n < 100; ++n) {
    const Matrix33 r = RandomRotation(s);
    const Vec3 v{s.Uniform(-5, 5), s.Uniform(-5, 5), s.Uniform(-5, 5)};
    const Vec3 w{s.Uniform(-5, 5), s.Uniform(-5, 5), s.Uniform(-5, 5)};
    Vec3 rv, back, back2;
    // TransformVector computes R v, and the transposed form undoes it; both argument orders of the
    // transposed form give identical x and z.
    Matrix33::TransformVector(rv, v, r);
    Matrix33::TransformVectorTransposed(back, r, rv);
    Matrix33::TransformVectorTransposed(back2, rv, r);
    ExpectNear(back, v, 1e-5f);
    EXPECT_EQ(back.x, back2.x);
    EXPECT_EQ(back.z, back2.z);

    Matrix33 cross;
    // The cross-product matrix turns w into v × w, so it is checked against Vec3_CrossPlain.
    Matrix33::CrossProductMatrix(cross, v);
    Vec3 cw;
    Matrix33::TransformVector(cw, w, cross);
    ExpectNear(cw, Vec3_CrossPlain(v, w), 1e-5f);
  }
  // Columns are the images of the local axes: R (0, 0, 1) is the third column.
  Matrix33 rz;
  Matrix33::FromEuler(rz, Euler{0, 0, 0, kHalfPi});
  Vec3 x;
  Matrix33::TransformVector(x, Vec3{1, 0, 0}, rz);
  ExpectNear(x, Vec3{0, 1, 0}, 1e-6f);
}

TEST(Matrix33, OrthonormaliseRepairsADriftedRotation) {
  Sample s(12);
  for (int n = 0; n < 100; ++n) {
    Matrix33 m = RandomRotation(s);
    // Each element drifts by up to 0.05 before repair.
    for (float& e : m.m) e += s.Uniform(-0.05f, 0.05f);
    Matrix33::Orthonormalise(m);
    Matrix33 product;
    Matrix33::MultiplyTransposedLeft(product, m, m);
    ExpectNear(product, Identity(), 1e-6f);
    EXPECT_NEAR(Matrix33::Determinant(m), 1.0f, 1e-6f);
  }
  // A zero first column becomes (0, 0, 1) before it is used.
  Matrix33 m = Rows(0, 1, 0, 0, 0, 0, 0, 0, 0);
  Matrix33::Orthonormalise(m);
  // Worked: column 1 (1,0,0) is kept, and column 2 becomes column 0 × column 1 = (0,0,1) × (1,0,0)
  // = (0,1,0).
  ExpectNear(m, Rows(0, 1, 0, 0, 0, 1, 1, 0, 0), 0);
}

TEST(Matrix33, EulerRoundTripInOrderZero) {
  Sample s(13);
  for (int n = 0; n < 300; ++n) {
    // y stays inside ±1.55, near but short of gimbal lock, which is why the tolerance is 2e-4.
    const Euler e{0, s.Uniform(-3.1f, 3.1f), s.Uniform(-1.55f, 1.55f), s.Uniform(-3.1f, 3.1f)};
    Matrix33 m;
    Matrix33::FromEuler(m, e);
    // The order starts at 99 to show that ToEuler writes order 0.
    Euler back{99, 0, 0, 0};
    Matrix33::ToEuler(back, m);
    EXPECT_EQ(back.order, 0u);
    EXPECT_NEAR(back.x, e.x, 2e-4f);
    EXPECT_NEAR(back.y, e.y, 2e-4f);
    EXPECT_NEAR(back.z, e.z, 2e-4f);
  }
  // Gimbal lock: y = +-90 degrees puts all of the turn into x, z = 0.
  Matrix33 m;
  Matrix33::FromEuler(m, Euler{0, 0.3f, kHalfPi, 0.0f});
  Euler back;
  Matrix33::ToEuler(back, m);
  // Exactly zero, not merely near.
  EXPECT_EQ(back.z, 0.0f);
  EXPECT_NEAR(back.y, kHalfPi, 1e-3f);
  Matrix33 again;
  Matrix33::FromEuler(again, back);
  ExpectNear(again, m, 1e-3f);
}

TEST(Matrix34, MultiplyAppliesTheRightOperandFirst) {
  Matrix34 translate;
  Matrix34::SetIdentity(translate);
  translate.t = Vec3{1, 0, 0};
  Matrix34 rotate;
  Matrix34::FromEuler(rotate, Vec3{0, 0, 0}, Vec3{1, 1, 1}, Euler{0, 0, 0, kHalfPi});

  Matrix34 out;
  Matrix34::Multiply(out, translate, rotate);
  // translate times rotate keeps the translation (1,0,0) and the rotation unchanged.
  ExpectNear(out.t, Vec3{1, 0, 0}, 1e-6f);
  ExpectNear(out.r, rotate.r, 0);
  Matrix34::Multiply(out, rotate, translate);
  // rotate times translate turns the translation by a quarter turn about z: (1,0,0) becomes
  // (0,1,0).
  ExpectNear(out.t, Vec3{0, 1, 0}, 1e-6f);

  // Composition equals applying one after the other, also into an aliased result.
  Sample s(14);
  Matrix34 a, b;
  Matrix34::FromEuler(a, Vec3{1, 2, 3}, Vec3{1, 1, 1}, Euler{0, 0.3f, -0.2f, 1.1f});
  Matrix34::FromEuler(b, Vec3{-4, 0.5f, 2}, Vec3{1, 1, 1}, Euler{0, -1.0f, 0.4f, 0.2f});
  Matrix34 ab = a;
  // ab becomes a b, so a point goes through b first, then through a.
  Matrix34::MultiplyInPlace(ab, b);
  for (int n = 0; n < 20; ++n) {
    const Vec3 p{s.Uniform(-5, 5), s.Uniform(-5, 5), s.Uniform(-5, 5)};
    Vec3 once, bp, twice;
    Matrix34::TransformPoint(once, ab, p);
    Matrix34::TransformPoint(bp, b, p);
    Matrix34::TransformPoint(twice, a, bp);
    ExpectNear(once, twice, 1e-5f);
  }
}

TEST(Matrix34, ScaleTouchesOnlyTheDiagonal) {
  Matrix33 rz;
  Matrix33::FromEuler(rz, Euler{0, 0, 0, kHalfPi});
  Matrix34 m;
  // The arguments are translation, scale and rotation; scale 2 multiplies only the diagonal.
  Matrix34::FromMatrix33(m, Vec3{7, 8, 9}, Vec3{2, 2, 2}, rz);
  EXPECT_EQ(Matrix34::Element(m, 0, 1), rz(0, 1));
  EXPECT_EQ(Matrix34::Element(m, 1, 0), rz(1, 0));
  // rz(2,2) is 1, so Element(2,2) is exactly 2.
  EXPECT_EQ(Matrix34::Element(m, 0, 0), rz(0, 0) * 2);
  EXPECT_EQ(Matrix34::Element(m, 2, 2), 2.0f);
  EXPECT_EQ(Matrix34::Element(m, 1, 3), 8.0f);
  // Element with column 3 returns a reference to the translation, so writing it sets t.z.
  Matrix34::Element(m, 2, 3) = -1;
  EXPECT_EQ(m.t.z, -1.0f);

  Vec3 out;
  Matrix34::Rotate(out, m, Vec3{1, 0, 0});
  EXPECT_NEAR(out.y, 1.0f, 1e-6f);
  // Translate only adds t: (1,1,1) + (7,8,-1) = (8,9,0), with no rotation.
  Matrix34::Translate(out, m, Vec3{1, 1, 1});
  ExpectNear(out, Vec3{8, 9, 0}, 0);
}

}  // namespace
