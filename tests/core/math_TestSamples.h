// Fixed, seeded samples and comparisons for the maths tests. The samples come from
// integer arithmetic only, so every machine tests the same values.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/maths/Matrix33.h"
#include "core/maths/Matrix44.h"
#include "core/maths/Quaternion.h"
#include "core/maths/Vector.h"

namespace mathtest {

// A small generator of its own (64-bit LCG, high bits), independent of the game's.
class Sample {
 public:
  explicit Sample(std::uint64_t seed) : state_(seed * 2862933555777941757ull + 3037000493ull) {}
  std::uint32_t Bits() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state_ >> 32);
  }
  // Uniform in [lo, hi), from 24 random bits.
  float Uniform(float lo, float hi) {
    const float u = static_cast<float>(Bits() >> 8) * (1.0f / 16777216.0f);
    return lo + (hi - lo) * u;
  }
  Vec3 UnitVector() {
    for (;;) {
      Vec3 v{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
      const float l2 = (v.x * v.x + v.y * v.y) + v.z * v.z;
      if (l2 > 0.01f && l2 <= 1.0f) return Vec3::Normalise(v);
    }
  }
  Quaternion UnitQuaternion() {
    const Vec3 axis = UnitVector();
    Quaternion q;
    const float angle = Uniform(-3.1f, 3.1f);
    Quaternion::FromAxisAngle(q, angle, axis);
    return q;
  }

 private:
  std::uint64_t state_;
};

// Distance in units in the last place between two finite floats of either sign.
inline std::int64_t UlpDistance(float a, float b) {
  auto ordered = [](float f) {
    std::int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i < 0 ? static_cast<std::int64_t>(INT32_MIN) - i : static_cast<std::int64_t>(i);
  };
  const std::int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

inline std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

inline void ExpectNear(const Vec3& a, const Vec3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

inline void ExpectNear(const Vec4& a, const Vec4& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
  EXPECT_NEAR(a.w, b.w, tolerance);
}

inline void ExpectNear(const Matrix33& a, const Matrix33& b, float tolerance) {
  for (int e = 0; e < 9; ++e) EXPECT_NEAR(a.m[e], b.m[e], tolerance) << "element " << e;
}

inline void ExpectNear(const Matrix44& a, const Matrix44& b, float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " column " << c;
}

// q and -q are the same rotation.
inline void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tolerance) {
  const float dot = ((a.w * b.w + a.x * b.x) + a.y * b.y) + a.z * b.z;
  const float s = dot < 0.0f ? -1.0f : 1.0f;
  EXPECT_NEAR(a.w, s * b.w, tolerance);
  EXPECT_NEAR(a.x, s * b.x, tolerance);
  EXPECT_NEAR(a.y, s * b.y, tolerance);
  EXPECT_NEAR(a.z, s * b.z, tolerance);
}

}  // namespace mathtest
