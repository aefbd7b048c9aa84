// The VU1 programs' shared code: vector arithmetic as the unit does it, the program
// kinds, batch bounds, and the routines behind every entry of the image.
//
// Arithmetic follows a fixed order (x·row0 + y·row1 + z·row2 + row3, left to right) and
// is never fused, so pictures repeat bit for bit. Conversions to integers saturate like
// the unit's FTOI instructions, and a division by zero gives the largest float of the
// quotient's sign like its DIV instruction, where C++ would give infinity.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/vu/Vu.h"

namespace vu1 {

using host::vu::Quad;
using host::vu::VuUnit;

// ---- Vector arithmetic ------------------------------------------------------------

struct Vec4 {
  float x, y, z, w;
};

inline Vec4 ToVec(const Quad& q) { return {q.F(0), q.F(1), q.F(2), q.F(3)}; }
inline Quad ToQuad(Vec4 v) {
  Quad q{};
  q.SetF(0, v.x);
  q.SetF(1, v.y);
  q.SetF(2, v.z);
  q.SetF(3, v.w);
  return q;
}
inline Vec4 operator+(Vec4 a, Vec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Vec4 operator-(Vec4 a, Vec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Vec4 operator*(Vec4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline Vec4 operator*(Vec4 a, Vec4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }

// The helpers below are inline: they run for every vertex.

// p × M with M's rows in rows[0..3]: x·row0 + y·row1 + z·row2 + w·row3.
inline Vec4 Transform(const Quad* rows, Vec4 p) {
  const Vec4 r0 = ToVec(rows[0]), r1 = ToVec(rows[1]), r2 = ToVec(rows[2]), r3 = ToVec(rows[3]);
  return ((r0 * p.x + r1 * p.y) + r2 * p.z) + r3 * p.w;
}
// The same for a point whose w is 1: x·row0 + y·row1 + z·row2 + row3. With SSE2 the
// four lanes go at once, each through the same operations in the same order.
inline Vec4 TransformPoint(const Quad* rows, Vec4 p) {
#if defined(__SSE2__)
  const auto row = [rows](int i) { return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(rows + i))); };
  const __m128 s = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(row(0), _mm_set1_ps(p.x)), _mm_mul_ps(row(1), _mm_set1_ps(p.y))),
                                         _mm_mul_ps(row(2), _mm_set1_ps(p.z))),
                              row(3));
  alignas(16) float f[4];
  _mm_store_ps(f, s);
  return {f[0], f[1], f[2], f[3]};
#else
  const Vec4 r0 = ToVec(rows[0]), r1 = ToVec(rows[1]), r2 = ToVec(rows[2]), r3 = ToVec(rows[3]);
  return ((r0 * p.x + r1 * p.y) + r2 * p.z) + r3;
