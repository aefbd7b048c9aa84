// The display side: the two read circuits and their merge (PMODE, DISPFB1/2,
// DISPLAY1/2, BGCOLOR) turned into a picture.
#include "platform/gs/GsState.h"

#include <algorithm>
#include <vector>

#include "platform/gs/GsFront.h"
#include "platform/gs/GsSwizzle.h"

namespace host::gs {
namespace {

using detail::Field;

struct Circuit {
  bool enabled = false;
  std::uint32_t fbp = 0, fbw = 0, psm = 0, dbx = 0, dby = 0;
  int dx = 0, dy = 0, magh = 1, magv = 1, width = 0, height = 0;  // magh/magv as factors
};

Circuit Decode(bool enabled, std::uint64_t dispfb, std::uint64_t display) {
  Circuit c;
  c.enabled = enabled;
  c.fbp = static_cast<std::uint32_t>(Field(dispfb, 0, 9)) * 32;
  c.fbw = static_cast<std::uint32_t>(Field(dispfb, 9, 6));
  c.psm = static_cast<std::uint32_t>(Field(dispfb, 15, 5));
  c.dbx = static_cast<std::uint32_t>(Field(dispfb, 32, 11));
  c.dby = static_cast<std::uint32_t>(Field(dispfb, 43, 11));
  c.dx = static_cast<int>(Field(display, 0, 12));
  c.dy = static_cast<int>(Field(display, 12, 11));
  c.magh = static_cast<int>(Field(display, 23, 4)) + 1;
  c.magv = static_cast<int>(Field(display, 27, 2)) + 1;
  c.width = (static_cast<int>(Field(display, 32, 12)) + 1) / c.magh;
  c.height = (static_cast<int>(Field(display, 44, 11)) + 1) / c.magv;
  return c;
}

// A circuit's pixels along one display line, at display positions vck = v0 + i * step
// (i from 0 to n - 1), as RGBA8 (24-bit buffers read alpha 0x80, the merge's 1.0);
// has[i] is 0 where the circuit has no pixel. The addresses come from the swizzle
// tables, one row part for the line.
void CircuitRow(const Circuit& c, int line, int v0, int step, int n, std::uint32_t* out, std::uint8_t* has) {
  std::fill(has, has + n, std::uint8_t{0});
  if (!c.enabled || line < c.dy) return;
  const int y = (line - c.dy) / c.magv;
  if (y >= c.height) return;
  const std::uint32_t psm = (c.psm & 0x1f) == (kPsmCt24 & 0x1f) ? kPsmCt24
                            : (c.psm == kPsmCt16 || c.psm == kPsmCt16s) ? c.psm : kPsmCt32;
  const detail::TexelRow row = detail::RowOfTexels(psm, c.fbp & 0x3fff, c.fbw, (c.dby + static_cast<std::uint32_t>(y)) & 2047);
  const std::uint8_t* mem = detail::Mem();
  // The first position at or right of the circuit's start, and its pixel x (with the
  // remainder, pos = x * magh + rem): from there x follows by addition, not a division
  // for each position.
  const int i0 = v0 >= c.dx ? 0 : (c.dx - v0 + step - 1) / step;
  const int pos0 = v0 + i0 * step - c.dx;
  int x = pos0 / c.magh, rem = pos0 % c.magh;
  // The lines of the row pair after this row's are fetched meanwhile (a line holds
  // pixels of two rows): the drawing threads wrote them last, and the row's reads, one
  // line after another in swizzled order, otherwise wait for them one by one (most of
  // the read-out's time).
  if (i0 < n && y + 2 < c.height) {
    const detail::TexelRow ahead =
        detail::RowOfTexels(psm, c.fbp & 0x3fff, c.fbw, (c.dby + static_cast<std::uint32_t>(y) + 2) & 2047);
    for (int px = x & ~7; px < c.width; px += 8)
      __builtin_prefetch(mem + detail::TexelAddress(ahead, (c.dbx + static_cast<std::uint32_t>(px)) & 2047));
  }
  for (int i = i0; i < n; ++i, rem += step) {
    while (rem >= c.magh) rem -= c.magh, ++x;
    if (x >= c.width) break;
    const std::uint32_t a = detail::TexelAddress(row, (c.dbx + static_cast<std::uint32_t>(x)) & 2047);
    const std::uint32_t d = detail::LoadStored(mem, psm, a);
    if (psm == kPsmCt24) {
      out[i] = d | 0x80000000u;
    } else if (psm == kPsmCt32) {
      out[i] = d;
    } else {
      out[i] = (d & 0x1f) << 3 | ((d >> 5) & 0x1f) << 11 | ((d >> 10) & 0x1f) << 19 | ((d & 0x8000) ? 0x80000000u : 0);
    }
    has[i] = 1;
  }
}

// The picture the display registers `r` show, from local memory as it stands, into `p`
// (its pixels' storage is reused).
void PictureOf(const detail::DisplayRegisters& r, bool interlacedFrameMode, int field, Picture& p) {
  const Circuit c1 = Decode(Field(r.pmode, 0, 1), r.dispfb[0], r.display[0]);
  const Circuit c2 = Decode(Field(r.pmode, 1, 1), r.dispfb[1], r.display[1]);
  const Circuit& main = c1.enabled ? c1 : (c2.enabled ? c2 : c1);
  const bool mmod = Field(r.pmode, 5, 1);
  const bool slbg = Field(r.pmode, 7, 1);
  const int alp = static_cast<int>(Field(r.pmode, 8, 8));
  const std::uint32_t bg = static_cast<std::uint32_t>(r.bgcolor & 0xffffff);

  p.width = std::max(0, main.width);
  const int rows = std::max(0, main.height);
  const int firstRow = interlacedFrameMode ? 0 : (field & 1);
  const int rowStep = interlacedFrameMode ? 1 : 2;
  p.height = interlacedFrameMode ? rows : (rows - firstRow + 1) / 2;
  p.rgba.assign(static_cast<std::size_t>(p.width) * p.height, 0xff000000u);
  if (!c1.enabled && !c2.enabled) return;
  std::vector<std::uint32_t> top(static_cast<std::size_t>(p.width)), bottom(static_cast<std::size_t>(p.width));
  std::vector<std::uint8_t> hasTop(static_cast<std::size_t>(p.width)), hasBottom(static_cast<std::size_t>(p.width));
  for (int j = 0; j < p.height; ++j) {
    const int line = main.dy + (firstRow + j * rowStep) * main.magv;
    // Circuit 2 (or the background colour) lies under circuit 1.
    CircuitRow(c1, line, main.dx, main.magh, p.width, top.data(), hasTop.data());
    if (!slbg) CircuitRow(c2, line, main.dx, main.magh, p.width, bottom.data(), hasBottom.data());
    std::uint32_t* out = p.rgba.data() + static_cast<std::size_t>(j) * p.width;
    for (int i = 0; i < p.width; ++i) {
      const std::uint32_t under = (!slbg && hasBottom[i]) ? bottom[i] : bg;
      std::uint32_t v = under;
      if (hasTop[i]) {
        const std::uint32_t over = top[i];
        const int a = mmod ? alp : std::min(255, static_cast<int>(over >> 24) * 2);
        if (a == 255) {
          v = over;
        } else if (a != 0) {
          v = 0;
          for (int sh = 0; sh < 24; sh += 8) {
            const int ct = (over >> sh) & 0xff, cb = (under >> sh) & 0xff;
            v |= static_cast<std::uint32_t>((ct * a + cb * (255 - a) + 127) / 255) << sh;
          }
        }
      }
      out[i] = (v & 0xffffff) | 0xff000000u;
    }
  }
}

void (*g_pictureSink)(Picture&) = nullptr;
// The read-outs handed to the sink are made here: the sink leaves in it a picture it is
// done with, whose storage the next read-out reuses (a new picture each field was a
// megabyte's new pages, each a trap, on the thread that reads it out).
Picture g_readOut;

}  // namespace

namespace detail {

DisplayRegisters DisplayRegistersNow() {
  const State& s = GetState();
  return DisplayRegisters{s.pmode, {s.dispfb[0], s.dispfb[1]}, {s.display[0], s.display[1]}, s.bgcolor};
}

void TakeReadOut(const DisplayRegisters& registers) {
  PictureOf(registers, true, 0, g_readOut);
  if (g_pictureSink) g_pictureSink(g_readOut);
}

}  // namespace detail

Picture ReadPicture(bool interlacedFrameMode, int field) {
  detail::FinishDrawing();
  Picture p;
  PictureOf(detail::DisplayRegistersNow(), interlacedFrameMode, field, p);
  return p;
}

void SetPictureSink(void (*sink)(Picture&)) {
  detail::FinishDrawing();
  g_pictureSink = sink;
}

void ReadPictureLater() {
  if (detail::Fronted()) {
    detail::FrontReadOut(detail::DisplayRegistersNow());
    return;
  }
  if (!g_pictureSink) return;
  detail::FinishDrawing();
  detail::TakeReadOut(detail::DisplayRegistersNow());
}

}  // namespace host::gs
