/*
 * Tests the Mat4 free functions on Float4 and Int4: projection and screen projection, rigid
 * inversion, look-at views, rotation conventions, lighting, vector helpers and printing. It also
 * checks that Matrix33R matches Matrix33 and never writes its fourth column. The local ExpectNear
 * and ExpectInts compare the four fields of Float4 and Int4. RandomRigid draws a rotation plus
 * translation from a Sample, so inverses and views are tested on general rigid transforms.
 */
#include "core/maths/Mat4.h"

#include <gtest/gtest.h>

#include <string>

#include "core/maths/Matrix33.h"
#include "core/maths/Matrix33R.h"
#include "tests/core/math_TestSamples.h"

namespace {

using mathtest::Sample;

void ExpectNear(const Float4& a, const Float4& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
  EXPECT_NEAR(a.w, b.w, tolerance);
}

void ExpectInts(const Int4& v, int x, int y, int z, int w) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
  EXPECT_EQ(v.w, w);
}

// Rotation first, then translation; the Euler w and the translation w are 0, and only xyz are
// drawn.
void RandomRigid(Mat4& m, Sample& s) {
  Mat4_SetIdentity(m);
  const Float4 angles{s.Uniform(-3, 3), s.Uniform(-3, 3), s.Uniform(-3, 3), 0};
  Mat4_RotateEuler(m, m, angles);
  Mat4_AddTranslation(m, m, Float4{s.Uniform(-9, 9), s.Uniform(-9, 9), s.Uniform(-9, 9), 0});
}

TEST(Mat4, ProjectionMapsNearToZmaxAndFarToZmin) {
  Mat4 p;
  Mat4_Projection(p, 1, 1, 1, 0, 0, 0, 1, 1, 100);
  for (float depth : {1.0f, 100.0f}) {
    Float4 v;
    Mat4_TransformVec4(v, p, Float4{0, 0, depth, 1});
    // After dividing by w, depth 1 maps to 1 and depth 100 maps to 0, so depth is reversed.
    EXPECT_NEAR(v.z / v.w, depth == 1.0f ? 1.0f : 0.0f, 1e-6f) << depth;
  }
  Int4 screen;
  Mat4 id;
  Mat4_SetIdentity(id);
  // With the identity, x and y are divided by w and scaled by 16: (1,2,0,1) becomes (16,32). The
  // flag true keeps w as given.
  Mat4_ProjectToScreen(screen, id, Float4{1, 2, 0, 1}, true);
  ExpectInts(screen, 16, 32, 0, 1);
  Mat4_ProjectToScreen(screen, id, Float4{1, 2, 0, 1}, false);
  // With the flag false, w is divided and scaled like x and y: 1/1*16 = 16.
  ExpectInts(screen, 16, 32, 0, 16);
  Mat4_ProjectToScreen(screen, id, Float4{-3, 5, 8, 2}, true);
  // Worked: x = -3/2*16 = -24, y = 5/2*16 = 40, z = 8/2 = 4 with no scaling, and w stays 2.
  ExpectInts(screen, -24, 40, 4, 2);
  // A point in the eye plane divides by zero: the coordinates saturate, no fault.
  Mat4_ProjectToScreen(screen, id, Float4{1, -1, 0, 0}, false);
  // +1/0 saturates to INT_MAX and -1/0 to INT_MIN, so the sign of the coordinate picks the end.
  EXPECT_EQ(screen.x, INT_MAX);
  EXPECT_EQ(screen.y, INT_MIN);
}

TEST(Mat4, RigidInverseAndLookAt) {
  Sample s(50);
  for (int n = 0; n < 100; ++n) {
    Mat4 m, inverse, product, id;
    RandomRigid(m, s);
    Mat4_InvertRigid(inverse, m);
    Mat4_Multiply(product, inverse, m);
    Mat4_SetIdentity(id);
    // Translations reach 9, so the element tolerance is 2e-5 rather than 1e-6.
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(product[e], id[e], 2e-5f) << e;

    // The view puts the eye at the origin and looks down +z.
    const Float4 eye{s.Uniform(-9, 9), s.Uniform(-9, 9), s.Uniform(-9, 9), 1};
    // z in [0.2,1) and |y| < 0.3 keep the direction nonzero and never parallel to the up vector
    // (0,1,0).
    const Float4 direction{s.Uniform(-1, 1), s.Uniform(-0.3f, 0.3f), s.Uniform(0.2f, 1), 0};
    Mat4 view;
    Mat4_LookAt(view, eye, direction, Float4{0, 1, 0, 0});
    Float4 e, ahead;
    Mat4_TransformVec4(e, view, eye);
    ExpectNear(e, Float4{0, 0, 0, 1}, 2e-5f);
    Float4 unit = direction;
    // The check steps exactly one unit along the view, so the direction is normalised first; that
    // point must land on (0,0,1).
    Vec3_NormalisePrecise(unit, unit);
    Mat4_TransformVec4(ahead, view, Float4{eye.x + unit.x, eye.y + unit.y, eye.z + unit.z, 1});
    ExpectNear(ahead, Float4{0, 0, 1, 1}, 2e-5f);
  }
  // Rotating everything the same way leaves the view of the scene unchanged.
  Mat4 view, rotated, r;
  const Float4 eye{1, 2, 3, 1}, direction{0.3f, -0.2f, 1, 0}, up{0, 1, 0, 0}, angles{0.4f, -0.3f, 0.2f, 0};
  Mat4_LookAt(view, eye, direction, up);
  // r is Z Y X as left products, and the rotated view of r p must match the plain view of p.
  Mat4_LookAtRotated(rotated, eye, direction, up, angles);
  Mat4_SetIdentity(r);
  Mat4_RotateX(r, r, angles.x);
  Mat4_RotateY(r, r, angles.y);
  Mat4_RotateZ(r, r, angles.z);
  const Float4 p{4, -1, 7, 1};
  Float4 rp, a, b;
  Mat4_TransformVec4(rp, r, p);
  Mat4_TransformVec4(a, view, p);
  Mat4_TransformVec4(b, rotated, rp);
  ExpectNear(a, b, 1e-5f);
}

