/*
 * Tracks which 8 KB pages of local memory have been written, using one serial counter. Each mark
 * bumps the serial and stamps the pages, so a page's stamp greater than an earlier WriteSerial
 * means it changed since. A second stamp records only writes that may change bits 24-31 (topKept
 * false). MarkAllWritten's serial acts as a floor for every page. AddPages turns a rectangle of a
 * buffer into the set of pages it touches.
 */
#include "platform/gs/GsPages.h"

#include "platform/gs/GsMemory.h"

#include <algorithm>
#include <iterator>

namespace host::gs::detail {
namespace {

std::uint64_t g_serial = 0;
std::uint64_t g_allWritten = 0;  // serial of the last MarkAllWritten
std::uint64_t g_pageWritten[kPageCount] = {};
std::uint64_t g_pageTopWritten[kPageCount] = {};

}  // namespace

void PageSet::AddAll() { std::fill(std::begin(bits), std::end(bits), ~std::uint64_t{0}); }

bool PageSet::Meets(const PageSet& o) const {
  for (int i = 0; i < kPageCount / 64; ++i)
    if (bits[i] & o.bits[i]) return true;
  return false;
}

bool PageSet::Empty() const {
  for (std::uint64_t b : bits)
    if (b) return false;
  return true;
}

void AddPages(PageSet& set, std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, int x0, int x1, int y0, int y1) {
  // Page size in pixels: 64x32 for 32-bit, 64x64 for 16-bit, 128x64 for T8, 128x128 for T4. The
  // formats held in 32-bit words keep 64x32.
  int pw = 64, ph = 32;
  std::uint32_t rowPages = bw;
  switch (BitsPerPixel(psm)) {
    case 16: ph = 64; break;
    case 8:
      // bw counts 64-pixel units, so a T8 row of bw 10 spans 5 pages; a width of 1 still needs
      // one.
      if (psm == kPsmT8) pw = 128, ph = 64, rowPages = bw == 1 ? 1 : bw >> 1;
      break;
    case 4:
      if (psm == kPsmT4) pw = 128, ph = 128, rowPages = bw == 1 ? 1 : bw >> 1;
      break;
    default: break;
  }
  const int px0 = x0 / pw, px1 = x1 / pw, py0 = y0 / ph, py1 = y1 / ph;
  // A rectangle over 1024 pages marks every page rather than looping over them.
  if ((px1 - px0 + 1) * (py1 - py0 + 1) > 1024) {
    set.AddAll();
    return;
  }
  // A base that is not page-aligned spreads each page over two.
  const bool straddles = (bp & 31) != 0;
  for (int py = py0; py <= py1; ++py) {
    for (int px = px0; px <= px1; ++px) {
      // For example, CT32, bp 64, bw 10, pixel (70, 40): px 1, py 1, page 2 + 10 + 1 = 13.
      const std::uint32_t page = bp / 32 + static_cast<std::uint32_t>(py) * rowPages + static_cast<std::uint32_t>(px);
      set.Add(page);
      if (straddles) set.Add(page + 1);
    }
  }
}

std::uint64_t WriteSerial() { return g_serial; }

std::uint64_t PageWritten(std::uint32_t page) {
  // The max lets a later MarkAllWritten count as a write to every page.
  return std::max(g_pageWritten[page & (kPageCount - 1)], g_allWritten);
}

std::uint64_t PageTopWritten(std::uint32_t page) {
  return std::max(g_pageTopWritten[page & (kPageCount - 1)], g_allWritten);
}

void MarkWritten(const PageSet& set, bool topKept) {
  const std::uint64_t serial = ++g_serial;
  for (int i = 0; i < kPageCount / 64; ++i) {
    // Visits each set bit once: b &= b - 1 clears the lowest.
    for (std::uint64_t b = set.bits[i]; b; b &= b - 1) {
      const int page = i * 64 + __builtin_ctzll(b);
      g_pageWritten[page] = serial;
      if (!topKept) g_pageTopWritten[page] = serial;
    }
  }
}

void MarkPageWritten(std::uint32_t page) {
  g_pageWritten[page & (kPageCount - 1)] = g_pageTopWritten[page & (kPageCount - 1)] = ++g_serial;
}

void MarkAllWritten() { g_allWritten = ++g_serial; }

}  // namespace host::gs::detail
