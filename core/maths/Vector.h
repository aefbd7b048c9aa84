// Vectors and small value types of the maths library.
//
// Two families of operations sit side by side. The plain ones work on packed floats
// (a Vec3 is exactly three floats, 12 bytes). The vector-unit ones work on 16-byte
// aligned Vec4 quadwords, as the console's vector unit did in macro mode (one
// quadword load per operand, one instruction per step, one quadword store); callers
// rely on what each of them does with the fourth lane, which is stated per operation.
// Here they are plain arithmetic in the same lane order, inline and without a frame.
//
// Results may alias inputs: every operation forms its lanes before storing them.
#pragma once

#include <cassert>
#include <cfloat>
#include <cstdint>

#include "core/maths/math_Float.h"

// One vector-unit quadword: four floats, 16-byte aligned.
struct alignas(16) Vec4 {
  float x, y, z, w;

  // All four lanes.
  static void SetSum(Vec4& out, const Vec4& a, const Vec4& b);
  static void SetDifference(Vec4& out, const Vec4& a, const Vec4& b);
  static void SetScaled(Vec4& out, const Vec4& v, float s);
  static void Scale(Vec4& v, float s);
  static float Dot(const Vec4& a, const Vec4& b);
};
static_assert(sizeof(Vec4) == 16);

struct Vec3 {
  float x, y, z;

  // Plain floating point on three packed floats.
  static void Add(Vec3& a, const Vec3& b);
  static void Subtract(Vec3& a, const Vec3& b);
  // Divides by the length; the zero vector becomes (0, 0, 1). Returns v.
  static Vec3& Normalise(Vec3& v);

  // Vector-unit forms on Vec4 storage; the fourth lane as stated.
  static void SetSum(Vec4& out, const Vec4& a, const Vec4& b);         // w = 1
  static void SetDifference(Vec4& out, const Vec4& a, const Vec4& b);  // w = a.w
  static void SetMidpoint(Vec4& out, const Vec4& a, const Vec4& b);    // w = a.w
  static void SetScaled(Vec4& out, const Vec4& v, float s);            // w = v.w
  static void Scale(Vec4& v, float s);                                  // w kept
  // out = a x b (right-handed), out.w = 0. Note the order: operand, result, operand.
  static void Cross(const Vec4& a, Vec4& out, const Vec4& b);
  static float Dot(const Vec4& a, const Vec4& b);
  static float Length(const Vec4& v);
  // xyz *= 1 / length with the vector unit's reciprocal square root (the zero vector
  // stays zero); w kept.
  static void NormaliseInPlace(Vec4& v);
  // As NormaliseInPlace, and w = 1 / length (the largest float for the zero vector).
  static void NormaliseRecip(Vec4& v);
};
static_assert(sizeof(Vec3) == 12);

// The 2-D vector.
struct Vec2 {
  float x, y;
};

float Vec2_Length(const Vec2& v);
// Multiplies by 1 / length, or by 0 when the length is zero, so (0, 0) stays (0, 0).
void Vec2_Normalise(Vec2& v);

// ---- Small value types --------------------------------------------------------------

struct Float4 {
  float x, y, z, w;
};
struct Float3 {
  float x, y, z;
};
struct Int4 {
  std::int32_t x, y, z, w;
};
struct Int3 {
  std::int32_t x, y, z;
};
struct Short4 {
  std::int16_t x, y, z, w;
};
struct Short3 {
  std::int16_t x, y, z;
};
static_assert(sizeof(Float4) == 16 && sizeof(Int4) == 16 && sizeof(Short4) == 8);

void Float4_Set(Float4& v, float x, float y, float z, float w);
void Float3_Set(Float3& v, float x, float y, float z);
inline void Float4_SetX(Float4& v, float f) { v.x = f; }
inline void Float4_SetY(Float4& v, float f) { v.y = f; }
inline void Float4_SetZ(Float4& v, float f) { v.z = f; }
inline void Float4_SetW(Float4& v, float f) { v.w = f; }
void Int4_Set(Int4& v, int x, int y, int z, int w);
void Int3_Set(Int3& v, int x, int y, int z);
// The 16-bit forms keep the low 16 bits of each value.
void Short4_Set(Short4& v, int x, int y, int z, int w);
void Short3_Set(Short3& v, int x, int y, int z);

// Component i: 0 = x, 1 = y, 2 = z, 3 = w. The 16-bit reads sign-extend.
float Float4_Get(const Float4& v, int i);
float Float3_Get(const Float3& v, int i);
int Int4_Get(const Int4& v, int i);
int Int3_Get(const Int3& v, int i);
int Short4_Get(const Short4& v, int i);
int Short3_Get(const Short3& v, int i);
inline int Int4_GetX(const Int4& v) { return v.x; }
inline int Int4_GetY(const Int4& v) { return v.y; }
inline int Int4_GetZ(const Int4& v) { return v.z; }
inline int Int4_GetW(const Int4& v) { return v.w; }

