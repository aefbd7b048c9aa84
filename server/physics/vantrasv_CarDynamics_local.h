// Small vector helpers shared by the car's implementation files (not part of its
// interface). Per-wheel values lie four to a quadword, lane i for wheel i.
#pragma once

#include <cstddef>

#include "core/maths/Matrix33R.h"
#include "core/maths/Vector.h"

namespace car {

// Lane i (0-3) of v, by address: the four floats lie in order in the quadword.
static_assert(offsetof(Vec4, y) == 4 && offsetof(Vec4, z) == 8 && offsetof(Vec4, w) == 12);
inline float& Lane(Vec4& v, int i) { return reinterpret_cast<float*>(&v)[i]; }
inline float Lane(const Vec4& v, int i) { return reinterpret_cast<const float*>(&v)[i]; }
// std::fmax and std::fmin as the C library gives them (a NaN gives way to the other
// value; of two equal values, signed zeros too, the first), inline: the car's step calls
// them a few thousand times, and the library's are calls.
inline float FMax(float a, float b) {
  if (a != a) return b;
  if (b != b) return a;
  return b > a ? b : a;
}
inline float FMin(float a, float b) {
  if (a != a) return b;
  if (b != b) return a;
  return b < a ? b : a;
}
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Dot(const Vec4& a, const Vec4& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
inline float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }
inline float Length(const Vec4& v) { return Float_Sqrt(Dot(v, v)); }
// Row r of a rotation: the body's axis r in world coordinates (w = 0).
inline Vec4 Row(const Matrix33R& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2], 0.0f}; }
inline Vec4 Scaled(const Vec4& v, float s) { return {v.x * s, v.y * s, v.z * s, 0.0f}; }
inline Vec4 Sum(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0.0f}; }
inline Vec4 Difference(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
inline Vec4 Cross(const Vec4& a, const Vec4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

}  // namespace car
