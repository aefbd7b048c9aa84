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
  kGsTest_1 = 0x47,
  kGsPabe = 0x49,
  kGsFba_1 = 0x4a,
};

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
