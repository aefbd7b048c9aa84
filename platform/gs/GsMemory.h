// The graphics synthesiser's 4 MB local memory and its pixel arrangement.
//
// Local memory is organised in pages of 8 KB, each made of 32 blocks of 256 bytes,
// each made of 4 columns of 64 bytes. A buffer is a base block and a width in units
// of 64 pixels; every pixel storage mode (PSM) places its pixels in pages, blocks and
// columns in its own order, so the same bytes read through another format give
// another picture. The game relies on that: it uploads textures as 32-bit pixels and
// samples them as 8-bit indices, and keeps 8-bit textures in the top bytes of its
// 24-bit frame and depth buffers. Everything here is the real arrangement.
//
// Coordinates wrap at 2048 and block numbers at 16384 (all addresses wrap at 4 MB).
#pragma once

#include <cstdint>

namespace host::gs {

inline constexpr std::uint32_t kLocalMemorySize = 4 * 1024 * 1024;

// Pixel storage modes.
enum Psm : std::uint32_t {
  kPsmCt32 = 0x00,
  kPsmCt24 = 0x01,
  kPsmCt16 = 0x02,
  kPsmCt16s = 0x0A,
  kPsmT8 = 0x13,
  kPsmT4 = 0x14,
  kPsmT8h = 0x1B,
  kPsmT4hl = 0x24,
  kPsmT4hh = 0x2C,
  kPsmZ32 = 0x30,
  kPsmZ24 = 0x31,
  kPsmZ16 = 0x32,
  kPsmZ16s = 0x3A,
};

// True for the formats above; other values are not storage modes.
bool IsKnownPsm(std::uint32_t psm);
// Bits per pixel as the format stores it in memory (8H/4HL/4HH: 8/4, held in 32-bit words).
int BitsPerPixel(std::uint32_t psm);

// Byte address of pixel (x, y) of a buffer of format psm at base block bp, width bw
// (64-pixel units). For PSMT4 the result is a nibble address (byte = n / 2, low
// nibble when n is even). For the formats held in 32-bit words (24, 8H, 4HL, 4HH) it
// is the address of the word.
std::uint32_t PixelAddress(std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, std::uint32_t x,
                           std::uint32_t y);

// Reads a pixel as stored: 32-bit formats give the word (24-bit formats its low 24
// bits), 16-bit formats the halfword, 8-bit and 4-bit formats (T8H, T4HL, T4HH
// included) the index.
std::uint32_t ReadPixel(const std::uint8_t* mem, std::uint32_t psm, std::uint32_t bp, std::uint32_t bw,
                        std::uint32_t x, std::uint32_t y);

// Writes a pixel in the format's own bits and leaves the rest of the word alone: the
// 24-bit formats keep bits 24-31, T8H writes only bits 24-31, T4HL bits 24-27, T4HH
// bits 28-31.
void WritePixel(std::uint8_t* mem, std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, std::uint32_t x,
                std::uint32_t y, std::uint32_t value);

// Helpers over the model's own memory (LocalMemory()).
std::uint32_t ReadPixel(std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, std::uint32_t x, std::uint32_t y);
void WritePixel(std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, std::uint32_t x, std::uint32_t y,
                std::uint32_t value);

namespace detail {

// For the 32-bit and 16-bit formats the byte address of (x, y) is
// (XPart[x] + RowPart(y)) mod 4 MB, which lets the drawing loops compute a row's part
// once and look the column's part up. XParts returns the 2048-entry table of the
// format (null for the 8-bit and 4-bit formats, whose arrangement is not separable).
const std::uint32_t* XParts(std::uint32_t psm);
std::uint32_t RowPart(std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, std::uint32_t y);

}  // namespace detail
}  // namespace host::gs
