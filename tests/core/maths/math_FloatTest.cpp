/*
 * Checks the float maths functions in four ways. They must stay within one ulp of long double
 * references, and give bit-identical results, which are hashed with FNV-1a over a seeded sample.
 * They must meet the C standard's special cases for atan2 and pow, and convert to int by
 * truncating and saturating. The Math_ functions must wrap angles and snap them to 1024 steps, and
 * their cosine and sine must match Float_Cos and Float_Sin of the snapped angle bit for bit. Fixed
 * seeds make every sample repeat from run to run.
 */
#include "core/maths/math_Float.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/core/math_TestSamples.h"

namespace {

using mathtest::Bits;
using mathtest::Sample;
using mathtest::UlpDistance;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = 3.14159265358979f;

// Each function against the correctly rounded value of an extended-precision reference
// over a fixed sample: never more than one unit in the last place off.
TEST(FloatFunctions, StayWithinOneUlpOfTheTrueValue) {
  Sample sample(1);
  struct Worst {
    const char* name;
    std::int64_t ulps = 0;
    float at = 0;
    // The reference is rounded to float before the ulp count; Note keeps only the largest distance
    // seen and the input that gave it.
    void Note(float x, float got, long double want) {
      const std::int64_t d = UlpDistance(got, static_cast<float>(want));
      if (d > ulps) ulps = d, at = x;
    }
  } sin{"sin"}, cos{"cos"}, tan{"tan"}, atan{"atan"}, atan2{"atan2"}, acos{"acos"}, pow{"pow"};
  for (int n = 0; n < 20000; ++n) {
    // One draw in four spans ±10000, which exercises large-argument reduction, one spans ±100, and
    // two span ±4.
    const float range = n % 4 == 0 ? 10000.0f : n % 4 == 1 ? 100.0f : 4.0f;
    const float x = sample.Uniform(-range, range);
    sin.Note(x, Float_Sin(x), std::sin(static_cast<long double>(x)));
    cos.Note(x, Float_Cos(x), std::cos(static_cast<long double>(x)));
    tan.Note(x, Float_Tan(x), std::tan(static_cast<long double>(x)));
    // Bits() % 41 - 20 gives exponents -20..20, so atan sees magnitudes from about 1e-6 to 1e6.
    const float wide = std::ldexp(sample.Uniform(-1, 1), static_cast<int>(sample.Bits() % 41) - 20);
    atan.Note(wide, Float_Atan(wide), std::atan(static_cast<long double>(wide)));
    const float y = sample.Uniform(-10, 10);
    atan2.Note(y, Float_Atan2(y, x), std::atan2(static_cast<long double>(y), static_cast<long double>(x)));
    const float c = sample.Uniform(-1, 1);
    acos.Note(c, Float_Acos(c), std::acos(static_cast<long double>(c)));
    // The base is never negative, so every reference pow is a real number.
    const float base = sample.Uniform(0, 10), exponent = sample.Uniform(-12, 12);
    pow.Note(base, Float_Pow(base, exponent), std::pow(static_cast<long double>(base), static_cast<long double>(exponent)));
  }
  for (const Worst* w : {&sin, &cos, &tan, &atan, &atan2, &acos, &pow})
    EXPECT_LE(w->ulps, 1) << w->name << " is " << w->ulps << " ulps off at " << w->at;
}

// The bits themselves over a fixed sample. A different value means the results are no
// longer the same on every machine and compiler (a contracted multiply-add, a changed
// polynomial or reduction): races and replays would stop repeating.
TEST(FloatFunctions, GiveTheSameBitsEverywhere) {
  Sample sample(2);
  // The FNV-1a offset basis; each byte is xored in and then multiplied by the FNV prime.
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](float f) {
    const std::uint32_t b = Bits(f);
    // Bytes go in from low to high, so the hash depends only on the float's bit pattern.
    for (int i = 0; i < 4; ++i) hash = (hash ^ ((b >> (8 * i)) & 0xff)) * 16777619u;
  };
  for (int n = 0; n < 4096; ++n) {
    const float x = sample.Uniform(-50, 50), y = sample.Uniform(-50, 50);
    mix(Float_Sin(x));
    mix(Float_Cos(x));
    mix(Float_Tan(x));
    mix(Float_Atan(x));
    mix(Float_Atan2(y, x));
    // Dividing by 50 keeps the argument within acos's domain of [-1, 1].
    mix(Float_Acos(x / 50.0f));
    // fabs keeps the base non-negative, so no draw yields NaN.
    mix(Float_Pow(std::fabs(x), y / 10.0f));
    mix(Math_Sin(x));
    mix(Math_Cos(y));
  }
  // A changed bit in any one result changes this hash.
  EXPECT_EQ(hash, 1198204825u);
}

