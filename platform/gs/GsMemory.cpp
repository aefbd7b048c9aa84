/*
 * Implements the format queries and single-pixel access over local memory. Addresses come from
 * detail::AddressOf and reads from detail::ReadStored. Before either call the base block is masked
 * to 14 bits, the coordinates to 11 bits, and unknown formats are taken as CT32. WritePixel stores
 * only the format's own bits: it merges into the existing word for the 24-bit formats and the
 * formats held in the top bits of a word. The overloads without a memory pointer work on the
 * model's own memory, and the read first waits for drawing to finish.
 */
#include "platform/gs/GsMemory.h"

#include "platform/gs/Gs.h"

#include "platform/gs/GsState.h"
#include "platform/gs/GsSwizzle.h"

#include <cstring>

namespace host::gs {
namespace detail {

// Only formats that FamilyOf places in a 32-bit or 16-bit family have a table; the 8-bit and 4-bit
// formats return null here.
const std::uint32_t* XParts(std::uint32_t psm) {
  Family f;
  if (!FamilyOf(psm, &f)) return nullptr;
  switch (f) {
    case Family::k32: return kTableX32.data();
    case Family::kZ32: return kTableXZ32.data();
    case Family::k16: return kTableX16.data();
    case Family::k16s: return kTableX16s.data();
    case Family::kZ16: return kTableXZ16.data();
    case Family::kZ16s: return kTableXZ16s.data();
  }
  return nullptr;
}

// Gives 0 for formats without a family, so callers must have checked XParts first.
std::uint32_t RowPart(std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, std::uint32_t y) {
  Family f;
  if (!FamilyOf(psm, &f)) return 0;
  return RowPartOf(f, bp & 0x3fff, bw, y & 2047);
}

}  // namespace detail

bool IsKnownPsm(std::uint32_t psm) {
  switch (psm) {
    case kPsmCt32: case kPsmCt24: case kPsmCt16: case kPsmCt16s: case kPsmT8: case kPsmT4:
    case kPsmT8h: case kPsmT4hl: case kPsmT4hh: case kPsmZ32: case kPsmZ24: case kPsmZ16: case kPsmZ16s:
      return true;
    default:
      return false;
  }
}

int BitsPerPixel(std::uint32_t psm) {
  switch (psm) {
    case kPsmCt16: case kPsmCt16s: case kPsmZ16: case kPsmZ16s: return 16;
    case kPsmT8: case kPsmT8h: return 8;
    case kPsmT4: case kPsmT4hl: case kPsmT4hh: return 4;
    default: return 32;
  }
}

std::uint32_t PixelAddress(std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, std::uint32_t x,
                           std::uint32_t y) {
  // Unknown formats are addressed as 32-bit.
  return detail::AddressOf(IsKnownPsm(psm) ? psm : kPsmCt32, bp & 0x3fff, bw, x & 2047, y & 2047);
}

namespace {

std::uint32_t Load32(const std::uint8_t* mem, std::uint32_t a) { return detail::LoadWord(mem, a); }
void Store32(std::uint8_t* mem, std::uint32_t a, std::uint32_t v) {
  // Masking with size minus 4 both wraps at 4 MB and aligns down to a word: 0x400001 becomes 0.
  std::memcpy(mem + (a & (kLocalMemorySize - 4)), &v, 4);
}
void Store16(std::uint8_t* mem, std::uint32_t a, std::uint32_t v) {
  auto h = static_cast<std::uint16_t>(v);
  std::memcpy(mem + (a & (kLocalMemorySize - 2)), &h, 2);
}

}  // namespace

std::uint32_t ReadPixel(const std::uint8_t* mem, std::uint32_t psm, std::uint32_t bp, std::uint32_t bw,
                        std::uint32_t x, std::uint32_t y) {
  return detail::ReadStored(mem, IsKnownPsm(psm) ? psm : kPsmCt32, bp & 0x3fff, bw, x & 2047, y & 2047);
}

void WritePixel(std::uint8_t* mem, std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, std::uint32_t x,
                std::uint32_t y, std::uint32_t value) {
  std::uint32_t a = PixelAddress(psm, bp, bw, x, y);
  auto merge = [&](std::uint32_t keep, std::uint32_t bits) {
    Store32(mem, a, (Load32(mem, a) & keep) | (bits & ~keep));
  };
  switch (psm) {
    case kPsmCt24:
    // The stored word keeps its bits 24-31 and takes only the value's low 24 bits.
    case kPsmZ24: merge(0xff000000, value); break;
    case kPsmCt16: case kPsmCt16s: case kPsmZ16: case kPsmZ16s: Store16(mem, a, value); break;
    case kPsmT8: mem[a] = static_cast<std::uint8_t>(value); break;
    // Here the address counts nibbles: a = 7 is byte 3, high nibble (shift 4); an even address is
    // the low nibble.
    case kPsmT4: {
      std::uint8_t& b = mem[a >> 1];
      int shift = (a & 1) * 4;
      b = static_cast<std::uint8_t>((b & ~(0xf << shift)) | (value & 0xf) << shift);
      break;
    }
    // The index goes into bits 24-31 of the word, and the 24-bit colour below it is untouched.
    case kPsmT8h: merge(0x00ffffff, value << 24); break;
    case kPsmT4hl: merge(0xf0ffffff, (value & 0xf) << 24); break;
    case kPsmT4hh: merge(0x0fffffff, (value & 0xf) << 28); break;
    // Also reached by unknown formats, which PixelAddress has already addressed as CT32.
    default: Store32(mem, a, value); break;
  }
}

std::uint32_t ReadPixel(std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, std::uint32_t x, std::uint32_t y) {
  // Queued drawing must land in memory before the read, or the pixel could be stale.
  detail::FinishDrawing();
  return ReadPixel(detail::Mem(), psm, bp, bw, x, y);
}

void WritePixel(std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, std::uint32_t x, std::uint32_t y,
                std::uint32_t value) {
  WritePixel(LocalMemory(), psm, bp, bw, x, y, value);
}

}  // namespace host::gs
