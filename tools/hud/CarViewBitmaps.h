// The car view's bitmaps, painted with cairo at the texel rectangles the car view
// samples, written as ".dmp" textures (alpha on the GS's scale, 128 opaque):
//   skins\textures\hud\neutral01, neutral02  the plain flag (white: the car view tints
//                                            it), 128 x 128, four 64 x 64 frames of its
//                                            wave each (frames 0-3, then 4-7)
//   skins\textures\hud\chequr01, chequr02    the chequered flag, laid out alike
//   skins\textures\hud\corners               the corner sign: its border and panel
//                                            halves, two plates and six corner icons
//   skins\textures\hud\wrongway              the two pieces of the wrong-way sign
// The game looks for "skins" names in the pack alone, so they go into the pack. The flag
// panel's tab lies in "fonts\hudbitsc" (HudAtlas).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/Png.h"

namespace wad {
class PackWriter;
}

namespace hudfiles {

// The bitmaps' names without ".tga", in the order above.
const std::vector<std::string>& CarViewBitmapNames();
// The painted picture of one of them (RGBA words, R lowest, alpha 0-128).
host::image::Image PaintCarViewBitmap(int bitmap);
// Every bitmap's ".dmp" file, by its disc name.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> CarViewBitmapFiles();
void AddCarViewBitmaps(wad::PackWriter& pack);

}  // namespace hudfiles
