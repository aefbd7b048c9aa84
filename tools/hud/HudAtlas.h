// The HUD's bitmaps, painted with cairo from one table of the texel rectangles the game
// samples (every rectangle a drawing routine of the HUD or the list menus reads), then
// reduced to 256 colours and written as ".dmp" textures. Alpha is on the GS's scale
// (128 opaque). Texels outside every rectangle are clear.
#pragma once

#include <string>
#include <vector>

#include "platform/image/Png.h"
#include "tools/iso/IsoTree.h"
#include "tools/wad/PackWriter.h"

namespace hudfiles {

enum class Look {
  RevDial,        // the rev counter's backdrop: panel, bar window, speed window
  GearPanel,      // the gear digit's panel
  FuelHead,       // the fuel gauge's label plate
  FuelScale,      // the fuel gauge's scale (empty to full, left to right)
  FuelNeedle,     // the needle (light, pointing down)
  WarningLamp,    // the low-fuel lamp (white: the HUD tints it)
  StripFill,      // the title strip's plain run
  StripCapLeft,   // its rounded left end
  StripMiddle,    // the piece under the title
  StripCapRight,  // its rounded right end
  Highlight,      // a list-menu item's highlight strip
  FlagTab,        // the car view's flag panel: its tab (rounded on the left)
  FlagTabRun,     // and the column stretched along the rest of the panel
  BoardBoxLeft,   // the time-attack lap board's box: its rounded left end (white: tinted)
  BoardBoxMiddle, // its plain run
  BoardBoxRight,  // its rounded right end
  BoardBand,      // the lap board's glass band over the box (a light rim, clear inside)
  // One-player and split HUD, pit board.
  Box,            // a dark read-out box with a light rim
  CarFrame,       // the car diagram's frame
  CarOutline,     // the car seen from above, white (the HUD tints it)
  Lamp,           // a damage light or dot: white, soft edged (the HUD colours it)
  Plate,          // a light plate (the pit board's panels)
  Pointer,        // a thin upright pointer
  Mark,           // a ring (the pit board's reference mark and selection)
  ScaleBar,       // a fuel scale run, red to green
  Marker,         // the split HUD's leader arrow
  ShiftLight,     // the split HUD's shift light
};

struct AtlasBitmap {
  const char* name;  // the game's name without ".tga"
  int width;
  int height;
};

struct AtlasPiece {
  int bitmap;  // index into AtlasBitmaps()
  int u0, v0, u1, v1;  // texel rectangle, inclusive
  Look look;
};

const std::vector<AtlasBitmap>& AtlasBitmaps();
const std::vector<AtlasPiece>& AtlasPieces();
// The painted picture of one bitmap (RGBA words, R lowest, alpha 0-128).
host::image::Image PaintBitmap(int bitmap);
// Adds every bitmap's ".dmp" (those under "skins" go into the pack: the file system asks
// the first source only for them).
void AddHudBitmaps(iso::Tree& tree);
void AddHudPackBitmaps(wad::PackWriter& pack);
// The HUD's disc files: the bitmaps and "rpmBars.txt".
void AddHudFiles(iso::Tree& tree);

}  // namespace hudfiles
