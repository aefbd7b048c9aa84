// Memory pages (8 KB) of the GS model's local memory: the pages a buffer region
// covers, and a record of when each page may last have changed (internal to the GS
// model).
//
// Every write to local memory is recorded here before anything reads what it wrote
// through a copy: transfers mark their destination, drawing marks the frame and depth
// pages of its context when the context ends, and writes from outside the model
// (LocalMemory(), Reset, LoadState) mark the pages they change, or all of them. A
// write serial grows with every mark, so a copy made at serial S is still the
// memory's content when none of its pages was marked after S.
#pragma once

#include <cstdint>

namespace host::gs::detail {

inline constexpr int kPageCount = 512;

struct PageSet {
  std::uint64_t bits[kPageCount / 64] = {};
  void Add(std::uint32_t page) {
    page &= kPageCount - 1;
    bits[page >> 6] |= std::uint64_t{1} << (page & 63);
  }
  void AddAll();
  void Add(const PageSet& o) {
    for (int i = 0; i < kPageCount / 64; ++i) bits[i] |= o.bits[i];
  }
  bool Meets(const PageSet& o) const;
  bool Empty() const;
};

// Adds the pages of the pixels [x0, x1] x [y0, y1] (0 .. 2047) of a buffer of format
// psm at block bp, width bw.
void AddPages(PageSet& set, std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, int x0, int x1, int y0, int y1);

// The serial of the last mark (0 before any).
std::uint64_t WriteSerial();
// Serial at which `page` was last marked (every page counts as marked by MarkAllWritten).
std::uint64_t PageWritten(std::uint32_t page);
// Serial at which `page` was last marked by a write that may have changed the top bytes
// of its 32-bit words (where PSMT8H, PSMT4HL and PSMT4HH textures lie).
std::uint64_t PageTopWritten(std::uint32_t page);
// topKept: the writes kept the top byte of every 32-bit word (a 24-bit buffer, or a
// 32-bit one whose mask keeps it).
void MarkWritten(const PageSet& set, bool topKept = false);
void MarkPageWritten(std::uint32_t page);
void MarkAllWritten();

}  // namespace host::gs::detail
