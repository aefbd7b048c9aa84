/*
 * Tests Euler order decoding, the meaning of order codes 0 and 1 in Matrix33::FromEuler, the Box
 * and CornerSet extents helpers, and Matrix22 rotation, inversion, transpose and product forms.
 * Fixed values pin down exact layouts and conventions. Seeded Sample draws check general
 * properties on the same numbers every run. The tests share no state.
 */
#include "core/maths/Euler.h"

#include <gtest/gtest.h>

#include "core/maths/Box.h"
#include "core/maths/Matrix22.h"
#include "core/maths/Matrix33.h"
#include "tests/core/math_TestSamples.h"

namespace {

using mathtest::ExpectNear;
using mathtest::Sample;

// Each code sets one field of the decoded record: bits 0x18 pick the inner axis i, 0x04 swaps j
// and k (n = 1), 0x02 sets s and makes h equal k instead of i, and 0x01 sets f.
TEST(Euler, DecodeOrder) {
  struct Case {
    std::uint32_t order;
    EulerOrder want;
  };
  // The expected records are written in EulerOrder's declaration order, but the checks below
  // compare the fields by name.
  const Case cases[] = {
      {0x00, {0, 1, 2, 0, 0, 0, 0}},  // X-Y-Z, static axes
      {0x10, {2, 0, 1, 2, 0, 0, 0}},  // inner axis Z
      {0x08, {1, 2, 0, 1, 0, 0, 0}},  // inner axis Y
      {0x04, {0, 2, 1, 0, 1, 0, 0}},  // odd parity: X-Z-Y
      {0x02, {0, 1, 2, 2, 0, 1, 0}},  // repeated: X-Y-X, h = k
      {0x01, {0, 1, 2, 0, 0, 0, 1}},  // rotating axes
      {0x18, {0, 1, 2, 0, 0, 0, 0}},  // inner axis 3 behaves as X
  };
  for (const Case& c : cases) {
    const EulerOrder o = Euler_DecodeOrder(c.order);
    // Tags any failure with the order code, so a wrong field can be traced to its case.
    SCOPED_TRACE(c.order);
    EXPECT_EQ(o.i, c.want.i);
    EXPECT_EQ(o.j, c.want.j);
    EXPECT_EQ(o.k, c.want.k);
    EXPECT_EQ(o.h, c.want.h);
    EXPECT_EQ(o.n, c.want.n);
    EXPECT_EQ(o.s, c.want.s);
    EXPECT_EQ(o.f, c.want.f);
  }
}

TEST(Euler, OrderZeroIsXThenYThenZ) {
  Matrix33 m;
  // A quarter turn about z alone: m(1,0) = 1 puts x's image at +y in column 0, and m(0,1) = -1
  // sends y to -x.
  Matrix33::FromEuler(m, Euler{0, 0, 0, 1.57079632679f});
  EXPECT_FLOAT_EQ(m(0, 1), -1.0f);
  EXPECT_FLOAT_EQ(m(1, 0), 1.0f);

  Sample s(40);
  for (int n = 0; n < 100; ++n) {
    const float x = s.Uniform(-3, 3), y = s.Uniform(-3, 3), z = s.Uniform(-3, 3);
    Matrix33 rx, ry, rz, zyx;
    Matrix33::FromEuler(rx, Euler{0, x, 0, 0});
    Matrix33::FromEuler(ry, Euler{0, 0, y, 0});
    Matrix33::FromEuler(rz, Euler{0, 0, 0, z});
    // Multiply then MultiplyInPlace give Rz Ry Rx, so a column vector turns about x first; code 0
    // must equal this to within 2e-6.
    Matrix33::Multiply(zyx, rz, ry);
    Matrix33::MultiplyInPlace(zyx, rx);
    Matrix33::FromEuler(m, Euler{0, x, y, z});
    ExpectNear(m, zyx, 2e-6f);
    // Code 1 turns about rotating axes, Z then Y then X, its angles listed in that
    // order: the same rotation as code 0 with the angles reversed.
    Matrix33 rotating;
    Matrix33::FromEuler(rotating, Euler{1, z, y, x});
    ExpectNear(rotating, zyx, 2e-6f);
  }
}

TEST(Box, StartsFromTheOriginAndListsItsCorners) {
  // One point (2,3,4) gives min (0,0,0) and max (2,3,4), so the box always covers the origin; the
  // centre (1, 1.5, 2) is the midpoint.
  Box box;
  const Vec3 one[] = {{2, 3, 4}};
  Box_FromPoints(box, one, 1);
  ExpectNear(box.min, Vec3{0, 0, 0}, 0);
  ExpectNear(box.max, Vec3{2, 3, 4}, 0);
  Vec3 centre;
  Box_GetCentre(centre, box);
  ExpectNear(centre, Vec3{1, 1.5f, 2}, 0);

  const Vec3 more[] = {{-1, 5, -2}, {0.5f, -3, 6}};
  // Extending takes each axis separately: min x -1 comes from the first point, min y -3 from the
  // second and min z -2 from the first.
  Box_Extend(box, more, 2);
  ExpectNear(box.min, Vec3{-1, -3, -2}, 0);
  ExpectNear(box.max, Vec3{2, 5, 6}, 0);
  // Width is the x extent, 2 - (-1) = 3; depth is the z extent, 6 - (-2) = 8.
  EXPECT_EQ(Box_GetWidth(box), 3.0f);
  EXPECT_EQ(Box_GetDepth(box), 8.0f);
  // Corner order: the min-z face first, going (min x, min y), (min x, max y), (max x, max y), (max
  // x, min y); then the same four on the max-z face.
  const Vec3 corners[8] = {{-1, -3, -2}, {-1, 5, -2}, {2, 5, -2}, {2, -3, -2},
                           {-1, -3, 6},  {-1, 5, 6},  {2, 5, 6},  {2, -3, 6}};
  for (int n = 0; n < 8; ++n) ExpectNear(box.corners[n], corners[n], 0);

  CornerSet set;
  // A fresh CornerSet already has w = 1 in all eight points.
  for (const Vec4& p : set.points) EXPECT_EQ(p.w, 1.0f);
  // Arguments are x min, x max, y min, y max, z min, z max, and the corners come out in the same
  // order as Box's.
  CornerSet_FromExtents(set, -1, 2, -3, 5, -2, 6);
  for (int n = 0; n < 8; ++n)
    ExpectNear(set.points[n], Vec4{corners[n].x, corners[n].y, corners[n].z, 1}, 0);
}

TEST(Matrix22, RotationInverseAndProducts) {
  Matrix22 r, id;
  Matrix22::Rotation(r, 0);
  Matrix22::SetIdentity(id);
  for (int e = 0; e < 4; ++e) EXPECT_EQ(r.m[e], id.m[e]);

  Sample s(41);
  for (int n = 0; n < 100; ++n) {
    // Diagonal entries in [1,3) and off-diagonal entries in (-1,1) give ad >= 1 > bc, so the
    // determinant is positive and Invert always succeeds.
    Matrix22 m{{s.Uniform(1, 3), s.Uniform(-1, 1), s.Uniform(-1, 1), s.Uniform(1, 3)}};
    Matrix22 inverse = m, product;
    Matrix22::Invert(inverse);
    Matrix22::Multiply(product, m, inverse);
    for (int e = 0; e < 4; ++e) EXPECT_NEAR(product.m[e], id.m[e], 1e-6f);

    // v M = M^T v; a b^T = a (b^T).
    const Vec2 v{s.Uniform(-2, 2), s.Uniform(-2, 2)};
    Matrix22 mt = m;
    Matrix22::Transpose(mt);
    Vec2 row, row2, column;
    Matrix22::TransformRow(row, v, m);
    // The overload with the matrix first must give the same x as the overload with the vector
    // first.
    Matrix22::TransformRow(row2, m, v);
    Matrix22::TransformColumn(column, mt, v);
    EXPECT_EQ(row.x, column.x);
    EXPECT_EQ(row.y, column.y);
    EXPECT_EQ(row2.x, row.x);
    // Exact equality: product must equal m times the transpose of inverse, bit for bit.
    Matrix22::MultiplyTransposedRight(product, m, inverse);
    Matrix22 inverseT = inverse, expected;
    Matrix22::Transpose(inverseT);
    Matrix22::Multiply(expected, m, inverseT);
    for (int e = 0; e < 4; ++e) EXPECT_EQ(product.m[e], expected.m[e]);
  }
  // Rows (c, s), (-s, c).
  Matrix22::Rotation(r, 1.57079632679f);
  EXPECT_NEAR(r(0, 1), 1.0f, 1e-7f);
  EXPECT_NEAR(r(1, 0), -1.0f, 1e-7f);
  // The determinant is 1*4 - 2*2 = 0, and Invert must leave all four elements as they were.
  Matrix22 singular{{1, 2, 2, 4}}, copy = singular;
  Matrix22::Invert(copy);
  for (int e = 0; e < 4; ++e) EXPECT_EQ(copy.m[e], singular.m[e]);
}

}  // namespace