TEST(Mat4, RotationsAreTheToolsConvention) {
  // Each rotation is a left product: X(a) m.
  Mat4 m, x;
  Mat4_SetIdentity(m);
  // A quarter turn about Z sends x to y.
  Mat4_RotateZ(x, m, 1.57079632679f);
  Float4 v;
  Mat4_TransformVec4(v, x, Float4{1, 0, 0, 1});
  ExpectNear(v, Float4{0, 1, 0, 1}, 1e-6f);  // Z: (c,-s,0), (s,c,0)
  Mat4_RotateY(x, m, 1.57079632679f);
  Mat4_TransformVec4(v, x, Float4{1, 0, 0, 1});
  // Y sends x to +z, matching the rows listed beside it.
  ExpectNear(v, Float4{0, 0, 1, 1}, 1e-6f);  // Y: (c,0,-s), (0,1,0), (s,0,c)
  Mat4_RotateX(x, m, 1.57079632679f);
  Mat4_TransformVec4(v, x, Float4{0, 1, 0, 1});
  ExpectNear(v, Float4{0, 0, 1, 1}, 1e-6f);  // X: (0,c,-s), (0,s,c)

  Mat4 e, step;
  const Float4 angles{0.3f, -0.8f, 1.1f, 0};
  // RotateEuler must equal the left products Z, then Y, then X, that is X Y Z m, exactly, so the z
  // turn reaches a column vector first.
  Mat4_RotateEuler(e, m, angles);
  Mat4_RotateZ(step, m, angles.z);
  Mat4_RotateY(step, step, angles.y);
  Mat4_RotateX(step, step, angles.x);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(e[i], step[i]);

  Mat4 t;
  Mat4_Transpose(t, e);
  Mat4_Transpose(t, t);
  // Transposing twice restores every element exactly, also when the output is the input.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t[i], e[i]);
  // Element r*4 + c holds component r of column c: t[1] is column 1's x (5), t[3] is column 3's x
  // (13) and t[12] is column 0's w (4).
  Mat4_FromColumns(t, Float4{1, 2, 3, 4}, Float4{5, 6, 7, 8}, Float4{9, 10, 11, 12}, Float4{13, 14, 15, 16});
  EXPECT_EQ(t[1], 5.0f);
  EXPECT_EQ(t[3], 13.0f);
  EXPECT_EQ(t[12], 4.0f);
}