// The special values the C standard fixes exactly.
TEST(FloatFunctions, FollowTheStandardSpecialCases) {
  struct Case {
    float y, x, atan2;
  };
  // The sign of zero picks the branch: (0, -1) gives pi but (-0, -1) gives -pi, and (0, -0) gives
  // pi.
  const Case atan2Cases[] = {
      {0.0f, 1.0f, 0.0f},         {-0.0f, 1.0f, -0.0f},       {0.0f, -1.0f, kPi},         {-0.0f, -1.0f, -kPi},
      {0.0f, 0.0f, 0.0f},         {0.0f, -0.0f, kPi},         {-0.0f, -0.0f, -kPi},       {1.0f, 0.0f, kPi / 2},
      {-1.0f, -0.0f, -kPi / 2},   {kInf, 5.0f, kPi / 2},      {kInf, kInf, kPi / 4},      {-kInf, -kInf, -3 * kPi / 4},
      {3.0f, kInf, 0.0f},         {-3.0f, -kInf, -kPi},       {1.0f, -1.0f, 3 * kPi / 4}, {-1.0f, 1.0f, -kPi / 4},
  };
  // Comparing bits tells -0 from 0, which == would not.
  for (const Case& c : atan2Cases)
    EXPECT_EQ(Bits(Float_Atan2(c.y, c.x)), Bits(c.atan2)) << "atan2(" << c.y << ", " << c.x << ")";
  EXPECT_TRUE(std::isnan(Float_Atan2(kNaN, 1.0f)));

  struct PowCase {
    float x, y, result;
  };
  // x^0 is 1 even for NaN, and 1^y is 1 even for NaN. Zero raised to an odd negative power keeps
  // the sign of zero: -0^-3 is -inf. 10^39 overflows to inf, 10^-46 underflows to 0, and 2^-149 is
  // the smallest subnormal, exact.
  const PowCase powCases[] = {
      {kNaN, 0.0f, 1.0f},      {1.0f, kNaN, 1.0f},     {-1.0f, kInf, 1.0f},     {0.5f, kInf, 0.0f},
      {0.5f, -kInf, kInf},     {2.0f, kInf, kInf},     {2.0f, -kInf, 0.0f},     {0.0f, -3.0f, kInf},
      {-0.0f, -3.0f, -kInf},   {-0.0f, -2.0f, kInf},   {-0.0f, 3.0f, -0.0f},    {-0.0f, 2.0f, 0.0f},
      {-kInf, 3.0f, -kInf},    {-kInf, -3.0f, -0.0f},  {-kInf, 2.0f, kInf},     {kInf, -1.0f, 0.0f},
      {-2.0f, 3.0f, -8.0f},    {-2.0f, -2.0f, 0.25f},  {2.0f, 10.0f, 1024.0f},  {9.0f, 0.5f, 3.0f},
      {10.0f, 39.0f, kInf},    {10.0f, -46.0f, 0.0f},  {2.0f, -149.0f, 0x1p-149f},
  };
  for (const PowCase& c : powCases)
    EXPECT_EQ(Bits(Float_Pow(c.x, c.y)), Bits(c.result)) << "pow(" << c.x << ", " << c.y << ")";
  // A negative base with a non-integer exponent has no real result.
  EXPECT_TRUE(std::isnan(Float_Pow(-2.0f, 0.5f)));
  EXPECT_TRUE(std::isnan(Float_Pow(kNaN, 1.0f)));

  for (float bad : {kInf, -kInf, kNaN}) {
    EXPECT_TRUE(std::isnan(Float_Sin(bad)));
    EXPECT_TRUE(std::isnan(Float_Cos(bad)));
    EXPECT_TRUE(std::isnan(Float_Tan(bad)));
  }
  // Odd functions keep the sign of -0.
  for (float (*odd)(float) : {Float_Sin, Float_Tan, Float_Atan}) EXPECT_EQ(Bits(odd(-0.0f)), Bits(-0.0f));
  // pi/2 rounded to float.
  EXPECT_EQ(Float_Atan(kInf), static_cast<float>(1.5707963267948966));
  EXPECT_EQ(Float_Acos(1.0f), 0.0f);
  EXPECT_EQ(Float_Acos(-1.0f), static_cast<float>(3.141592653589793));
  EXPECT_TRUE(std::isnan(Float_Acos(1.5f)));
}