// ---- Constant vectors ---------------------------------------------------------------

// Points (w = 1): the unit axes, their pairwise sums, one axis mirrored, all ones, the
// origin; and the zero vector. World up is kFloat4UnitY.
inline constexpr Float4 kFloat4UnitX{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Float4 kFloat4UnitY{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Float4 kFloat4UnitZ{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Float4 kFloat4UnitXZ{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Float4 kFloat4UnitYZ{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Float4 kFloat4UnitXY{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Float4 kFloat4MirrorX{-1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Float4 kFloat4MirrorY{1.0f, -1.0f, 1.0f, 1.0f};
inline constexpr Float4 kFloat4MirrorZ{1.0f, 1.0f, -1.0f, 1.0f};
inline constexpr Float4 kFloat4One{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Float4 kFloat4Origin{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Float4 kFloat4Zero{0.0f, 0.0f, 0.0f, 0.0f};

// Beside the vector-unit operations: the unit axes as Vec3, the unit axes and the
// origin as points, and the half vector of the midpoint.
inline constexpr Vec3 kVec3UnitX{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kVec3UnitY{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kVec3UnitZ{0.0f, 0.0f, 1.0f};
inline constexpr Vec4 kVec4UnitX{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Vec4 kVec4UnitY{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Vec4 kVec4UnitZ{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Vec4 kVec4Origin{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Vec4 kVec4Half{0.5f, 0.5f, 0.5f, 1.0f};

// ---- Vector-unit operations, inline -------------------------------------------------

// The vector unit's reciprocal square root num / sqrt(x): for x = 0 it gives the
// largest finite float with the sign of num rather than an infinity.
inline float Vu_RecipSqrt(float num, float x) {
  if (x == 0.0f) return num < 0.0f ? -FLT_MAX : FLT_MAX;
  return num / Float_Sqrt(x);
}

inline void Vec4::SetSum(Vec4& out, const Vec4& a, const Vec4& b) {
  const Vec4 r{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
  out = r;
}

inline void Vec4::SetDifference(Vec4& out, const Vec4& a, const Vec4& b) {
  const Vec4 r{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
  out = r;
}

inline void Vec4::SetScaled(Vec4& out, const Vec4& v, float s) {
  const Vec4 r{v.x * s, v.y * s, v.z * s, v.w * s};
  out = r;
}

inline void Vec4::Scale(Vec4& v, float s) { SetScaled(v, v, s); }

inline float Vec4::Dot(const Vec4& a, const Vec4& b) {
  return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

inline void Vec3::SetSum(Vec4& out, const Vec4& a, const Vec4& b) {
  const Vec4 r{a.x + b.x, a.y + b.y, a.z + b.z, 1.0f};
  out = r;
}

inline void Vec3::SetDifference(Vec4& out, const Vec4& a, const Vec4& b) {
  const Vec4 r{a.x - b.x, a.y - b.y, a.z - b.z, a.w};
  out = r;
}

inline void Vec3::SetMidpoint(Vec4& out, const Vec4& a, const Vec4& b) {
  const Vec4 r{(a.x + b.x) * kVec4Half.x, (a.y + b.y) * kVec4Half.y, (a.z + b.z) * kVec4Half.z, a.w};
  out = r;
}

inline void Vec3::SetScaled(Vec4& out, const Vec4& v, float s) {
  const Vec4 r{v.x * s, v.y * s, v.z * s, v.w};
  out = r;
}

inline void Vec3::Scale(Vec4& v, float s) { SetScaled(v, v, s); }

inline void Vec3::Cross(const Vec4& a, Vec4& out, const Vec4& b) {
  const Vec4 r{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
  out = r;
}

inline float Vec3::Dot(const Vec4& a, const Vec4& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

inline float Vec3::Length(const Vec4& v) { return Float_Sqrt(Dot(v, v)); }

inline void Vec3::NormaliseInPlace(Vec4& v) {
  const float r = Vu_RecipSqrt(1.0f, Dot(v, v));
  v.x *= r;
  v.y *= r;
  v.z *= r;
}

inline void Vec3::NormaliseRecip(Vec4& v) {
  const float r = Vu_RecipSqrt(1.0f, Dot(v, v));
  v.x *= r;
  v.y *= r;
  v.z *= r;
  v.w = r;
}

// ---- Plain operations, inline ---------------------------------------------------------

inline void Vec3::Add(Vec3& a, const Vec3& b) {
  a.x += b.x;
  a.y += b.y;
  a.z += b.z;
}

inline void Vec3::Subtract(Vec3& a, const Vec3& b) {
  a.x -= b.x;
  a.y -= b.y;
  a.z -= b.z;
}

// The plain right-handed cross product a x b, for the modules that work on Vec3.
inline Vec3 Vec3_CrossPlain(const Vec3& a, const Vec3& b) {
  return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
