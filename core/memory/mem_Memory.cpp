/*
 * Implements the fill and copy declared in mem_Memory.h: each routine chooses one unit width from
 * the low bits of the addresses and the length, then covers the whole range in that unit.
 */
#include "core/memory/mem_Memory.h"

#include <cstdint>
#include <cstring>

namespace {

// One move of T: read whole, then write, so each unit behaves as one machine move.
template <typename T>
void Move(std::uint8_t* d, const std::uint8_t* s) {
  T v;
  std::memcpy(&v, s, sizeof v);
  std::memcpy(d, &v, sizeof v);
}

}  // namespace

void* Mem_Fill(void* dst, int byte, int n) {
  std::uint8_t* d = static_cast<std::uint8_t*>(dst);
  const std::uint8_t b = static_cast<std::uint8_t>(byte);
  if (n <= 0) return dst;
  if ((reinterpret_cast<std::uintptr_t>(d) & 3) == 0 && (n & 3) == 0) {
    // Multiplying by 0x01010101 repeats the byte in all four bytes of the word, so 0xBB becomes
    // 0xBBBBBBBB.
    const std::uint32_t word = b * 0x01010101u;
    for (int i = 0; i < n; i += 4) std::memcpy(d + i, &word, 4);
  } else {
    for (int i = n - 1; i >= 0; --i) d[i] = b;
  }
  return dst;
}

void* Mem_Copy(void* dst, const void* src, int n) {
  std::uint8_t* d = static_cast<std::uint8_t*>(dst);
  const std::uint8_t* s = static_cast<const std::uint8_t*>(src);
  if (n <= 0) return dst;
  // OR-ing both addresses and the length keeps any low bit that one of them has, so one mask tests
  // all three: addresses ending 0x8 and 0x0 with n 12 give 0xC, which fails the 8 test and passes
  // the 4 test.
  const std::uintptr_t common = reinterpret_cast<std::uintptr_t>(d) |
                                reinterpret_cast<std::uintptr_t>(s) | static_cast<std::uintptr_t>(n);
  if ((common & 7) == 0) {
    for (int i = 0; i < n; i += 8) Move<std::uint64_t>(d + i, s + i);
  } else if ((common & 3) == 0) {
    for (int i = 0; i < n; i += 4) Move<std::uint32_t>(d + i, s + i);
  } else if (common & 1) {
    for (int i = n - 1; i >= 0; --i) d[i] = s[i];
  } else {
    for (int i = 0; i < n; i += 2) Move<std::uint16_t>(d + i, s + i);
  }
  return dst;
}
