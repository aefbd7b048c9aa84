// Inline pieces of the local-memory arrangement, shared by the memory helpers and
// the texture sampler (internal to the GS model).
#pragma once

#include "platform/gs/GsMemory.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace host::gs::detail {


constexpr std::uint32_t Bit(std::uint32_t v, int i) { return (v >> i) & 1; }

// Block number inside a page, split into its column (bx) and row (by) parts; the two
// parts use disjoint bits, so the depth formats' XOR 0x18 splits as well.
constexpr std::uint32_t BlockX32(std::uint32_t bx) { return Bit(bx, 0) | Bit(bx, 1) << 2 | Bit(bx, 2) << 4; }
constexpr std::uint32_t BlockY32(std::uint32_t by) { return Bit(by, 0) << 1 | Bit(by, 1) << 3; }
constexpr std::uint32_t BlockX16(std::uint32_t bx) { return Bit(bx, 0) << 1 | Bit(bx, 1) << 3; }
constexpr std::uint32_t BlockY16(std::uint32_t by) { return Bit(by, 0) | Bit(by, 1) << 2 | Bit(by, 2) << 4; }
constexpr std::uint32_t BlockX16s(std::uint32_t bx) { return Bit(bx, 0) << 1 | Bit(bx, 1) << 4; }
constexpr std::uint32_t BlockY16s(std::uint32_t by) { return Bit(by, 0) | Bit(by, 2) << 2 | Bit(by, 1) << 3; }

// Offsets inside a block: 32-bit in words, 16-bit in halfwords.
constexpr std::uint32_t ColumnX32(std::uint32_t xi) { return Bit(xi, 0) | Bit(xi, 1) << 2 | Bit(xi, 2) << 3; }
constexpr std::uint32_t ColumnY32(std::uint32_t yi) { return Bit(yi, 0) << 1 | (yi >> 1) << 4; }
constexpr std::uint32_t ColumnX16(std::uint32_t xi) {
  return Bit(xi, 3) | Bit(xi, 0) << 1 | Bit(xi, 1) << 3 | Bit(xi, 2) << 4;
}
constexpr std::uint32_t ColumnY16(std::uint32_t yi) { return Bit(yi, 0) << 2 | (yi >> 1) << 5; }

enum class Family { k32, kZ32, k16, k16s, kZ16, kZ16s };

constexpr std::uint32_t XPart(Family f, std::uint32_t x) {
  switch (f) {
    case Family::k32:
    case Family::kZ32: {
      std::uint32_t block = BlockX32((x >> 3) & 7) ^ (f == Family::kZ32 ? 0x10 : 0);
      return (x >> 6) * 8192 + block * 256 + ColumnX32(x & 7) * 4;
    }
    case Family::k16:
    case Family::kZ16: {
      std::uint32_t block = BlockX16((x >> 4) & 3) ^ (f == Family::kZ16 ? 0x08 : 0);
      return (x >> 6) * 8192 + block * 256 + ColumnX16(x & 15) * 2;
    }
    case Family::k16s:
    case Family::kZ16s: {
      std::uint32_t block = BlockX16s((x >> 4) & 3) ^ (f == Family::kZ16s ? 0x10 : 0);
      return (x >> 6) * 8192 + block * 256 + ColumnX16(x & 15) * 2;
    }
  }
  return 0;
}

constexpr std::array<std::uint32_t, 2048> MakeXTable(Family f) {
  std::array<std::uint32_t, 2048> t{};
  for (std::uint32_t x = 0; x < 2048; ++x) t[x] = XPart(f, x);
  return t;
}

inline constexpr auto kTableX32 = MakeXTable(Family::k32);
inline constexpr auto kTableXZ32 = MakeXTable(Family::kZ32);
inline constexpr auto kTableX16 = MakeXTable(Family::k16);
inline constexpr auto kTableX16s = MakeXTable(Family::k16s);
inline constexpr auto kTableXZ16 = MakeXTable(Family::kZ16);
inline constexpr auto kTableXZ16s = MakeXTable(Family::kZ16s);

// 8-bit and 4-bit blocks swap bit 2 of x with rows, so their offsets are not
// separable; they use the full formulas.
constexpr std::uint32_t Column8(std::uint32_t xi, std::uint32_t yi) {
  return Bit(yi, 1) | Bit(xi, 3) << 1 | Bit(xi, 0) << 2 | Bit(yi, 0) << 3 | Bit(xi, 1) << 4 |
         (Bit(xi, 2) ^ Bit(yi, 1) ^ Bit(yi, 2)) << 5 | (yi >> 2) << 6;
}
constexpr std::uint32_t Column4(std::uint32_t xi, std::uint32_t yi) {
  return Bit(yi, 1) | Bit(xi, 3) << 1 | Bit(xi, 4) << 2 | Bit(xi, 0) << 3 | Bit(yi, 0) << 4 | Bit(xi, 1) << 5 |
         (Bit(xi, 2) ^ Bit(yi, 1) ^ Bit(yi, 2)) << 6 | (yi >> 2) << 7;
}