TEST(Mat4, LightingClampsBeforeAndAfterTheColourMatrix) {
  const Float4 zero{0, 0, 0, 0};
  Mat4 lights;
  Mat4_SetIdentity(lights);
  // Each nonzero light is normalised and negated into its row: (0,-2,0) becomes (0,1,0) and
  // (0,2,0) becomes (0,-1,0).
  Mat4_LightDirections(lights, Float4{0, -2, 0, 0}, Float4{0, 2, 0, 0}, zero);
  ExpectNear(Float4{lights[0], lights[1], lights[2], lights[3]}, Float4{0, 1, 0, 0}, 0);
  ExpectNear(Float4{lights[4], lights[5], lights[6], lights[7]}, Float4{0, -1, 0, 0}, 0);
  // A zero light leaves its row as it was.
  ExpectNear(Float4{lights[8], lights[9], lights[10], lights[11]}, Float4{0, 0, 1, 0}, 0);
  ExpectNear(Float4{lights[12], lights[13], lights[14], lights[15]}, Float4{0, 0, 0, 1}, 0);

  // Colour matrix: every light adds 300 to red; ambient (row 3) none.
  Mat4 colours = {300, 300, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Int4 out;
  // Light 0 faces the normal fully, light 1 faces away and must not subtract.
  Mat4_LightVertexColour(out, lights, colours, Float4{0, 1, 0, 0}, Float4{1, 1, 1, 1});
  ExpectInts(out, 255, 0, 0, 0);
  // Worked: the dot product 0.5 gives 150, times the vertex colour's x of 0.5 gives 75.
  Mat4_LightVertexColour(out, lights, colours, Float4{0, 0.5f, 0, 0}, Float4{0.5f, 1, 1, 1});
  ExpectInts(out, 75, 0, 0, 0);
}

TEST(Mat4, VectorHelpers) {
  Float4 out{7, 7, 7, 7};
  // Zero xyz leaves the output untouched; every field stays 7.
  Vec3_NormalisePrecise(out, Float4{0, 0, 0, 5});
  ExpectNear(out, Float4{7, 7, 7, 7}, 0);
  // Length 5 gives (0, 0.6, 0.8), and w is copied from the input.
  Vec3_NormalisePrecise(out, Float4{0, 3, 4, 5});
  ExpectNear(out, Float4{0, 0.6f, 0.8f, 5}, 0);
  // The cross product of x and y is z, with w 0 whatever the inputs' w.
  Vec3_Cross(out, Float4{1, 0, 0, 3}, Float4{0, 1, 0, 3});
  ExpectNear(out, Float4{0, 0, 1, 0}, 0);
  // Only xyz count: 4 + 10 + 18 = 32, and the w values of 100 are ignored.
  EXPECT_EQ(Vec3_Dot(Float4{1, 2, 3, 100}, Float4{4, 5, 6, 100}), 32.0f);
  Vec4_Clamp(out, Float4{-1, 0.5f, 2, 1}, 0, 1);
  ExpectNear(out, Float4{0, 0.5f, 1, 1}, 0);
  Int4 i;
  // Conversion truncates toward zero: -1.9 gives -1 and 255.99 gives 255.
  Vec4_ToInt(i, Float4{-1.9f, 1.9f, 255.99f, 0});
  ExpectInts(i, -1, 1, 255, 0);
  Vec4_FromInt(out, Int4{-3, 0, 4, 1});
  ExpectNear(out, Float4{-3, 0, 4, 1}, 0);

  Mat4 m;
  Mat4_SetIdentity(m);
  // Element 3 is row 0, column 3, and prints as 12.
  m[3] = 1.25f;
  testing::internal::CaptureStdout();
  Mat4_Print("title\n", m);
  Vec4_Print("v%d", Float4{1.9f, -2.5f, 3, 4}, 7);
  // Mat4_Print writes each element times ten, truncated (1 as 10, 1.25 as 12). Vec4_Print
  // truncates (1.9 as 1, -2.5 as -2) after filling its label with the last argument. Both write
  // fields eight wide and end each line with \n\r.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "title\n"
            "\t[      10,       0,       0,      12]\n\r"
            "\t[       0,      10,       0,       0]\n\r"
            "\t[       0,       0,      10,       0]\n\r"
            "\t[       0,       0,       0,      10]\n\r"
            "v7\t[       1,      -2,       3,       4]\n\r");
}

TEST(Matrix33R, AgreesWithMatrix33AndLeavesThePaddingAlone) {
  Sample s(51);
  auto fill = [&s](Matrix33R& r, Matrix33& m) {
    for (int row = 0; row < 3; ++row) {
      // The chained assignment gives the Matrix33R and the Matrix33 the very same value for each
      // element.
      for (int c = 0; c < 3; ++c) r.m[row][c] = m(row, c) = s.Uniform(-2, 2);
      // The fourth column is set to -99 so that expect can prove no call writes it.
      r.m[row][3] = -99;
    }
  };
  auto expect = [](const Matrix33R& r, const Matrix33& m) {
    for (int row = 0; row < 3; ++row) {
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(r.m[row][c], m(row, c), 1e-6f);
      EXPECT_EQ(r.m[row][3], -99.0f);
    }
  };
  Matrix33R a, b, out;
  Matrix33 ma, mb, mout;
  fill(a, ma);
  fill(b, mb);
  fill(out, mout);

  // MultiplyReversed(out, a, b) equals Matrix33's b a.
  Matrix33R_MultiplyReversed(out, a, b);
  Matrix33::Multiply(mout, mb, ma);
  expect(out, mout);
  // The transposed-left form is reversed too, matching Matrix33 with mb first.
  Matrix33R_MultiplyTransposedLeftReversed(out, a, b);
  Matrix33::MultiplyTransposedLeft(mout, mb, ma);
  expect(out, mout);
  // The transposed-right form keeps the operand order.
  Matrix33R_MultiplyTransposedRight(out, a, b);
  Matrix33::MultiplyTransposedRight(mout, ma, mb);
  expect(out, mout);
  // The output is both inputs, and the result must still equal a a.
  Matrix33R_MultiplyReversed(a, a, a);  // aliased
  Matrix33::Multiply(ma, ma, ma);
  expect(a, ma);
  // All nine elements are scaled by -2 and the padding stays -99.
  Matrix33R_Scale(out, b, -2);
  Matrix33 scaled = mb;
  for (float& e : scaled.m) e *= -2;
  expect(out, scaled);

  // The w of 4 is ignored, and the result is the transpose of Matrix33's cross-product matrix.
  Matrix33R_CrossProductMatrix(out, Vec4{1, 2, 3, 4});
  Matrix33::CrossProductMatrix(mout, Vec3{1, 2, 3});
  Matrix33::Transpose(mout);
  expect(out, mout);
}

}  // namespace
