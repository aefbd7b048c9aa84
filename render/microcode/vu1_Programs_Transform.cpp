// The VU1 programs' vertex passes: kind 0's transform (which kinds 1 to 3 finish with),
// the first passes of the lit and reflection kinds, and the strips of kinds 5 and 6.
#include <algorithm>

#include "render/microcode/vu1_ConstantBlock.h"
#include "render/microcode/vu1_Programs_local.h"

namespace vu1 {

using CB = vu1_ConstantBlock;

namespace {

// The screen position of a point through the combined screen matrix, with its 1 / w.
struct Screen {
  Quad xyz;  // FTOI4(s · q)
  float q;
};

Screen ToScreen(VuUnit& vu, Vec4 position) {
  const Vec4 s = TransformPoint(&vu.Regs().vf[1], position);
  const float q = Reciprocal(s.w);
  return {ToFixed4(s * q), q};
}

// ST output: the input's (s, t, 1) times q; w as read.
Quad PerspectiveSt(const Quad& texture, float q) {
  const Vec4 t = ToVec(texture);
  return ToQuad({t.x * q, t.y * q, t.z * q, t.w});
}

}  // namespace

void TransformBatch(VuUnit& vu, const Batch& b, std::uint32_t inQwords, std::uint64_t kickOff) {
  vu.Data(b.out) = vu.Data(b.top);
  for (std::uint32_t i = 0; i < b.n; ++i) {
    const std::uint32_t in = b.top + 1 + i * inQwords;
    const std::uint32_t out = b.out + 1 + i * 3;
    const Screen s = ToScreen(vu, ToVec(vu.Data(in)));
    vu.Data(out) = PerspectiveSt(vu.Data(in + 2), s.q);
    vu.Data(out + 1) = vu.Data(in + 1);
    vu.Data(out + 2) = s.xyz;
    if (kickOff >> i & 1) vu.Data(out + 2).w[3] |= kNoKick;
  }
  vu.XgKick(b.out);
}

void LightBatch(VuUnit& vu, const Batch& b) {
  const host::vu::Registers& r = vu.Regs();
#if defined(__SSE2__)
  // The four lanes at once, each through the operations below in the same order. As
  // std::max(x, 0) and std::min(x, 1) do, max(0, x) and min(1, x) give x when x is NaN.
  const auto load = [](const Quad& q) { return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(&q))); };
  const auto lane = [](__m128 v, int i) {
    switch (i) {
      case 0: return _mm_shuffle_ps(v, v, 0x00);
      case 1: return _mm_shuffle_ps(v, v, 0x55);
      case 2: return _mm_shuffle_ps(v, v, 0xaa);
      default: return _mm_shuffle_ps(v, v, 0xff);
    }
  };
  const __m128 row5 = load(r.vf[5]), row6 = load(r.vf[6]), row7 = load(r.vf[7]);
  const __m128 ambientV = load(r.vf[8]);
  const __m128 l0 = load(vu.Data(CB::kLightColours)), l1 = load(vu.Data(CB::kLightColours + 1)),
               l2 = load(vu.Data(CB::kLightColours + 2)), l3 = load(vu.Data(CB::kLightColours + 3));
  const __m128 materialV =
      _mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(&vu.Data(CB::kMaterial))));
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  for (std::uint32_t i = 0; i < b.n; ++i) {
    const std::uint32_t in = b.top + 1 + i * 4;
    const __m128 n = load(vu.Data(in + 3));
    __m128 intensity = _mm_add_ps(_mm_add_ps(_mm_mul_ps(row5, lane(n, 0)), _mm_mul_ps(row6, lane(n, 1))),
                                  _mm_mul_ps(row7, lane(n, 2)));
    intensity = _mm_max_ps(zero, intensity);
    __m128 colour = _mm_add_ps(ambientV, _mm_mul_ps(l0, lane(intensity, 0)));
    colour = _mm_add_ps(colour, _mm_mul_ps(l1, lane(intensity, 1)));
    colour = _mm_add_ps(colour, _mm_mul_ps(l2, lane(intensity, 2)));
    colour = _mm_add_ps(colour, _mm_mul_ps(l3, lane(intensity, 3)));
    colour = _mm_min_ps(one, colour);
    const Quad lit = SaturatingInts(_mm_mul_ps(colour, materialV));
    Quad& out = vu.Data(in + 1);
    out.w[0] = lit.w[0];
    out.w[1] = lit.w[1];
    out.w[2] = lit.w[2];
  }
