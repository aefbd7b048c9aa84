// The race screens' and overlays' bitmaps, painted with cairo and written as ".dmp"
// textures: the session pause screen's buttons and pit-exit light ("screens\button01",
// "button02", "button03", "button05", "quitqual", "pit01", "pit02", loose on the disc),
// the podium's flags ("skins\textures\podium\flags\<nat_tla>", one per nationality of
// the drivers' table) and the rain overlay's "skins\textures\noise", "rain" and
// "rainlow" (skins live in the pack, where the game looks for them).
#pragma once

#include <string>
#include <vector>

#include "platform/image/Png.h"
#include "tools/iso/IsoTree.h"
#include "tools/wad/PackWriter.h"

namespace hudfiles {

// The drivers' nationalities, each once, in alphabetical order.
std::vector<std::string> FlagCountries();
// The flag of a nationality (a plain grey one for a nationality without a design).
host::image::Image PaintFlag(const std::string& country);
void AddScreenBitmaps(iso::Tree& tree);
void AddScreenSkins(wad::PackWriter& pack);

}  // namespace hudfiles
