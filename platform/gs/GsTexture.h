// Texture sampling of the graphics synthesiser model: texel formats, CLUT lookup,
// wrap modes, nearest/bilinear/mipmapped filtering and the level of detail.
#pragma once

#include "platform/gs/GsState.h"

#include <cstdint>
#include <cstring>

namespace host::gs::detail {

// Everything a primitive's texture lookups need, decoded once per primitive from
// TEX0, TEX1, CLAMP, MIPTBP1/2 and TEXA of its context.
struct TextureUnit {
  // SampleTexture for this unit's storage mode, chosen once by MakeTextureUnit.
  using Sampler = std::uint32_t (*)(const TextureUnit& t, std::int32_t u, std::int32_t v, int lod);
  Sampler sample = nullptr;
  const std::uint8_t* mem = nullptr;
  const std::uint16_t* clut = nullptr;
  std::uint32_t psm = 0;
  int tw = 0, th = 0;  // log2 of the level-0 size (at most 10)
  bool tcc = false;
  int tfx = 0;
  std::uint32_t tbp[7] = {}, tbw[7] = {};
  int mxl = 0;
  int wms = 0, wmt = 0;
  int minu = 0, maxu = 0, minv = 0, maxv = 0;
  bool lodFromQ = false;  // LCM 0 with STQ coordinates: LOD from Q per pixel
  int l = 0;
  int k = 0;  // K in 1/16
  int mmag = 0, mmin = 0;
  std::uint32_t ta0 = 0, ta1 = 0;
  bool aem = false;
  std::uint32_t cpsm = 0;  // 0 = 32-bit entries, else 16-bit (PSMCT16 or PSMCT16S)
  std::uint32_t csa = 0;
};

TextureUnit MakeTextureUnit(const State& s, int ctxt, bool fst);

// The texels of a level as the sampler reads them at wrapped coordinates: RGBA8, row
// by row, max(1, 2^TW >> level) wide and max(1, 2^TH >> level) high.
void DecodeLevel(const TextureUnit& t, int level, std::uint32_t* out);

// For an indexed format, the CLUT index of each texel DecodeLevel gives (the texel is
// the CLUT colour of that index), in the same order.
void DecodeLevelIndices(const TextureUnit& t, int level, std::uint8_t* out);

// Level of detail in 1/16 for a pixel whose interpolated Q is q.
inline int LevelOfDetail(const TextureUnit& t, float q) {
  if (!t.lodFromQ) return t.k;
  // log2|Q| in 1/16 from the float's exponent and a table of log2 over the top six
  // bits of its mantissa, so the level choice is exact integer arithmetic.
  static constexpr std::uint8_t kLog2Mantissa[64] = {
      0,  1,  1,  1,  2,  2,  2,  3,  3,  3,  4,  4,  4,  4,  5,  5,  5,  6,  6,  6,  6,  7,
      7,  7,  7,  8,  8,  8,  9,  9,  9,  9,  9,  10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12,
      12, 12, 13, 13, 13, 13, 13, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15, 16, 16, 16};
  std::uint32_t bits;
  std::memcpy(&bits, &q, 4);
  const int exponent = static_cast<int>((bits >> 23) & 0xff) - 127;
  const int log2q = exponent * 16 + kLog2Mantissa[(bits >> 17) & 63];
  return (-log2q) * (1 << t.l) + t.k;
}

// The filtered texel (RGBA8, R in the low byte) at (u, v), in 1/16 texel of level 0,
// for level of detail lod (1/16).
inline std::uint32_t SampleTexture(const TextureUnit& t, std::int32_t u, std::int32_t v, int lod) {
  return t.sample(t, u, v, lod);
}

}  // namespace host::gs::detail