// Pages per buffer row of the 8-bit and 4-bit formats, whose pages are 128 pixels
// wide. An odd width of 1 (64 pixels, used by the small mipmap levels) still has one
// page per row, so that the upload as 32-bit pixels and the sampling as 8-bit indices
// agree.
constexpr std::uint32_t NarrowPagesPerRow(std::uint32_t bw) { return bw == 1 ? 1 : bw >> 1; }

[[gnu::always_inline]] inline std::uint32_t RowPartOf(Family f, std::uint32_t bp, std::uint32_t bw, std::uint32_t y) {
  std::uint32_t base = bp * 256;
  switch (f) {
    case Family::k32:
    case Family::kZ32: {
      std::uint32_t block = BlockY32((y >> 3) & 3) ^ (f == Family::kZ32 ? 0x08 : 0);
      return base + (y >> 5) * bw * 8192 + block * 256 + ColumnY32(y & 7) * 4;
    }
    case Family::k16:
    case Family::kZ16: {
      std::uint32_t block = BlockY16((y >> 3) & 7) ^ (f == Family::kZ16 ? 0x10 : 0);
      return base + (y >> 6) * bw * 8192 + block * 256 + ColumnY16(y & 7) * 2;
    }
    case Family::k16s:
    case Family::kZ16s: {
      std::uint32_t block = BlockY16s((y >> 3) & 7) ^ (f == Family::kZ16s ? 0x08 : 0);
      return base + (y >> 6) * bw * 8192 + block * 256 + ColumnY16(y & 7) * 2;
    }
  }
  return 0;
}

inline bool FamilyOf(std::uint32_t psm, Family* f) {
  switch (psm) {
    case kPsmCt32:
    case kPsmCt24:
    case kPsmT8h:
    case kPsmT4hl:
    case kPsmT4hh:
      *f = Family::k32;
      return true;
    case kPsmZ32:
    case kPsmZ24:
      *f = Family::kZ32;
      return true;
    case kPsmCt16:
      *f = Family::k16;
      return true;
    case kPsmCt16s:
      *f = Family::k16s;
      return true;
    case kPsmZ16:
      *f = Family::kZ16;
      return true;
    case kPsmZ16s:
      *f = Family::kZ16s;
      return true;
    default:
      return false;
  }
}

[[gnu::always_inline]] inline std::uint32_t Address8(std::uint32_t bp, std::uint32_t bw, std::uint32_t x, std::uint32_t y) {
  std::uint32_t page = (y >> 6) * NarrowPagesPerRow(bw) + (x >> 7);
  std::uint32_t block = BlockX32((x >> 4) & 7) + BlockY32((y >> 4) & 3);
  std::uint32_t blockNumber = (bp + page * 32 + block) & 0x3fff;
  return blockNumber * 256 + Column8(x & 15, y & 15);
}

[[gnu::always_inline]] inline std::uint32_t Address4(std::uint32_t bp, std::uint32_t bw, std::uint32_t x, std::uint32_t y) {
  std::uint32_t page = (y >> 7) * NarrowPagesPerRow(bw) + (x >> 7);
  std::uint32_t block = BlockX16((x >> 5) & 3) + BlockY16((y >> 4) & 7);
  std::uint32_t blockNumber = (bp + page * 32 + block) & 0x3fff;
  return blockNumber * 512 + Column4(x & 31, y & 15);
}




// PSMT8 splits as well once the one bit that mixes x and y (bit 5 of the offset
// inside a block) is XORed instead of added: address = (high parts summed) | (low
// bytes XORed), the high parts multiples of 256 and the low parts below 256.
constexpr std::uint32_t Column8X(std::uint32_t xi) {
  return Bit(xi, 3) << 1 | Bit(xi, 0) << 2 | Bit(xi, 1) << 4 | Bit(xi, 2) << 5;
}
constexpr std::uint32_t Column8Y(std::uint32_t yi) {
  return Bit(yi, 1) | Bit(yi, 0) << 3 | (Bit(yi, 1) ^ Bit(yi, 2)) << 5 | (yi >> 2) << 6;
}
constexpr std::array<std::uint32_t, 2048> MakeX8Table() {
  std::array<std::uint32_t, 2048> t{};
  for (std::uint32_t x = 0; x < 2048; ++x) t[x] = (x >> 7) * 8192 + BlockX32((x >> 4) & 7) * 256 + Column8X(x & 15);
  return t;
}
inline constexpr auto kTableX8 = MakeX8Table();

// A row of a texture level: what the address of each texel of row y shares.
struct TexelRow {
  std::uint32_t psm;
  std::uint32_t part;           // row part (32/16-bit: added; 8-bit: high part added, low byte XORed)
  const std::uint32_t* xparts;  // column parts (null: 4-bit, full formula)
  std::uint32_t bp, bw, y;
};

