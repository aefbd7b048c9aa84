/*
 * Tests Matrix44's row-vector convention: a point is a row times the matrix, and row 3 holds the
 * translation. RandomRigid builds a rotation from a unit quaternion and puts a random translation
 * with w = 1 in row 3. Tests check rotation direction and angle snapping, the forward-up builders,
 * that the upper 3x3 is Matrix33's transpose, rigid inversion, products and transforms, and
 * printing.
 */
#include "core/maths/Matrix44.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/math_TestSamples.h"

namespace {

using mathtest::ExpectNear;
using mathtest::Sample;

constexpr float kPi = 3.14159265f;

Matrix44 RandomRigid(Sample& s) {
  Quaternion q = s.UnitQuaternion();
  Matrix44 m;
  Matrix44::FromQuaternion(m, q);
  Matrix44::SetRow(m, 3, Vec4{s.Uniform(-9, 9), s.Uniform(-9, 9), s.Uniform(-9, 9), 1});
  return m;
}

Vec4 RandomPoint(Sample& s) { return Vec4{s.Uniform(-5, 5), s.Uniform(-5, 5), s.Uniform(-5, 5), 1}; }

TEST(Matrix44, RotationsTurnAxesTheRowVectorWay) {
  struct Case {
    void (*rotation)(Matrix44&, float);
    Vec4 from, to;
  };
  // Quarter turns in the row-vector form: Z sends x to y, X sends y to z, Y sends z to x.
  const Case cases[] = {{Matrix44::RotationZ, {1, 0, 0, 1}, {0, 1, 0, 1}},
                        {Matrix44::RotationX, {0, 1, 0, 1}, {0, 0, 1, 1}},
                        {Matrix44::RotationY, {0, 0, 1, 1}, {1, 0, 0, 1}}};
  for (const Case& c : cases) {
    Matrix44 m;
    c.rotation(m, kPi / 2);
    Vec4 out;
    // Transform takes the matrix first, then the output, then the input.
    Matrix44::Transform(m, out, c.from);
    ExpectNear(out, c.to, 1e-6f);
  }
  // The angle is snapped to 1024 steps a turn: 0.001 rotates nothing.
  Matrix44 m;
  // Worked: one step is 2π/1024 ≈ 0.0061, so 0.001 is about 0.16 of a step and yields the identity
  // exactly.
  Matrix44::RotationZ(m, 0.001f);
  ExpectNear(m, Matrix44::kIdentity, 0);

  // RotateX (out, m, a) applies m first, then the rotation.
  Sample s(20);
  for (int n = 0; n < 50; ++n) {
    const Matrix44 base = RandomRigid(s);
    const float a = s.Uniform(-3, 3);
    Matrix44 rotated, r;
    Matrix44::RotateY(rotated, base, a);
    // r uses the same angle a, so any snapping affects both sides alike.
    Matrix44::RotationY(r, a);
    const Vec4 p = RandomPoint(s);
    Vec4 once, first, twice;
    Matrix44::Transform(rotated, once, p);
    Matrix44::Transform(base, first, p);
    Matrix44::Transform(r, twice, first);
    ExpectNear(once, twice, 1e-5f);
  }
}

TEST(Matrix44, FromForwardUpForms) {
  Matrix44 m;
  Matrix44::FromForwardUp(m, Vec4{0, 0, 1, 1}, Vec4{0, 1, 0, 1});
  ExpectNear(m, Matrix44::kIdentity, 0);
  // Only row 0 is normalised.
  Matrix44::FromForwardUp(m, Vec4{0, 0, 1, 1}, Vec4{0, 2, 0, 1});
  ExpectNear(Matrix44::GetRow(m, 0), Vec4{1, 0, 0, 0}, 0);
  ExpectNear(Matrix44::GetRow(m, 1), Vec4{0, 2, 0, 0}, 0);
  ExpectNear(Matrix44::GetRow(m, 2), Vec4{0, 0, 1, 0}, 0);

  // The unnormalised form keeps forward as stored, w included.
  Matrix44::FromForwardUpUnnormalised(m, Vec4{0, 0, 3, 5}, Vec4{0, 1, 0, 0});
  ExpectNear(Matrix44::GetRow(m, 0), Vec4{3, 0, 0, 0}, 0);
  ExpectNear(Matrix44::GetRow(m, 1), Vec4{0, 9, 0, 0}, 0);
  ExpectNear(Matrix44::GetRow(m, 2), Vec4{0, 0, 3, 5}, 0);
  ExpectNear(Matrix44::GetRow(m, 3), Vec4{0, 0, 0, 1}, 0);

  // The camera form normalises forward and clears both w before building.
  Matrix44 v, u;
  // Worked: forward becomes (0,0,1) and up becomes (0,2,0); row 0 = (0,2,0) × (0,0,1) = (2,0,0),
  // and row 1 = (0,0,1) × (2,0,0) = (0,2,0).
  Matrix44::FromForwardUpV(v, Vec4{0, 0, 3, 5}, Vec4{0, 2, 0, 7});
  Matrix44::FromUnitForwardUp(u, Vec4{0, 0, 3, 5}, Vec4{0, 2, 0, 7});
  ExpectNear(v, u, 0);
  ExpectNear(Matrix44::GetRow(v, 0), Vec4{2, 0, 0, 0}, 0);
  ExpectNear(Matrix44::GetRow(v, 1), Vec4{0, 2, 0, 0}, 0);
  ExpectNear(Matrix44::GetRow(v, 2), Vec4{0, 0, 1, 0}, 0);
}

TEST(Matrix44, UpperThreeByThreeIsTheTransposeOfMatrix33) {
  Matrix44 m;
  // Quaternion fields are listed w first, so {1,0,0,0} is the identity.
  Matrix44::FromQuaternion(m, Quaternion{1, 0, 0, 0});
  ExpectNear(m, Matrix44::kIdentity, 0);

  Sample s(21);
  for (int n = 0; n < 200; ++n) {
    const Euler e{0, s.Uniform(-3, 3), s.Uniform(-1.5f, 1.5f), s.Uniform(-3, 3)};
    Matrix33 r;
    Matrix33::FromEuler(r, e);
    const Vec3 t{s.Uniform(-9, 9), s.Uniform(-9, 9), s.Uniform(-9, 9)};
    Matrix44 from33, fromQuaternion, fromEuler;
    // The upper 3x3 is r's transpose and row 3 is t with w 1; the quaternion and Euler routes must
    // agree within 2e-6.
    Matrix44::FromMatrix33(from33, r, t);
    Quaternion q;
    Quaternion::FromMatrix33(q, r);
    Matrix44::FromQuaternion(fromQuaternion, q);
    Matrix44::SetRow(fromQuaternion, 3, Vec4{t.x, t.y, t.z, 1});
    ExpectNear(from33, fromQuaternion, 2e-6f);
    Matrix44::FromEuler(fromEuler, e);
    Matrix44::SetRow(fromEuler, 3, Vec4{t.x, t.y, t.z, 1});
    ExpectNear(from33, fromEuler, 2e-6f);

    // The same point: column vector through Matrix33, row vector through Matrix44.
    const Vec3 p{s.Uniform(-5, 5), s.Uniform(-5, 5), s.Uniform(-5, 5)};
    Vec3 column;
    Matrix33::TransformVector(column, p, r);
    Vec3::Add(column, t);
    Vec4 row;
    Matrix44::Transform(from33, row, Vec4{p.x, p.y, p.z, 1});
    // R p + t as a column vector equals p M as a row vector.
    ExpectNear(row, Vec4{column.x, column.y, column.z, 1}, 1e-5f);

    Matrix33 back;
    // The transposed copy involves no arithmetic, so it returns r exactly.
    Matrix33::SetFromMatrix44Transposed(back, from33);
    ExpectNear(back, r, 0);
  }
}

TEST(Matrix44, RigidInverseUndoesTheTransform) {
  Sample s(22);
  for (int n = 0; n < 200; ++n) {
    const Matrix44 m = RandomRigid(s);
    Matrix44 inverse = m;
    Matrix44::InvertRigid(inverse);
    // Inversion keeps the corner element exactly 1.
    EXPECT_EQ(inverse.m[3][3], 1.0f);
    const Vec4 p = RandomPoint(s);
    Vec4 there, back;
    Matrix44::Transform(m, there, p);
    Matrix44::Transform(inverse, back, there);
    ExpectNear(back, p, 2e-5f);
    Matrix44 product = m;
    Matrix44::PreMultiply(product, inverse);  // inverse applied last
    ExpectNear(product, Matrix44::kIdentity, 2e-5f);
  }
}

TEST(Matrix44, ProductsAndTransforms) {
  Sample s(23);
  const Matrix44 a = RandomRigid(s), b = RandomRigid(s);

  Matrix44 m = a;
  Matrix44::PreMultiply(m, Matrix44::kIdentity);
  ExpectNear(m, a, 0);
  // With the identity as source, row 3 becomes the translation and rows 0 to 2 stay unit axes.
  Matrix44::TranslateLocal(m, Matrix44::kIdentity, Vec4{1, 2, 3, 1});
  ExpectNear(Matrix44::GetRow(m, 3), Vec4{1, 2, 3, 1}, 0);
  ExpectNear(Matrix44::GetRow(m, 0), Vec4{1, 0, 0, 0}, 0);

  // PreMultiply(m, other) = other m: other applies first.
  Matrix44 ab = b;
  Matrix44::PreMultiply(ab, a);
  const Vec4 p = RandomPoint(s);
  Vec4 once, first, twice;
  Matrix44::Transform(ab, once, p);
  Matrix44::Transform(a, first, p);
  Matrix44::Transform(b, twice, first);
  ExpectNear(once, twice, 1e-5f);

  // RotateByQuaternion = FromQuaternion(q) m.
  const Quaternion q = s.UnitQuaternion();
  Matrix44 byQ = b, r;
  Matrix44::RotateByQuaternion(byQ, q);
  Matrix44::FromQuaternion(r, q);
  Matrix44 expected = b;
  Matrix44::PreMultiply(expected, r);
  // RotateByQuaternion must match pre-multiplying by FromQuaternion exactly.
  ExpectNear(byQ, expected, 0);

  // Multiply: a^T b over the first three rows, column 3 untouched.
  Matrix44 product;
  // Filling with 77 reveals whether Multiply writes column 3.
  for (auto& row : product.m)
    for (float& e : row) e = 77;
  // Element (i,j) is the sum over rows k = 0 to 2 of a[k][i] b[k][j]; row 3 of both inputs is
  // ignored, even for i = 3.
  Matrix44::Multiply(product, a, b);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(product.m[i][j], a.m[0][i] * b.m[0][j] + a.m[1][i] * b.m[1][j] + a.m[2][i] * b.m[2][j], 1e-5f);
    EXPECT_EQ(product.m[i][3], 77.0f);
  }

