// The garage's bitmaps, painted with cairo and written as ".dmp" textures under
// "skins\textures\garage\": "timinglogos" (the header logos and the tile view's gauge
// pieces), "sidebar" (the side menu's icons and the slot list's column markers), and for
// every picture stem of the tile table its eight 128 x 128 pictures "<stem><i>", cut
// from one 512 x 256 drawing of the part (i = column + 4 x row).
#pragma once

#include <string>
#include <vector>

#include "platform/image/Png.h"
#include "tools/iso/IsoTree.h"
#include "tools/wad/PackWriter.h"

namespace hudfiles {

// The picture stems the tile table names, each once.
std::vector<std::string> GarageStems();
// The 512 x 256 drawing of a stem (an overlay stem draws the part on a clear ground).
host::image::Image PaintGarageDrawing(const std::string& stem);
host::image::Image PaintTimingLogos();
host::image::Image PaintSidebar();
// Every garage texture, loose on a disc (the tests' discs) or in the pack (the demo disc).
void AddGarageBitmaps(iso::Tree& tree);
void AddGarageSkins(wad::PackWriter& pack);

}  // namespace hudfiles