// Fractions truncate toward zero. 2147483520 is the largest float below 2^31; from 2^31 up the
// result saturates to INT_MAX. Infinities saturate by sign, and NaN saturates by its sign bit.
TEST(FloatFunctions, ConvertToIntByTruncatingAndSaturating) {
  struct Case {
    float f;
    int i;
  };
  const Case cases[] = {{2.9f, 2},           {-2.9f, -2},        {0.0f, 0},          {2147483520.0f, 2147483520},
                        {2147483648.0f, INT_MAX}, {-2147483648.0f, INT_MIN}, {1e20f, INT_MAX}, {-1e20f, INT_MIN},
                        {kInf, INT_MAX},     {-kInf, INT_MIN},   {kNaN, INT_MAX},    {-kNaN, INT_MIN}};
  for (const Case& c : cases) EXPECT_EQ(Float_ToInt(c.f), c.i) << c.f;
}

TEST(MathFunctions, WrapTheAngleBeforeSineAndCosine) {
  // Equal bits for 7pi and pi show that the angle is wrapped before it is evaluated.
  EXPECT_EQ(Math_Cos(7.0f * kPi), Math_Cos(kPi));
  EXPECT_FLOAT_EQ(Math_Cos(kPi), -1.0f);
  Sample sample(3);
  for (int n = 0; n < 1000; ++n) {
    const float x = sample.Uniform(-40, 40);
    EXPECT_NEAR(Math_Sin(x), std::sin(static_cast<double>(x)), 1e-5) << x;
    EXPECT_NEAR(Math_Cos(x), std::cos(static_cast<double>(x)), 1e-5) << x;
  }
  EXPECT_EQ(Math_Sqrt(6.25f), 2.5f);
  EXPECT_EQ(Math_RecipSqrt(0.25f), 2.0f);
  // Zero yields infinity here, not the FLT_MAX of the vector unit's form.
  EXPECT_EQ(Math_RecipSqrt(0.0f), kInf);
}

TEST(MathFunctions, QuantiseAngleSnapsToOneOf1024StepsAndWraps) {
  // 2pi / 1024.
  constexpr float kStep = 0.0061359233f;
  struct Case {
    float in, out;
  };
  // Results lie in [-pi, pi) and snap downward: 0.001 goes to 0, -0.001 goes one step below 0, and
  // pi/2 is 768 steps above -pi. 1e30 lands on the last step and -1e30 on -pi.
  const Case cases[] = {
      {0.0f, 0.0f},  {kPi, -kPi},  {-kPi, -kPi},  {0.001f, 0.0f},  {-0.001f, 511 * kStep - kPi},
      {kPi / 2, 768 * kStep - kPi},  {3 * kPi, -kPi},  {1e30f, 1023 * kStep - kPi},  {-1e30f, -kPi},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Math_QuantiseAngle(c.in), c.out) << c.in;
  Sample sample(4);
  for (int n = 0; n < 1000; ++n) {
    const float a = sample.Uniform(-20, 20);
    const float q = Math_QuantiseAngle(a);
    EXPECT_GE(q, -kPi);
    EXPECT_LT(q, kPi);
    // a - q must be a whole number of turns, give or take 1.5 steps.
    const float turns = (a - q) / (2 * kPi);
    EXPECT_NEAR(turns, std::round(turns), 1.5f * kStep / (2 * kPi)) << a;
    // The table's cosine and sine are those of the snapped angle, bit for bit.
    float c = 0.0f, s = 0.0f;
    Math_QuantisedCosSin(a, c, s);
    EXPECT_EQ(c, Float_Cos(q)) << a;
    EXPECT_EQ(s, Float_Sin(q)) << a;
  }
  // The edge cases must match the snapped angle too, huge inputs included.
  for (const Case& c : cases) {
    float cosine = 0.0f, sine = 0.0f;
    Math_QuantisedCosSin(c.in, cosine, sine);
    EXPECT_EQ(cosine, Float_Cos(Math_QuantiseAngle(c.in))) << c.in;
    EXPECT_EQ(sine, Float_Sin(Math_QuantiseAngle(c.in))) << c.in;
  }
}

}  // namespace