  // Direction ignores row 3; by-rows is the column form, the transform of the transpose.
  Vec4 d, t;
  // TransformDirection ignores the input's w of 9 and row 3, so it equals Transform with w 0.
  Matrix44::TransformDirection(a, d, Vec4{p.x, p.y, p.z, 9});
  Matrix44::Transform(a, t, Vec4{p.x, p.y, p.z, 0});
  ExpectNear(d, t, 0);
  ExpectNear(Matrix44::TransformDirectionByValue(a, p), d, 0);
  ExpectNear(Matrix44::TransformByValue(a, p), first, 0);
  Matrix44 at, at2;
  Matrix44::SetTranspose(at, a);
  // SetTranspose takes the output first, while Transpose takes the input first.
  Matrix44::Transpose(a, at2);
  ExpectNear(at, at2, 0);
  Vec4 byRows, viaTranspose;
  // Transforming by rows with the transpose gives the same result as the plain transform.
  Matrix44::TransformByRows(at, byRows, p);
  Matrix44::Transform(a, viaTranspose, p);
  ExpectNear(byRows, viaTranspose, 1e-5f);

  // The array form, in place.
  Vec4 points[5];
  for (Vec4& v : points) v = RandomPoint(s);
  Vec4 separate[5];
  for (int i = 0; i < 5; ++i) Matrix44::Transform(a, separate[i], points[i]);
  // Input and output may be the same array, and each of the 5 points must match a separate
  // transform exactly.
  Matrix44::TransformArray(a, points, points, 5);
  for (int i = 0; i < 5; ++i) ExpectNear(points[i], separate[i], 0);

  Matrix44 withT;
  // Row 3 takes the given vector with its w of 2, and rows 0 to 2 are copied from a.
  Matrix44::SetRotationTranslation(withT, Vec4{4, 5, 6, 2}, a);
  ExpectNear(Matrix44::GetRow(withT, 3), Vec4{4, 5, 6, 2}, 0);
  ExpectNear(Matrix44::GetRow(withT, 1), Matrix44::GetRow(a, 1), 0);
}

TEST(Matrix44, PrintWritesOneLinePerRow) {
  testing::internal::CaptureStdout();
  // Each element is written with six decimals inside brackets, one row per line ending in \n.
  Matrix44::Print(Matrix44::kIdentity);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "[ 1.000000 ] [ 0.000000 ] [ 0.000000 ] [ 0.000000 ]\n"
            "[ 0.000000 ] [ 1.000000 ] [ 0.000000 ] [ 0.000000 ]\n"
            "[ 0.000000 ] [ 0.000000 ] [ 1.000000 ] [ 0.000000 ]\n"
            "[ 0.000000 ] [ 0.000000 ] [ 0.000000 ] [ 1.000000 ]\n");
}

}  // namespace
