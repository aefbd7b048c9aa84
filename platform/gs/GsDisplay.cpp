// The display side: the two read circuits and their merge (PMODE, DISPFB1/2,
// DISPLAY1/2, BGCOLOR) turned into a picture.
#include "platform/gs/GsState.h"

#include <algorithm>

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

// The circuit's pixel at display position (vck, line) as RGBA8 (24-bit buffers read
// alpha 0x80, the merge's 1.0); false outside the circuit's area.
bool CircuitPixel(const Circuit& c, int vck, int line, std::uint32_t* out) {
  if (!c.enabled || vck < c.dx || line < c.dy) return false;
  const int x = (vck - c.dx) / c.magh, y = (line - c.dy) / c.magv;
  if (x >= c.width || y >= c.height) return false;
  const std::uint32_t px = c.dbx + static_cast<std::uint32_t>(x), py = c.dby + static_cast<std::uint32_t>(y);
  switch (c.psm) {
    case kPsmCt24 & 0x1f:
      *out = ReadPixel(detail::Mem(), kPsmCt24, c.fbp, c.fbw, px, py) | 0x80000000u;
      return true;
    case kPsmCt16:
    case kPsmCt16s: {
      const std::uint32_t d = ReadPixel(detail::Mem(), c.psm, c.fbp, c.fbw, px, py);
      *out = (d & 0x1f) << 3 | ((d >> 5) & 0x1f) << 11 | ((d >> 10) & 0x1f) << 19 | ((d & 0x8000) ? 0x80000000u : 0);
      return true;
    }
    default: *out = ReadPixel(detail::Mem(), kPsmCt32, c.fbp, c.fbw, px, py); return true;
  }
}

}  // namespace

Picture ReadPicture(bool interlacedFrameMode, int field) {
  const detail::State& s = detail::GetState();
  const Circuit c1 = Decode(Field(s.pmode, 0, 1), s.dispfb[0], s.display[0]);
  const Circuit c2 = Decode(Field(s.pmode, 1, 1), s.dispfb[1], s.display[1]);
  const Circuit& main = c1.enabled ? c1 : (c2.enabled ? c2 : c1);
  const bool mmod = Field(s.pmode, 5, 1);
  const bool slbg = Field(s.pmode, 7, 1);
  const int alp = static_cast<int>(Field(s.pmode, 8, 8));
  const std::uint32_t bg = static_cast<std::uint32_t>(s.bgcolor & 0xffffff);

  Picture p;
  p.width = std::max(0, main.width);
  const int rows = std::max(0, main.height);
  const int firstRow = interlacedFrameMode ? 0 : (field & 1);
  const int rowStep = interlacedFrameMode ? 1 : 2;
  p.height = interlacedFrameMode ? rows : (rows - firstRow + 1) / 2;
  p.rgba.assign(static_cast<std::size_t>(p.width) * p.height, 0xff000000u);
  if (!c1.enabled && !c2.enabled) return p;
  for (int j = 0; j < p.height; ++j) {
    const int line = main.dy + (firstRow + j * rowStep) * main.magv;
    for (int i = 0; i < p.width; ++i) {
      const int vck = main.dx + i * main.magh;
      std::uint32_t top = 0, bottom = bg;
      std::uint32_t v;
      // Circuit 2 (or the background colour) lies under circuit 1.
      if (!slbg && CircuitPixel(c2, vck, line, &v)) bottom = v;
      std::uint32_t out = bottom;
      if (CircuitPixel(c1, vck, line, &top)) {
        const int a = mmod ? alp : std::min(255, static_cast<int>(top >> 24) * 2);
        out = 0;
        for (int sh = 0; sh < 24; sh += 8) {
          const int ct = (top >> sh) & 0xff, cb = (bottom >> sh) & 0xff;
          out |= static_cast<std::uint32_t>((ct * a + cb * (255 - a) + 127) / 255) << sh;
        }
      }
      p.rgba[static_cast<std::size_t>(j) * p.width + i] = (out & 0xffffff) | 0xff000000u;
    }
  }
  return p;
}

}  // namespace host::gs