[[gnu::always_inline]] inline TexelRow RowOfTexels(std::uint32_t psm, std::uint32_t bp, std::uint32_t bw,
                                                   std::uint32_t y) {
  TexelRow r{psm, 0, nullptr, bp, bw, y};
  switch (psm) {
    case kPsmT8:
      r.part = bp * 256 + (y >> 6) * NarrowPagesPerRow(bw) * 8192 + BlockY32((y >> 4) & 3) * 256 + Column8Y(y & 15);
      r.xparts = kTableX8.data();
      break;
    case kPsmT4: break;
    case kPsmCt16: r.part = RowPartOf(Family::k16, bp, bw, y); r.xparts = kTableX16.data(); break;
    case kPsmCt16s: r.part = RowPartOf(Family::k16s, bp, bw, y); r.xparts = kTableX16s.data(); break;
    case kPsmZ16: r.part = RowPartOf(Family::kZ16, bp, bw, y); r.xparts = kTableXZ16.data(); break;
    case kPsmZ16s: r.part = RowPartOf(Family::kZ16s, bp, bw, y); r.xparts = kTableXZ16s.data(); break;
    case kPsmZ32:
    case kPsmZ24: r.part = RowPartOf(Family::kZ32, bp, bw, y); r.xparts = kTableXZ32.data(); break;
    default: r.part = RowPartOf(Family::k32, bp, bw, y); r.xparts = kTableX32.data(); break;
  }
  return r;
}

[[gnu::always_inline]] inline std::uint32_t TexelAddress(const TexelRow& r, std::uint32_t x) {
  if (r.psm == kPsmT8) {
    const std::uint32_t xp = r.xparts[x];
    return ((xp & ~0xffu) + (r.part & ~0xffu)) % kLocalMemorySize | ((xp ^ r.part) & 0xff);
  }
  if (!r.xparts) return Address4(r.bp, r.bw, x, r.y);
  return (r.xparts[x] + r.part) & (kLocalMemorySize - 1);
}

// Byte address (nibble address for PSMT4) of a pixel; x, y below 2048, bp below 16384.
[[gnu::always_inline]] inline std::uint32_t AddressOf(std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, std::uint32_t x,
                               std::uint32_t y) {
  switch (psm) {
    case kPsmT8: return Address8(bp, bw, x, y);
    case kPsmT4: return Address4(bp, bw, x, y);
    case kPsmCt16: return (kTableX16[x] + RowPartOf(Family::k16, bp, bw, y)) & (kLocalMemorySize - 1);
    case kPsmCt16s: return (kTableX16s[x] + RowPartOf(Family::k16s, bp, bw, y)) & (kLocalMemorySize - 1);
    case kPsmZ16: return (kTableXZ16[x] + RowPartOf(Family::kZ16, bp, bw, y)) & (kLocalMemorySize - 1);
    case kPsmZ16s: return (kTableXZ16s[x] + RowPartOf(Family::kZ16s, bp, bw, y)) & (kLocalMemorySize - 1);
    case kPsmZ32:
    case kPsmZ24: return (kTableXZ32[x] + RowPartOf(Family::kZ32, bp, bw, y)) & (kLocalMemorySize - 1);
    default: return (kTableX32[x] + RowPartOf(Family::k32, bp, bw, y)) & (kLocalMemorySize - 1);
  }
}

inline std::uint32_t LoadWord(const std::uint8_t* mem, std::uint32_t a) {
  std::uint32_t v;
  std::memcpy(&v, mem + (a & (kLocalMemorySize - 4)), 4);
  return v;
}
inline std::uint32_t LoadHalf(const std::uint8_t* mem, std::uint32_t a) {
  std::uint16_t v;
  std::memcpy(&v, mem + (a & (kLocalMemorySize - 2)), 2);
  return v;
}

// The pixel stored at address a (from AddressOf or TexelAddress) in format psm.
[[gnu::always_inline]] inline std::uint32_t LoadStored(const std::uint8_t* mem, std::uint32_t psm, std::uint32_t a);

// A pixel as stored (see ReadPixel); x, y below 2048, bp below 16384.
[[gnu::always_inline]] inline std::uint32_t ReadStored(const std::uint8_t* mem, std::uint32_t psm, std::uint32_t bp, std::uint32_t bw,
                                std::uint32_t x, std::uint32_t y) {
  return LoadStored(mem, psm, AddressOf(psm, bp, bw, x, y));
}

[[gnu::always_inline]] inline std::uint32_t LoadStored(const std::uint8_t* mem, std::uint32_t psm, std::uint32_t a) {
  switch (psm) {
    case kPsmCt24:
    case kPsmZ24: return LoadWord(mem, a) & 0xffffff;
    case kPsmCt16: case kPsmCt16s: case kPsmZ16: case kPsmZ16s: return LoadHalf(mem, a);
    case kPsmT8: return mem[a];
    case kPsmT4: return (mem[a >> 1] >> ((a & 1) * 4)) & 0xf;
    case kPsmT8h: return LoadWord(mem, a) >> 24;
    case kPsmT4hl: return (LoadWord(mem, a) >> 24) & 0xf;
    case kPsmT4hh: return LoadWord(mem, a) >> 28;
    default: return LoadWord(mem, a);
  }
}

}  // namespace host::gs::detail