#else
  const Vec4 ambient = ToVec(r.vf[8]);
  const Vec4 c0 = ToVec(vu.Data(CB::kLightColours)), c1 = ToVec(vu.Data(CB::kLightColours + 1)),
             c2 = ToVec(vu.Data(CB::kLightColours + 2)), c3 = ToVec(vu.Data(CB::kLightColours + 3));
  const Vec4 material = ToFloat0(vu.Data(CB::kMaterial));
  for (std::uint32_t i = 0; i < b.n; ++i) {
    const std::uint32_t in = b.top + 1 + i * 4;
    const Vec4 n = ToVec(vu.Data(in + 3));
    Vec4 intensity = (ToVec(r.vf[5]) * n.x + ToVec(r.vf[6]) * n.y) + ToVec(r.vf[7]) * n.z;
    intensity = {std::max(intensity.x, 0.0f), std::max(intensity.y, 0.0f), std::max(intensity.z, 0.0f),
                 std::max(intensity.w, 0.0f)};
    Vec4 colour = (((ambient + c0 * intensity.x) + c1 * intensity.y) + c2 * intensity.z) + c3 * intensity.w;
    // Clamped before the material, so a bright light cannot push past the material colour.
    colour = {std::min(colour.x, 1.0f), std::min(colour.y, 1.0f), std::min(colour.z, 1.0f),
              std::min(colour.w, 1.0f)};
    const Quad lit = ToInt0(colour * material);
    Quad& out = vu.Data(in + 1);
    out.w[0] = lit.w[0];
    out.w[1] = lit.w[1];
    out.w[2] = lit.w[2];
  }
#endif
}

void ReflectBatch(VuUnit& vu, const Batch& b, bool facingOnly) {
  const host::vu::Registers& r = vu.Regs();
  const Vec4 p = ToVec(r.vf[8]);  // offset a, b and scale c
  for (std::uint32_t i = 0; i < b.n; ++i) {
    const std::uint32_t in = b.top + 1 + i * 4;
    const Vec4 n = ToVec(vu.Data(in + 3));
    const Vec4 rotated = (ToVec(r.vf[5]) * n.x + ToVec(r.vf[6]) * n.y) + ToVec(r.vf[7]) * n.z;
    Quad& texture = vu.Data(in + 2);
    texture.SetF(0, ((rotated.x + 1.0f) + p.x) * p.z);
    texture.SetF(1, ((rotated.y + 1.0f) + p.y) * p.z);
    texture.SetF(2, 1.0f);
    if (facingOnly && !(rotated.z < 0.0f)) vu.Data(in + 1) = Quad{};
  }
}

void StripBatch(VuUnit& vu, const Batch& b, bool textured) {
  const std::uint32_t inQwords = textured ? 3 : 2;
  const std::uint32_t outQwords = textured ? 3 : 2;
  const std::uint32_t colourSlot = textured ? 1 : 0;
  vu.Data(b.out) = vu.Data(b.top);
  std::uint32_t recent = 0;  // clip flags of the last three vertices, 6 bits each
  for (std::uint32_t i = 0; i < b.n; ++i) {
    const std::uint32_t in = b.top + 1 + i * inQwords;
    const std::uint32_t out = b.out + 1 + i * outQwords;
    const Vec4 position = ToVec(vu.Data(in));
    const Screen s = ToScreen(vu, position);
    if (textured) vu.Data(out) = PerspectiveSt(vu.Data(in + 2), s.q);
    // The colour read with a vertex goes to the next vertex's slot; the first vertex
    // keeps its own.
    if (i == 0) vu.Data(out + colourSlot) = vu.Data(in + 1);
    if (i + 1 < b.n) vu.Data(out + outQwords + colourSlot) = vu.Data(in + 1);
    Quad xyz = s.xyz;
    recent = (recent << 6 | ClipFlags(TransformPoint(&vu.Regs().vf[13], position))) & 0x3ffff;
    if (recent != 0) xyz.w[3] = kNoKick;
    vu.Data(out + colourSlot + 1) = xyz;
  }
  vu.XgKick(b.out);
}

}  // namespace vu1
