// "rpmBars.txt", the rev counter's bars: one number a line: the bar count, offset x and
// y, scale x and y, then for each bar its point count and each point's x and y (one
// line each). Points are in the rev counter's backdrop (128 x 78 from its origin).
#pragma once

#include <string>
#include <vector>

#include "tools/iso/IsoTree.h"

namespace hudfiles {

struct RpmBar {
  std::vector<float> x;
  std::vector<float> y;
};

struct RpmBars {
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  std::vector<RpmBar> bars;
};

std::string RpmBarsText(const RpmBars& bars);
// The demo's ten bars: quads in a row along the top of the backdrop, rising from the
// lowest engine speed to the highest, each drawn as a strip (top left, bottom left, top
// right, bottom right).
RpmBars DemoRpmBars();
// Adds "rpmBars.txt".
void AddRpmBars(iso::Tree& tree);

}  // namespace hudfiles