#endif
}
// 1 / w; the largest float of w's sign when w is zero.
inline float Reciprocal(float w) {
  if (w == 0.0f) return std::signbit(w) ? -FLT_MAX : FLT_MAX;
  return 1.0f / w;
}
// x to an integer towards zero, saturating (NaN by its sign); inline, as it runs for
// every component of every vertex.
inline std::int32_t SaturatingInt(float x) {
  if (std::isnan(x)) return std::signbit(x) ? INT32_MIN : INT32_MAX;
  if (x >= 2147483648.0f) return INT32_MAX;
  if (x < -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(x);
}
// SaturatingInt of each component. With SSE2: the truncating conversion gives
// 0x80000000 for NaN and out-of-range lanes, which is right for those below the range
// and for NaN with its sign set; the others (at or above 2^31, NaN without its sign)
// take INT32_MAX.
#if defined(__SSE2__)
inline Quad SaturatingInts(__m128 x) {
  Quad q{};
  const __m128i bits = _mm_castps_si128(x);
  const __m128i high = _mm_or_si128(_mm_castps_si128(_mm_cmpge_ps(x, _mm_set1_ps(2147483648.0f))),
                                    _mm_andnot_si128(_mm_srai_epi32(bits, 31), _mm_castps_si128(_mm_cmpunord_ps(x, x))));
  const __m128i i = _mm_cvttps_epi32(x);
  const __m128i out = _mm_or_si128(_mm_andnot_si128(high, i), _mm_and_si128(high, _mm_set1_epi32(INT32_MAX)));
  _mm_store_si128(reinterpret_cast<__m128i*>(q.w), out);
  return q;
}
#endif
inline Quad SaturatingInts(Vec4 v) {
  Quad q{};
#if defined(__SSE2__)
  q = SaturatingInts(_mm_set_ps(v.w, v.z, v.y, v.x));
#else
  q.w[0] = static_cast<std::uint32_t>(SaturatingInt(v.x));
  q.w[1] = static_cast<std::uint32_t>(SaturatingInt(v.y));
  q.w[2] = static_cast<std::uint32_t>(SaturatingInt(v.z));
  q.w[3] = static_cast<std::uint32_t>(SaturatingInt(v.w));
#endif
  return q;
}
// Every component to an integer, with 4 fractional bits (FTOI4) or none (FTOI0).
inline Quad ToFixed4(Vec4 v) { return SaturatingInts(v * 16.0f); }
inline Quad ToInt0(Vec4 v) { return SaturatingInts(v); }
// Four integers to floats (ITOF0).
inline Vec4 ToFloat0(const Quad& q) {
  return {static_cast<float>(q.I(0)), static_cast<float>(q.I(1)), static_cast<float>(q.I(2)),
          static_cast<float>(q.I(3))};
}

// The clip test of a clip-space position against its own w, as the unit's CLIP
// instruction makes it (compared with |w|): one flag per plane.
enum : std::uint32_t { kClipPlusX = 1, kClipMinusX = 2, kClipPlusY = 4, kClipMinusY = 8, kClipPlusZ = 16, kClipMinusZ = 32 };
inline std::uint32_t ClipFlags(Vec4 c) {
  const float w = std::fabs(c.w);
  std::uint32_t f = 0;
  if (c.x > w) f |= kClipPlusX;
  if (c.x < -w) f |= kClipMinusX;
  if (c.y > w) f |= kClipPlusY;
  if (c.y < -w) f |= kClipMinusY;
  if (c.z > w) f |= kClipPlusZ;
  if (c.z < -w) f |= kClipMinusZ;
  return f;
}

// The drawing-kick-off bit in the w word of an XYZ2 quadword.
inline constexpr std::uint32_t kNoKick = 0x8000;

// ---- Programs -----------------------------------------------------------------------

struct Kind {
  int kind;
  int variant;
  std::uint32_t main;      // main entry E
  std::uint32_t inQwords;  // input quadwords per vertex (per sprite)
  std::uint32_t outQwords; // output quadwords per vertex (per sprite)
};

// The programs with a batch loop (kinds 0 to 6), by index.
inline constexpr Kind kKinds[] = {
    {0, 0, 8, 3, 3},    {0, 1, 53, 3, 3},   {1, 0, 1097, 4, 3}, {1, 1, 1238, 4, 3},
    {2, 0, 735, 4, 3},  {2, 1, 955, 4, 3},  {3, 0, 669, 4, 3},  {3, 1, 805, 4, 3},
    {4, 0, 1385, 2, 5}, {5, 0, 1527, 2, 2}, {6, 0, 1474, 3, 3},
};
inline constexpr int kKindCount = sizeof kKinds / sizeof kKinds[0];
inline constexpr std::uint32_t kKind7Entry = 1912;

// Where a program stops after its main entry and after each batch: the next MSCNT goes
// on here, at the top of its batch loop.
constexpr std::uint32_t StopAddress(const Kind& k) { return k.main + 2; }

// The program whose main entry is address; null for any other address.
const Kind* FindMain(std::uint32_t address);

// One batch at TOP: its vertex count and where its input and output lie.
struct Batch {
  std::uint32_t top;  // the batch's GIF tag; vertices from top + 1
  std::uint32_t out;  // the output packet's tag: top + 100
  std::uint32_t n;    // NLOOP of the tag
};
// Reads the batch's tag and checks that input and output fit: each within the 100
// quadwords of its area and both inside data memory. Anything else is a device fault
// (the console would overwrite its own input, the next buffer or the constant block).
Batch OpenBatch(VuUnit& vu, const char* program, std::uint32_t inQwords, std::uint32_t outQwords);

// Kind 0's pass over a batch (kinds 1 to 3 run it after their first pass): ST·q,
// colour, XYZ2 per vertex, then the kick. Vertices whose bit is set in kickOff get the
// drawing-kick-off bit.
void TransformBatch(VuUnit& vu, const Batch& b, std::uint32_t inQwords, std::uint64_t kickOff);
// The same with the clip test of every closed triangle, clipped fans sent on their own;
// the triangles closed by the vertices in kickOff are not part of the model and are
// neither drawn nor clipped.
void ClipBatch(VuUnit& vu, const Batch& b, std::uint32_t inQwords, std::uint64_t kickOff);
// The first passes of kinds 1 to 3, written back into the batch.
void LightBatch(VuUnit& vu, const Batch& b);
void ReflectBatch(VuUnit& vu, const Batch& b, bool facingOnly);
// Kinds 4, 5 and 6.
void SpriteBatch(VuUnit& vu, const Batch& b);
void StripBatch(VuUnit& vu, const Batch& b, bool textured);

// The set-ups and the main entry of a program; each returns the stop address.
std::uint32_t WorldSetUp(VuUnit& vu, const Kind& k);
std::uint32_t ObjectSetUp(VuUnit& vu, const Kind& k);
std::uint32_t Main(VuUnit& vu, const Kind& k);
// One batch of the program at TOP; returns the stop address.
std::uint32_t RunBatch(VuUnit& vu, const Kind& k);
// The jump to the current program (the address at quadword 624): runs that entry and
// returns where it stops.
std::uint32_t JumpToCurrentProgram(VuUnit& vu, const char* from);

// The utility entries.
std::uint32_t PassThrough(VuUnit& vu);
std::uint32_t RegisterPatch(VuUnit& vu);
std::uint32_t Nothing(VuUnit& vu);
std::uint32_t FixedStrip(VuUnit& vu);
std::uint32_t ModelList(VuUnit& vu);

// The routine of each entry of a program, for the image's entry table.
template <int I>
std::uint32_t WorldSetUpEntry(VuUnit& vu) { return WorldSetUp(vu, kKinds[I]); }
template <int I>
std::uint32_t ObjectSetUpEntry(VuUnit& vu) { return ObjectSetUp(vu, kKinds[I]); }
template <int I>
std::uint32_t MainEntry(VuUnit& vu) { return Main(vu, kKinds[I]); }
template <int I>
std::uint32_t BatchEntry(VuUnit& vu) { return RunBatch(vu, kKinds[I]); }

}  // namespace vu1
