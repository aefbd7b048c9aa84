/*
 * Serialises RpmBars one number a line and adds the demo's ten bars to the disc tree as
 * "rpmBars.txt".
 */
#include "tools/hud/RpmBarsWriter.h"

#include <cstdio>

namespace hudfiles {

namespace {

void Line(std::string& out, double value) {
  char text[64];
  // %g drops trailing zeros, so the count 10 prints as "10" and 8.0f as "8".
  std::snprintf(text, sizeof text, "%g\n", value);
  out += text;
}

}  // namespace

std::string RpmBarsText(const RpmBars& bars) {
  std::string out;
  Line(out, static_cast<double>(bars.bars.size()));
  Line(out, bars.offsetX);
  Line(out, bars.offsetY);
  Line(out, bars.scaleX);
  Line(out, bars.scaleY);
  for (const RpmBar& bar : bars.bars) {
    Line(out, static_cast<double>(bar.x.size()));
    for (std::size_t i = 0; i < bar.x.size(); ++i) {
      Line(out, bar.x[i]);
      Line(out, bar.y[i]);
    }
  }
  return out;
}

RpmBars DemoRpmBars() {
  RpmBars bars;
  bars.offsetX = 8.0f;
  bars.offsetY = 5.0f;
  for (int i = 0; i < 10; ++i) {
    const float left = static_cast<float>(i * 11);
    const float right = left + 9.0f;
    const float bottom = 16.0f;
    // Each bar is one texel taller than the last: bar 0 spans x 0-9 and y 11-16, bar 9 spans x
    // 99-108 and y 2-16. Scale keeps its default of 1.
    const float top = bottom - 5.0f - static_cast<float>(i);
    RpmBar bar;
    bar.x = {left, left, right, right};
    bar.y = {top, bottom, top, bottom};
    bars.bars.push_back(bar);
  }
  return bars;
}

void AddRpmBars(iso::Tree& tree) {
  const std::string text = RpmBarsText(DemoRpmBars());
  tree.AddFile("rpmBars.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace hudfiles
