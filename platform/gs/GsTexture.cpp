#include "platform/gs/GsTexture.h"

#include "platform/gs/GsBands.h"
#include "platform/gs/GsPages.h"
#include "platform/gs/GsSwizzle.h"

#include <algorithm>
#include <cstring>

namespace host::gs::detail {
namespace {

bool IsIndexed(std::uint32_t psm) {
  return psm == kPsmT8 || psm == kPsmT4 || psm == kPsmT8h || psm == kPsmT4hl || psm == kPsmT4hh;
}
bool Is4Bit(std::uint32_t psm) { return psm == kPsmT4 || psm == kPsmT4hl || psm == kPsmT4hh; }

// 16-bit colour to RGBA8: channels << 3; alpha from TEXA (bit 15 set: TA1, else TA0,
// or 0 with AEM when the colour is black).
std::uint32_t Expand16(std::uint32_t c, const TextureUnit& t) {
  std::uint32_t rgb = (c & 0x1f) << 3 | ((c >> 5) & 0x1f) << 11 | ((c >> 10) & 0x1f) << 19;
  std::uint32_t a = (c & 0x8000) ? t.ta1 : ((t.aem && (c & 0x7fff) == 0) ? 0 : t.ta0);
  return rgb | a << 24;
}

std::uint32_t Expand24(std::uint32_t c, const TextureUnit& t) {
  c &= 0xffffff;
  std::uint32_t a = (t.aem && c == 0) ? 0 : t.ta0;
  return c | a << 24;
}

[[gnu::always_inline]] inline std::uint32_t ClutEntry(const TextureUnit& t, std::uint32_t index, bool fourBit) {
  if (t.cpsm == 0) {
    std::uint32_t slot = fourBit ? ((t.csa & 15) * 16 + index) & 255 : (index + (t.csa & 15) * 16) & 255;
    return t.clut[slot] | static_cast<std::uint32_t>(t.clut[slot + 256]) << 16;
  }
  std::uint32_t slot = (t.csa * 16 + index) & 511;
  return Expand16(t.clut[slot], t);
}

// The texel at column u of a row of a level, coordinates already wrapped, as RGBA8.
// The storage mode is a template argument, so each sampler decodes only its own format.
template <std::uint32_t kPsm>
[[gnu::always_inline]] inline std::uint32_t FetchTexel(const TextureUnit& t, const TexelRow& row, int u) {
  const std::uint32_t raw = LoadStored(t.mem, kPsm, TexelAddress(row, static_cast<std::uint32_t>(u) & 2047));
  switch (kPsm) {
    case kPsmCt32:
    case kPsmZ32: return raw;
    case kPsmCt24:
    case kPsmZ24: return Expand24(raw, t);
    case kPsmCt16: case kPsmCt16s: case kPsmZ16: case kPsmZ16s: return Expand16(raw, t);
    case kPsmT8:
    case kPsmT8h: return ClutEntry(t, raw, false);
    case kPsmT4: case kPsmT4hl: case kPsmT4hh: return ClutEntry(t, raw, true);
    default: return raw;
  }
}

template <std::uint32_t kPsm>
[[gnu::always_inline]] inline TexelRow Row(const TextureUnit& t, int level, int v) {
  return RowOfTexels(kPsm, t.tbp[level], t.tbw[level], static_cast<std::uint32_t>(v) & 2047);
}

[[gnu::always_inline]] inline int Wrap(int mode, int c, int size, int lo, int hi) {
  switch (mode) {
    case 0: return c & (size - 1);
    case 1: return std::clamp(c, 0, size - 1);
    case 2: return c < lo ? lo : (c > hi ? hi : c);  // region clamp (may exceed the texture)
    default: return (c & lo) | hi;                   // region repeat: MINU masks, MAXU is ORed in
  }
}

struct LevelGeometry {
  int w, h, minu, maxu, minv, maxv;
};

LevelGeometry Geometry(const TextureUnit& t, int level) {
  return {std::max(1, (1 << t.tw) >> level), std::max(1, (1 << t.th) >> level), t.minu >> level,
          t.maxu >> level,
          t.minv >> level,
          t.maxv >> level};
}

// The four channels of an RGBA8 colour in four 16-bit lanes, so that the filters
// weigh all channels with one multiplication; no lane exceeds 16 bits in them.
constexpr std::uint64_t Spread(std::uint32_t c) {
  const std::uint64_t v = c;
  return (v & 0xff) | (v & 0xff00) << 8 | (v & 0xff0000) << 16 | (v & 0xff000000) << 24;
}
constexpr std::uint32_t Gather(std::uint64_t lanes) {  // the low byte of each lane
  return static_cast<std::uint32_t>((lanes & 0xff) | (lanes >> 8 & 0xff00) | (lanes >> 16 & 0xff0000) |
                                    (lanes >> 24 & 0xff000000));
}
constexpr std::uint64_t kLaneBytes = 0x00ff00ff00ff00ff;

std::uint32_t Lerp4(std::uint32_t c0, std::uint32_t c1, int f) {  // f in 1/16
  const std::uint64_t sum = Spread(c0) * static_cast<std::uint64_t>(16 - f) + Spread(c1) * static_cast<std::uint64_t>(f);
  return Gather(sum >> 4 & kLaneBytes);
}

template <std::uint32_t kPsm>
std::uint32_t SampleLevel(const TextureUnit& t, int level, std::int32_t u, std::int32_t v, bool bilinear) {
  const LevelGeometry g = Geometry(t, level);
  u >>= level;
  v >>= level;
  if (!bilinear) {
    return FetchTexel<kPsm>(t, Row<kPsm>(t, level, Wrap(t.wmt, v >> 4, g.h, g.minv, g.maxv)), Wrap(t.wms, u >> 4, g.w, g.minu, g.maxu));
  }
  // Bilinear: the four texels around (u - 1/2, v - 1/2), weights in 1/16.
  const std::int32_t us = u - 8, vs = v - 8;
  const int fu = us & 15, fv = vs & 15;
  const int u0 = Wrap(t.wms, us >> 4, g.w, g.minu, g.maxu), u1 = Wrap(t.wms, (us >> 4) + 1, g.w, g.minu, g.maxu);
  const int v0 = Wrap(t.wmt, vs >> 4, g.h, g.minv, g.maxv), v1 = Wrap(t.wmt, (vs >> 4) + 1, g.h, g.minv, g.maxv);
  const TexelRow r0 = Row<kPsm>(t, level, v0), r1 = Row<kPsm>(t, level, v1);
  const std::uint32_t c00 = FetchTexel<kPsm>(t, r0, u0), c10 = FetchTexel<kPsm>(t, r0, u1);
  const std::uint32_t c01 = FetchTexel<kPsm>(t, r1, u0), c11 = FetchTexel<kPsm>(t, r1, u1);
  const auto wu0 = static_cast<std::uint64_t>(16 - fu), wu1 = static_cast<std::uint64_t>(fu);
  const std::uint64_t top = Spread(c00) * wu0 + Spread(c10) * wu1, bottom = Spread(c01) * wu0 + Spread(c11) * wu1;
  return Gather((top * static_cast<std::uint64_t>(16 - fv) + bottom * static_cast<std::uint64_t>(fv)) >> 8 & kLaneBytes);
}

template <std::uint32_t kPsm>
std::uint32_t SampleWith(const TextureUnit& t, std::int32_t u, std::int32_t v, int lod) {
  if (lod <= 0) return SampleLevel<kPsm>(t, 0, u, v, t.mmag != 0);
  switch (t.mmin) {
    case 0: return SampleLevel<kPsm>(t, 0, u, v, false);
    case 1: return SampleLevel<kPsm>(t, 0, u, v, true);
    case 2:
    case 4: {
      const int level = std::min(t.mxl, (lod + 8) >> 4);
      return SampleLevel<kPsm>(t, level, u, v, t.mmin == 4);
    }
    case 3:
    case 5: {
      const bool bilinear = t.mmin == 5;
      const int level = lod >> 4;
      if (level >= t.mxl) return SampleLevel<kPsm>(t, t.mxl, u, v, bilinear);
      const std::uint32_t a = SampleLevel<kPsm>(t, level, u, v, bilinear);
      const std::uint32_t b = SampleLevel<kPsm>(t, level + 1, u, v, bilinear);
      return Lerp4(a, b, lod & 15);
    }
    default:
      ReportOnce("TEX1.MMIN 6 or 7", static_cast<std::uint64_t>(t.mmin));
      return SampleLevel<kPsm>(t, 0, u, v, false);
  }
}

template <std::uint32_t kPsm>
void DecodeWith(const TextureUnit& t, int level, std::uint32_t* out) {
  const LevelGeometry g = Geometry(t, level);
  for (int v = 0; v < g.h; ++v) {
    const TexelRow row = Row<kPsm>(t, level, v);
    for (int u = 0; u < g.w; ++u) *out++ = FetchTexel<kPsm>(t, row, u);
  }
}

template <std::uint32_t kPsm>
void IndicesWith(const TextureUnit& t, int level, std::uint8_t* out) {
  const LevelGeometry g = Geometry(t, level);
  for (int v = 0; v < g.h; ++v) {
    const TexelRow row = Row<kPsm>(t, level, v);
    for (int u = 0; u < g.w; ++u)
      *out++ = static_cast<std::uint8_t>(LoadStored(t.mem, kPsm, TexelAddress(row, static_cast<std::uint32_t>(u) & 2047)));
  }
}

// The sampler of each storage mode.
TextureUnit::Sampler SamplerFor(std::uint32_t psm) {
  switch (psm) {
    case kPsmCt24: return SampleWith<kPsmCt24>;
    case kPsmCt16: return SampleWith<kPsmCt16>;
    case kPsmCt16s: return SampleWith<kPsmCt16s>;
    case kPsmT8: return SampleWith<kPsmT8>;
    case kPsmT4: return SampleWith<kPsmT4>;
    case kPsmT8h: return SampleWith<kPsmT8h>;
    case kPsmT4hl: return SampleWith<kPsmT4hl>;
    case kPsmT4hh: return SampleWith<kPsmT4hh>;
    case kPsmZ32: return SampleWith<kPsmZ32>;
    case kPsmZ24: return SampleWith<kPsmZ24>;
    case kPsmZ16: return SampleWith<kPsmZ16>;
    case kPsmZ16s: return SampleWith<kPsmZ16s>;
    default: return SampleWith<kPsmCt32>;
  }
}

// Where each CLUT entry lies in a CSM1 CLUT, as a byte offset from its base block
// (a buffer of width 1: 256 entries in 16 x 16 pixels with bits 3 and 4 of the index
// swapped, 16 entries in 8 x 2), for each entry format: [0] 32-bit, [1] PSMCT16,
// [2] PSMCT16S. An entry's address is (CBP * 256 + offset) modulo the memory size.
struct ClutOffsets {
  std::uint32_t of256[3][256];
  std::uint32_t of16[3][16];
};

const ClutOffsets& Csm1Offsets() {
  static const ClutOffsets offsets = [] {
    ClutOffsets o{};
    const std::uint32_t psms[3] = {kPsmCt32, kPsmCt16, kPsmCt16s};
    for (int f = 0; f < 3; ++f) {
      for (std::uint32_t i = 0; i < 256; ++i)
        o.of256[f][i] = AddressOf(psms[f], 0, 1, (i & 7) | ((i & 0x10) >> 1), ((i >> 5) << 1) | ((i >> 3) & 1));
      for (std::uint32_t i = 0; i < 16; ++i) o.of16[f][i] = AddressOf(psms[f], 0, 1, i & 7, i >> 3);
    }
    return o;
  }();
  return offsets;
}

// Whole CLUTs of 256 32-bit entries loaded lately (CSM1): the memory each was read
// from, the buffer it made and the stamp it gave the buffer. Such a load writes every
// slot of the buffer, so the buffer follows from those bytes alone: a load from bytes
// equal to a kept one's takes its buffer and its stamp again (the same stamp, the same
// buffer: colours made from it stay valid). Games switch among a few palettes, sending
// each again before the textures that use it.
struct KeptClut {
  std::uint64_t stamp = 0;  // 0: none kept
  std::uint64_t used = 0;
  std::uint8_t bytes[1024] = {};
  std::uint16_t clut[512] = {};
};
constexpr int kKeptCluts = 8;
KeptClut g_keptCluts[kKeptCluts];
std::uint64_t g_keptTick = 0;

// The bytes from its base block that a CSM1 CLUT of 256 32-bit entries reads: up to
// the end of its last entry.
std::uint32_t WholeClutSpan() {
  static const std::uint32_t span = [] {
    const std::uint32_t* o = Csm1Offsets().of256[0];
    return *std::max_element(o, o + 256) + 4;
  }();
  return span;
}

// Loads 'count' CLUT entries (16 or 256) into the CLUT buffer.
void LoadClut(State& s, std::uint64_t tex0) {
  const auto psm = static_cast<std::uint32_t>(Field(tex0, 20, 6));
  const auto cbp = static_cast<std::uint32_t>(Field(tex0, 37, 14));
  const auto cpsm = static_cast<std::uint32_t>(Field(tex0, 51, 4));
  const bool csm2 = Field(tex0, 55, 1) != 0;
  const auto csa = static_cast<std::uint32_t>(Field(tex0, 56, 5));
  const int count = Is4Bit(psm) ? 16 : 256;
  const bool entries32 = cpsm == kPsmCt32 || cpsm == kPsmCt24;
  if (!entries32 && cpsm != kPsmCt16 && cpsm != kPsmCt16s) {
    ReportOnce("CLUT storage mode other than PSMCT32, PSMCT16, PSMCT16S", tex0);
    return;
  }
  const std::uint64_t texclut = s.reg[kRegTexclut];
  if (Banded()) {
    // Queued drawing into the entries' pages is drawn first.
    PageSet pages;
    const std::uint32_t entryPsm = entries32 ? kPsmCt32 : cpsm;
    if (csm2) {
      const int x0 = static_cast<int>(Field(texclut, 6, 6)) * 16, y = static_cast<int>(Field(texclut, 12, 10));
      AddPages(pages, entryPsm, cbp, static_cast<std::uint32_t>(Field(texclut, 0, 6)), x0, x0 + count - 1, y, y);
    } else {
      AddPages(pages, entryPsm, cbp, 1, 0, 15, 0, 15);
    }
    ReadingPages(pages);
  }
  if (!csm2) {
    // The entries' places from a table (the same places as the loop below reads).
    const int f = entries32 ? 0 : (cpsm == kPsmCt16 ? 1 : 2);
    const std::uint32_t* offsets = count == 16 ? Csm1Offsets().of16[f] : Csm1Offsets().of256[f];
    const std::uint8_t* mem = Mem();
    // A whole CLUT from bytes that lie together (not wrapping at the end of memory).
    const std::uint32_t base = cbp * 256, span = WholeClutSpan();
    KeptClut* keep = nullptr;
    if (count == 256 && entries32 && base + span <= kLocalMemorySize && span <= sizeof keep->bytes) {
      keep = &g_keptCluts[0];
      for (KeptClut& k : g_keptCluts) {
        if (k.stamp != 0 && std::memcmp(k.bytes, mem + base, span) == 0) {
          std::memcpy(s.clut, k.clut, sizeof s.clut);
          s.clutStamp = k.stamp;
          k.used = ++g_keptTick;
          return;
        }
        if (k.used < keep->used) keep = &k;
      }
    }
    s.clutStamp = NewStamp();
    for (int i = 0; i < count; ++i) {
      const std::uint32_t a = (cbp * 256 + offsets[i]) & (kLocalMemorySize - 1);
      if (entries32) {
        const std::uint32_t c = LoadWord(mem, a);
        const std::uint32_t slot = count == 16 ? ((csa & 15) * 16 + i) & 255 : static_cast<std::uint32_t>(i);
        s.clut[slot] = static_cast<std::uint16_t>(c);
        s.clut[slot + 256] = static_cast<std::uint16_t>(c >> 16);
      } else {
        s.clut[(csa * 16 + i) & 511] = static_cast<std::uint16_t>(LoadHalf(mem, a));
      }
    }
    if (keep) {
      keep->stamp = s.clutStamp;
      keep->used = ++g_keptTick;
      std::memcpy(keep->bytes, mem + base, span);
      std::memcpy(keep->clut, s.clut, sizeof s.clut);
    }
    return;
  }
  s.clutStamp = NewStamp();
  for (int i = 0; i < count; ++i) {
    std::uint32_t x, y, bw;
    if (csm2) {
      // One row of pixels at (COU * 16, COV) in a buffer of CBW.
      bw = static_cast<std::uint32_t>(Field(texclut, 0, 6));
      x = static_cast<std::uint32_t>(Field(texclut, 6, 6)) * 16 + i;
      y = static_cast<std::uint32_t>(Field(texclut, 12, 10));
    } else if (count == 16) {
      bw = 1;  // 8 x 2 pixels: entries 0-7 on row 0, 8-15 on row 1
      x = i & 7;
      y = i >> 3;
    } else {
      bw = 1;  // 16 x 16 pixels with bits 3 and 4 of the index swapped
      x = (i & 7) | ((i & 0x10) >> 1);
      y = ((i >> 5) << 1) | ((i >> 3) & 1);
    }
    const std::uint32_t c = ReadPixel(Mem(), entries32 ? kPsmCt32 : cpsm, cbp, bw, x, y);
    if (entries32) {
      const std::uint32_t slot = count == 16 ? ((csa & 15) * 16 + i) & 255 : static_cast<std::uint32_t>(i);
      s.clut[slot] = static_cast<std::uint16_t>(c);
      s.clut[slot + 256] = static_cast<std::uint16_t>(c >> 16);
    } else {
      s.clut[(csa * 16 + i) & 511] = static_cast<std::uint16_t>(c);
    }
  }
}

}  // namespace

void MaybeLoadClut(State& s, std::uint64_t tex0) {
  const auto psm = static_cast<std::uint32_t>(Field(tex0, 20, 6));
  if (!IsIndexed(psm)) return;
  const auto cbp = static_cast<std::uint32_t>(Field(tex0, 37, 14));
  switch (Field(tex0, 61, 3)) {
    case 1: LoadClut(s, tex0); break;
    case 2: LoadClut(s, tex0); s.cbp0 = cbp; break;
    case 3: LoadClut(s, tex0); s.cbp1 = cbp; break;
    case 4:
      if (cbp != s.cbp0) {
        LoadClut(s, tex0);
        s.cbp0 = cbp;
      }
      break;
    case 5:
      if (cbp != s.cbp1) {
        LoadClut(s, tex0);
        s.cbp1 = cbp;
      }
      break;
    default: break;  // 0: keep the buffer; 6 and 7 are reserved and load nothing
  }
}

void DecodeLevel(const TextureUnit& t, int level, std::uint32_t* out) {
  switch (t.psm) {
    case kPsmCt24: return DecodeWith<kPsmCt24>(t, level, out);
    case kPsmCt16: return DecodeWith<kPsmCt16>(t, level, out);
    case kPsmCt16s: return DecodeWith<kPsmCt16s>(t, level, out);
    case kPsmT8: return DecodeWith<kPsmT8>(t, level, out);
    case kPsmT4: return DecodeWith<kPsmT4>(t, level, out);
    case kPsmT8h: return DecodeWith<kPsmT8h>(t, level, out);
    case kPsmT4hl: return DecodeWith<kPsmT4hl>(t, level, out);
    case kPsmT4hh: return DecodeWith<kPsmT4hh>(t, level, out);
    case kPsmZ32: return DecodeWith<kPsmZ32>(t, level, out);
    case kPsmZ24: return DecodeWith<kPsmZ24>(t, level, out);
    case kPsmZ16: return DecodeWith<kPsmZ16>(t, level, out);
    case kPsmZ16s: return DecodeWith<kPsmZ16s>(t, level, out);
    default: return DecodeWith<kPsmCt32>(t, level, out);
  }
}

void DecodeLevelIndices(const TextureUnit& t, int level, std::uint8_t* out) {
  switch (t.psm) {
    case kPsmT8: return IndicesWith<kPsmT8>(t, level, out);
    case kPsmT4: return IndicesWith<kPsmT4>(t, level, out);
    case kPsmT8h: return IndicesWith<kPsmT8h>(t, level, out);
    case kPsmT4hl: return IndicesWith<kPsmT4hl>(t, level, out);
    case kPsmT4hh: return IndicesWith<kPsmT4hh>(t, level, out);
    default: return;
  }
}

TextureUnit MakeTextureUnit(const State& s, int ctxt, bool fst) {
  TextureUnit t;
  const std::uint64_t tex0 = s.reg[kRegTex0_1 + ctxt];
  const std::uint64_t tex1 = s.reg[kRegTex1_1 + ctxt];
  const std::uint64_t clamp = s.reg[kRegClamp1 + ctxt];
  const std::uint64_t mip1 = s.reg[kRegMiptbp1_1 + ctxt];
  const std::uint64_t mip2 = s.reg[kRegMiptbp2_1 + ctxt];
  const std::uint64_t texa = s.reg[kRegTexa];
  t.mem = Mem();
  t.clut = s.clut;
  t.psm = static_cast<std::uint32_t>(Field(tex0, 20, 6));
  if (!IsKnownPsm(t.psm)) {
    ReportOnce("texture of an unknown storage mode", tex0);
    t.psm = kPsmCt32;
  }
  t.tw = std::min(10, static_cast<int>(Field(tex0, 26, 4)));
  t.th = std::min(10, static_cast<int>(Field(tex0, 30, 4)));
  t.tcc = Field(tex0, 34, 1) != 0;
  t.tfx = static_cast<int>(Field(tex0, 35, 2));
  t.tbp[0] = static_cast<std::uint32_t>(Field(tex0, 0, 14));  // block numbers are 14 bits: below 16384
  t.tbw[0] = static_cast<std::uint32_t>(Field(tex0, 14, 6));
  for (int i = 0; i < 3; ++i) {
    t.tbp[1 + i] = static_cast<std::uint32_t>(Field(mip1, 20 * i, 14));
    t.tbw[1 + i] = static_cast<std::uint32_t>(Field(mip1, 20 * i + 14, 6));
    t.tbp[4 + i] = static_cast<std::uint32_t>(Field(mip2, 20 * i, 14));
    t.tbw[4 + i] = static_cast<std::uint32_t>(Field(mip2, 20 * i + 14, 6));
  }
  const auto cpsm = static_cast<std::uint32_t>(Field(tex0, 51, 4));
  t.cpsm = (cpsm == kPsmCt32 || cpsm == kPsmCt24) ? 0 : cpsm;
  t.csa = static_cast<std::uint32_t>(Field(tex0, 56, 5));
  t.mxl = std::min(6, static_cast<int>(Field(tex1, 2, 3)));
  t.mmag = static_cast<int>(Field(tex1, 5, 1));
  t.mmin = static_cast<int>(Field(tex1, 6, 3));
  t.l = static_cast<int>(Field(tex1, 19, 2));
  t.k = static_cast<int>(Field(tex1, 32, 12));
  if (t.k & 0x800) t.k -= 0x1000;  // signed 1:7:4
  t.lodFromQ = !fst && Field(tex1, 0, 1) == 0;
  if (Field(tex1, 9, 1)) ReportOnce("automatic mipmap addresses (TEX1.MTBA)", tex1);
  t.wms = static_cast<int>(Field(clamp, 0, 2));
  t.wmt = static_cast<int>(Field(clamp, 2, 2));
  t.minu = static_cast<int>(Field(clamp, 4, 10));
  t.maxu = static_cast<int>(Field(clamp, 14, 10));
  t.minv = static_cast<int>(Field(clamp, 24, 10));
  t.maxv = static_cast<int>(Field(clamp, 34, 10));
  t.ta0 = static_cast<std::uint32_t>(Field(texa, 0, 8));
  t.aem = Field(texa, 15, 1) != 0;
  t.ta1 = static_cast<std::uint32_t>(Field(texa, 32, 8));
  t.sample = SamplerFor(t.psm);
  return t;
}

}  // namespace host::gs::detail
