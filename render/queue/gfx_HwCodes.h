// The words the render core writes for the DMA controller, VIF1, the GIF and the GS:
// DMA tags, VIF codes, GIF tags and GS register numbers, as small constant makers.
//
// A DMA tag is one 64-bit word: QWC in bits 0-15, the tag id in bits 28-30, the
// address in bits 32-62. With tag transfer on (channel 1 in chain mode), the tag's
// upper 64 bits go to VIF1 as two VIF codes. A VIF code is one 32-bit word: command in
// bits 24-30, NUM in bits 16-23, the immediate in bits 0-15, the interrupt bit 31.
#pragma once

#include <cstdint>

#include "platform/mem/ConsoleMemory.h"

namespace gfx {

// DMA tag ids.
enum : std::uint32_t {
  kDmaRefe = 0,
  kDmaCnt = 1,
  kDmaNext = 2,
  kDmaRef = 3,
  kDmaRefs = 4,
  kDmaCall = 5,
  kDmaRet = 6,
  kDmaEnd = 7,
};

inline constexpr std::uint64_t DmaTag(std::uint32_t id, std::uint32_t qwc, std::uint32_t addr) {
  return std::uint64_t{qwc & 0xffff} | std::uint64_t{id} << 28 | std::uint64_t{addr} << 32;
}

// The console address of a pointer into console memory, as DMA tags carry it.
inline std::uint32_t DmaAddress(const void* p) { return host::EeAddress(p) & 0x0fffffff; }

// VIF codes.
inline constexpr std::uint32_t kVifNop = 0x00000000;
inline constexpr std::uint32_t kVifInterrupt = 0x80000000;
inline constexpr std::uint32_t kVifStcycl44 = 0x01000404;  // WL 4 / CL 4: plain writes
inline constexpr std::uint32_t kVifStcycl13 = 0x01000103;  // WL 1 / CL 3
inline constexpr std::uint32_t kVifStcycl14 = 0x01000104;  // WL 1 / CL 4
inline constexpr std::uint32_t kVifFlushE = 0x10000000;
inline constexpr std::uint32_t kVifFlush = 0x11000000;
inline constexpr std::uint32_t kVifFlushA = 0x13000000;
inline constexpr std::uint32_t kVifMscnt = 0x17000000;
inline constexpr std::uint32_t kVifStmask = 0x20000000;
inline constexpr std::uint32_t kVifStrow = 0x30000000;
inline constexpr std::uint32_t kVifStcol = 0x31000000;
inline constexpr std::uint32_t kVifBase = 0x03000000;
inline constexpr std::uint32_t kVifOffset = 0x02000000;
inline constexpr std::uint32_t kVifDirect = 0x50000000;

inline constexpr std::uint32_t VifMscal(std::uint32_t address) { return 0x14000000 | (address & 0xffff); }
inline constexpr std::uint32_t VifMark(std::uint32_t code) { return 0x07000000 | (code & 0xffff); }

// UNPACK V4-32 of num quadwords to VU1 address; flg adds the double buffer's base
// (TOPS), usn is the unsigned flag. NUM 256 is written as 0.
inline constexpr std::uint32_t VifUnpackV4_32(std::uint32_t num, std::uint32_t address, bool flg,
                                              bool usn = false) {
  return 0x6c000000 | (num & 0xff) << 16 | (flg ? 0x8000u : 0u) | (usn ? 0x4000u : 0u) | (address & 0x3ff);
}

// GIF tags: NLOOP bits 0-14, EOP 15, PRE 46, PRIM 47-57, FLG 58-59, NREG 60-63.
inline constexpr std::uint64_t GifTag(std::uint32_t nloop, bool eop, bool pre, std::uint32_t prim,
                                      std::uint32_t nreg, std::uint32_t flg = 0) {
  return std::uint64_t{nloop & 0x7fff} | std::uint64_t{eop} << 15 | std::uint64_t{pre} << 46 |
         std::uint64_t{prim & 0x7ff} << 47 | std::uint64_t{flg & 3} << 58 | std::uint64_t{nreg & 15} << 60;
}
inline constexpr std::uint64_t kGifRegsAd = 0xe;  // one register, A+D

// GS registers by their A+D address.
enum : std::uint32_t {
  kGsPrim = 0x00,
  kGsRgbaq = 0x01,
  kGsSt = 0x02,
  kGsUv = 0x03,
  kGsXyzf2 = 0x04,
  kGsXyz2 = 0x05,
  kGsTex0_1 = 0x06,
  kGsClamp_1 = 0x08,
  kGsTex1_1 = 0x14,
  kGsXyoffset_1 = 0x18,
  kGsMiptbp1_1 = 0x34,
  kGsMiptbp2_1 = 0x36,
  kGsTexa = 0x3b,
  kGsTexflush = 0x3f,
  kGsScissor_1 = 0x40,
  kGsAlpha_1 = 0x42,
  kGsFogcol = 0x3d,
  kGsTest_1 = 0x47,
  kGsPabe = 0x49,
  kGsFba_1 = 0x4a,
  kGsBitbltbuf = 0x50,
  kGsTrxpos = 0x51,
  kGsTrxreg = 0x52,
  kGsTrxdir = 0x53,
};

// GS pixel storage modes.
enum : std::uint32_t {
  kGsPsmCt32 = 0x00,
  kGsPsmCt24 = 0x01,
  kGsPsmT8 = 0x13,
  kGsPsmT8h = 0x1b,
};

// GS register values from their fields, named as the registers name them. Each field
// is cut to its width. Write them with designated initialisers, naming only the fields
// that are not 0: gfx::GsTex0({.tbp0 = block, .tbw = 8, .psm = kGsPsmCt32, .tw = 9}).
struct GsTex0Fields {
  std::uint32_t tbp0 = 0, tbw = 0, psm = 0, tw = 0, th = 0, tcc = 0, tfx = 0, cbp = 0, cpsm = 0, csm = 0, csa = 0,
                cld = 0;
};
inline constexpr std::uint64_t GsTex0(const GsTex0Fields& f) {
  return std::uint64_t{f.tbp0 & 0x3fff} | std::uint64_t{f.tbw & 0x3f} << 14 | std::uint64_t{f.psm & 0x3f} << 20 |
         std::uint64_t{f.tw & 15} << 26 | std::uint64_t{f.th & 15} << 30 | std::uint64_t{f.tcc & 1} << 34 |
         std::uint64_t{f.tfx & 3} << 35 | std::uint64_t{f.cbp & 0x3fff} << 37 | std::uint64_t{f.cpsm & 15} << 51 |
         std::uint64_t{f.csm & 1} << 55 | std::uint64_t{f.csa & 31} << 56 | std::uint64_t{f.cld & 7} << 61;
}

// K is signed with 4 fractional bits (k16 = K x 16), 12 bits.
struct GsTex1Fields {
  std::uint32_t lcm = 0, mxl = 0, mmag = 0, mmin = 0, mtba = 0, l = 0;
  std::int32_t k16 = 0;
};
inline constexpr std::uint64_t GsTex1(const GsTex1Fields& f) {
  return std::uint64_t{f.lcm & 1} | std::uint64_t{f.mxl & 7} << 2 | std::uint64_t{f.mmag & 1} << 5 |
         std::uint64_t{f.mmin & 7} << 6 | std::uint64_t{f.mtba & 1} << 9 | std::uint64_t{f.l & 3} << 19 |
         std::uint64_t{static_cast<std::uint32_t>(f.k16) & 0xfff} << 32;
}
// TEX1's MMAG and MMIN for bilinear magnification and trilinear minification.
inline constexpr std::uint32_t kGsMagLinear = 1;
inline constexpr std::uint32_t kGsMinLinearMipLinear = 5;

// MIPTBP1 (levels 1-3) and MIPTBP2 (levels 4-6): each level's base and buffer width.
struct GsMiptbpFields {
  std::uint32_t tbp1 = 0, tbw1 = 0, tbp2 = 0, tbw2 = 0, tbp3 = 0, tbw3 = 0;
};
inline constexpr std::uint64_t GsMiptbp(const GsMiptbpFields& f) {
  return std::uint64_t{f.tbp1 & 0x3fff} | std::uint64_t{f.tbw1 & 0x3f} << 14 | std::uint64_t{f.tbp2 & 0x3fff} << 20 |
         std::uint64_t{f.tbw2 & 0x3f} << 34 | std::uint64_t{f.tbp3 & 0x3fff} << 40 | std::uint64_t{f.tbw3 & 0x3f} << 54;
}

struct GsTestFields {
  std::uint32_t ate = 0, atst = 0, aref = 0, afail = 0, date = 0, datm = 0, zte = 0, ztst = 0;
};
inline constexpr std::uint64_t GsTest(const GsTestFields& f) {
  return std::uint64_t{f.ate & 1} | std::uint64_t{f.atst & 7} << 1 | std::uint64_t{f.aref & 0xff} << 4 |
         std::uint64_t{f.afail & 3} << 12 | std::uint64_t{f.date & 1} << 14 | std::uint64_t{f.datm & 1} << 15 |
         std::uint64_t{f.zte & 1} << 16 | std::uint64_t{f.ztst & 3} << 17;
}

// ALPHA: (A - B) x C + D, with FIX the fixed alpha.
struct GsAlphaFields {
  std::uint32_t a = 0, b = 0, c = 0, d = 0, fix = 0;
};
inline constexpr std::uint64_t GsAlpha(const GsAlphaFields& f) {
  return std::uint64_t{f.a & 3} | std::uint64_t{f.b & 3} << 2 | std::uint64_t{f.c & 3} << 4 |
         std::uint64_t{f.d & 3} << 6 | std::uint64_t{f.fix & 0xff} << 32;
}

struct GsClampFields {
  std::uint32_t wms = 0, wmt = 0, minu = 0, maxu = 0, minv = 0, maxv = 0;
};
inline constexpr std::uint64_t GsClamp(const GsClampFields& f) {
  return std::uint64_t{f.wms & 3} | std::uint64_t{f.wmt & 3} << 2 | std::uint64_t{f.minu & 0x3ff} << 4 |
         std::uint64_t{f.maxu & 0x3ff} << 14 | std::uint64_t{f.minv & 0x3ff} << 24 |
         std::uint64_t{f.maxv & 0x3ff} << 34;
}

struct GsTexaFields {
  std::uint32_t ta0 = 0, aem = 0, ta1 = 0;
};
inline constexpr std::uint64_t GsTexa(const GsTexaFields& f) {
  return std::uint64_t{f.ta0 & 0xff} | std::uint64_t{f.aem & 1} << 15 | std::uint64_t{f.ta1 & 0xff} << 32;
}

struct GsBitbltbufFields {
  std::uint32_t sbp = 0, sbw = 0, spsm = 0, dbp = 0, dbw = 0, dpsm = 0;
};
inline constexpr std::uint64_t GsBitbltbuf(const GsBitbltbufFields& f) {
  return std::uint64_t{f.sbp & 0x3fff} | std::uint64_t{f.sbw & 0x3f} << 16 | std::uint64_t{f.spsm & 0x3f} << 24 |
         std::uint64_t{f.dbp & 0x3fff} << 32 | std::uint64_t{f.dbw & 0x3f} << 48 | std::uint64_t{f.dpsm & 0x3f} << 56;
}

struct GsScissorFields {
  std::uint32_t scax0 = 0, scax1 = 0, scay0 = 0, scay1 = 0;
};
inline constexpr std::uint64_t GsScissor(const GsScissorFields& f) {
  return std::uint64_t{f.scax0 & 0x7ff} | std::uint64_t{f.scax1 & 0x7ff} << 16 | std::uint64_t{f.scay0 & 0x7ff} << 32 |
         std::uint64_t{f.scay1 & 0x7ff} << 48;
}

// The test and blend settings the render core writes most.
enum : std::uint32_t {
  kGsAtstNever = 0,
  kGsAfailFbOnly = 1,  // a failed alpha test still writes the colour, not the depth
  kGsZtstAlways = 1,
  kGsZtstGequal = 2,
  kGsZtstGreater = 3,
  kGsClampRepeat = 0,
  kGsClampClamp = 1,
};

inline constexpr std::uint64_t GsTrxreg(std::uint32_t rrw, std::uint32_t rrh) {
  return std::uint64_t{rrw & 0xfff} | std::uint64_t{rrh & 0xfff} << 32;
}

// The VU1 entries that send a block of GS register writes (PATH1).
inline constexpr std::uint32_t kVu1GsRegisterBlock = 1914;
inline constexpr std::uint32_t kVu1GsRegisterBlockAlt = 1934;

// The logical 512 x 512 screen in GS fixed point.
inline constexpr std::uint32_t ScreenX(int x) { return static_cast<std::uint32_t>((x + 1792) * 16); }
inline constexpr std::uint32_t ScreenY(int y) { return static_cast<std::uint32_t>(y * 8 + 30720); }
inline constexpr std::uint64_t ScreenXyz(int x, int y) {
  return std::uint64_t{ScreenX(x) & 0xffff} | std::uint64_t{ScreenY(y) & 0xffff} << 16;
}

}  // namespace gfx
