/*
 * Checks the vector helpers against exact expected values, most with a tolerance of 0. It covers
 * how each form normalises a zero-length input, and which Vec3 and Vec4 operations on Vec4 storage
 * write the fourth lane. It also covers the cross product's argument order and aliasing, and the
 * setters and getters of the small packed types.
 */
#include "core/maths/Vector.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "tests/core/math_TestSamples.h"

namespace {

using mathtest::ExpectNear;

TEST(Vec3, NormaliseHandlesTheZeroVectorPerForm) {
  Vec3 zero{0, 0, 0};
  // A zero vector comes back as the +Z unit vector rather than as NaNs.
  ExpectNear(Vec3::Normalise(zero), Vec3{0, 0, 1}, 0);
  Vec3 v{0, 3, 4};
  // A 3-4-5 triangle: the length is 5, so 3/5 = 0.6 and 4/5 = 0.8 exactly.
  ExpectNear(Vec3::Normalise(v), Vec3{0, 0.6f, 0.8f}, 0);

  // The vector unit's reciprocal square root of 0 is the largest float, not infinity.
  Vec4 q{0, 0, 0, 7};
  // With zero length, the in-place form leaves every lane alone, w = 7 included.
  Vec3::NormaliseInPlace(q);
  ExpectNear(q, Vec4{0, 0, 0, 7}, 0);
  Vec4 r{0, 0, 0, 7};
  // NormaliseRecip stores the reciprocal of the xyz length in w.
  Vec3::NormaliseRecip(r);
  ExpectNear(r, Vec4{0, 0, 0, FLT_MAX}, 0);
  Vec4 s{2, 0, 0, 9};
  // The length is 2, so x becomes 1 and w becomes 1/2.
  Vec3::NormaliseRecip(s);
  ExpectNear(s, Vec4{1, 0, 0, 0.5f}, 0);

  Vec2 flat{0, 0};
  // Unlike Vec3::Normalise, the 2D form leaves a zero vector at zero.
  Vec2_Normalise(flat);
  EXPECT_EQ(flat.x, 0.0f);
  EXPECT_EQ(flat.y, 0.0f);
  Vec2 p{3, -4};
  Vec2_Normalise(p);
  EXPECT_FLOAT_EQ(p.x, 0.6f);
  EXPECT_FLOAT_EQ(p.y, -0.8f);
  EXPECT_EQ(Vec2_Length(Vec2{6, 8}), 10.0f);
}

// Vec3 forms treat w on their own: SetSum sets it to 1, and SetDifference and SetMidpoint copy a's
// 5. Vec4 forms use all four lanes: 5 + 7 = 12 and 5 - 7 = -2.
TEST(Vec3, VectorUnitFormsSetTheFourthLaneAsStated) {
  const Vec4 a{1, 2, 3, 5}, b{10, 20, 30, 7};
  struct Case {
    const char* name;
    void (*op)(Vec4&, const Vec4&, const Vec4&);
    Vec4 want;
  };
  const Case cases[] = {
      {"Vec3::SetSum", Vec3::SetSum, {11, 22, 33, 1}},
      {"Vec3::SetDifference", Vec3::SetDifference, {-9, -18, -27, 5}},
      {"Vec3::SetMidpoint", Vec3::SetMidpoint, {5.5f, 11, 16.5f, 5}},
      {"Vec4::SetSum", Vec4::SetSum, {11, 22, 33, 12}},
      {"Vec4::SetDifference", Vec4::SetDifference, {-9, -18, -27, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every lane starts at -1, so a lane the operation fails to set shows up as a mismatch.
    Vec4 out{-1, -1, -1, -1};
    c.op(out, a, b);
    ExpectNear(out, c.want, 0);
    Vec4 aliased = a;  // the result may be the first operand
    c.op(aliased, aliased, b);
    ExpectNear(aliased, c.want, 0);
  }
  Vec4 out;
  // Vec3::SetScaled keeps a's w of 5, while Vec4::SetScaled doubles it to 10.
  Vec3::SetScaled(out, a, 2);
  ExpectNear(out, Vec4{2, 4, 6, 5}, 0);
  Vec4::SetScaled(out, a, 2);
  ExpectNear(out, Vec4{2, 4, 6, 10}, 0);
  out = a;
  Vec4::Scale(out, -1);
  ExpectNear(out, Vec4{-1, -2, -3, -5}, 0);
  out = a;
  Vec3::Scale(out, 3);
  EXPECT_EQ(out.x, 3);
  EXPECT_EQ(out.z, 9);
  // 1*10 + 2*20 + 3*30 = 140; the Vec4 form adds 5*7 = 35 for 175.
  EXPECT_EQ(Vec3::Dot(a, b), 140);
  EXPECT_EQ(Vec4::Dot(a, b), 175);
  // sqrt(4 + 9 + 36) = 7; the w of 100 plays no part.
  EXPECT_EQ(Vec3::Length(Vec4{2, 3, 6, 100}), 7);
}

TEST(Vec3, CrossIsRightHandedWithTheResultInTheMiddle) {
  Vec4 out{9, 9, 9, 9};
  // The result is the middle argument: x cross y gives z, with w cleared to 0.
  Vec3::Cross(Vec4{1, 0, 0, 1}, out, Vec4{0, 1, 0, 1});
  ExpectNear(out, Vec4{0, 0, 1, 0}, 0);
  // Either operand may be the result.
  Vec4 a{1, 2, 3, 4}, b{-2, 0.5f, 7, 1};
  Vec4 expected;
  Vec3::Cross(a, expected, b);
  // Worked out: 14 - 1.5 = 12.5, -6 - 7 = -13, 0.5 + 4 = 4.5.
  ExpectNear(expected, Vec4{2 * 7 - 3 * 0.5f, 3 * -2 - 1 * 7, 1 * 0.5f - 2 * -2, 0}, 0);
  Vec3::Cross(a, a, b);
  ExpectNear(a, expected, 0);
  Vec4 c{1, 2, 3, 4};
  // Here the result overwrites the second operand b.
  Vec3::Cross(c, b, b);
  ExpectNear(b, expected, 0);
}

TEST(SmallValueTypes, SetAndReadByIndexWithSixteenBitTruncation) {
  Float4 f;
  Float4_Set(f, 1, 2, 3, 4);
  Float4_SetZ(f, -3);
  EXPECT_EQ(Float4_Get(f, 2), -3);
  EXPECT_EQ(Float4_Get(f, 3), 4);
  Int4 i;
  Int4_Set(i, 10, -20, 30, -40);
  EXPECT_EQ(Int4_Get(i, 1), -20);
  EXPECT_EQ(Int4_GetW(i), -40);
  Short4 s;
  // Only the low 16 bits are stored: 0x12345 keeps 0x2345, 0xffff reads back as -1 and 0x8000
  // reads back as -32768.
  Short4_Set(s, 0x12345, 0xffff, -1, 0x8000);
  EXPECT_EQ(Short4_Get(s, 0), 0x2345);
  EXPECT_EQ(Short4_Get(s, 1), -1);  // the read sign-extends
  EXPECT_EQ(Short4_Get(s, 2), -1);
  EXPECT_EQ(Short4_Get(s, 3), -32768);
  Short3 t;
  Short3_Set(t, 1, 0x17fff, 3);
  // 0x17fff loses its top bit and keeps 0x7fff.
  EXPECT_EQ(Short3_Get(t, 1), 0x7fff);
  // These constants carry w = 1.
  EXPECT_EQ(kFloat4UnitY.y, 1.0f);
  EXPECT_EQ(kFloat4UnitY.w, 1.0f);
  EXPECT_EQ(kVec4Origin.w, 1.0f);
}

}  // namespace
