/*
 * Normalises 3- and 2-vectors, and sets and reads the small value types through one template per
 * component count shared by each element type. The two normalisers differ on the zero vector: a
 * Vec3 becomes (0, 0, 1), while a Vec2 stays (0, 0). The Short setters narrow each int to 16 bits,
 * and the Short getters widen it back to int.
 */
#include "core/maths/Vector.h"

Vec3& Vec3::Normalise(Vec3& v) {
  const float length = Float_Sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
  if (length == 0.0f) {
    // Only an exact zero takes this branch; a tiny nonzero vector still divides by its small
    // length.
    v = Vec3{0.0f, 0.0f, 1.0f};
  } else {
    v.x /= length;
    v.y /= length;
    v.z /= length;
  }
  return v;
}

float Vec2_Length(const Vec2& v) { return Float_Sqrt(v.x * v.x + v.y * v.y); }

void Vec2_Normalise(Vec2& v) {
  const float length = Vec2_Length(v);
  // Scaling by 0 instead of dividing leaves (0, 0) as it was.
  const float scale = length == 0.0f ? 0.0f : 1.0f / length;
  v.x *= scale;
  v.y *= scale;
}

void Float4_Set(Float4& v, float x, float y, float z, float w) { v = Float4{x, y, z, w}; }
void Float3_Set(Float3& v, float x, float y, float z) { v = Float3{x, y, z}; }
void Int4_Set(Int4& v, int x, int y, int z, int w) { v = Int4{x, y, z, w}; }
void Int3_Set(Int3& v, int x, int y, int z) { v = Int3{x, y, z}; }

void Short4_Set(Short4& v, int x, int y, int z, int w) {
  // Example: x = 40000 is stored as 40000 - 65536 = -25536, and Short4_Get then returns -25536.
  v = Short4{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(z),
             static_cast<std::int16_t>(w)};
}

void Short3_Set(Short3& v, int x, int y, int z) {
  v = Short3{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(z)};
}

namespace {
template <typename T>
auto Component4(const T& v, int i) {
  // With assertions compiled out, an index outside 0 to 3, negative ones included, falls to the
  // default case and reads w.
  assert(i >= 0 && i < 4);
  switch (i) {
    case 0: return v.x;
    case 1: return v.y;
    case 2: return v.z;
    default: return v.w;
  }
}

template <typename T>
auto Component3(const T& v, int i) {
  // With assertions compiled out, an index outside 0 to 2 falls to the default case and reads z.
  assert(i >= 0 && i < 3);
  switch (i) {
    case 0: return v.x;
    case 1: return v.y;
    default: return v.z;
  }
}
}  // namespace

float Float4_Get(const Float4& v, int i) { return Component4(v, i); }
float Float3_Get(const Float3& v, int i) { return Component3(v, i); }
int Int4_Get(const Int4& v, int i) { return Component4(v, i); }
int Int3_Get(const Int3& v, int i) { return Component3(v, i); }
int Short4_Get(const Short4& v, int i) { return Component4(v, i); }
int Short3_Get(const Short3& v, int i) { return Component3(v, i); }
