// The demo disc: every file the game reads, generated. Each writer adds its files to
// the tree; BuildDemoDisc calls them in turn.
#pragma once

#include "tools/iso/IsoTree.h"
#include "tools/iso/IsoWriter.h"
#include "tools/wad/PackWriter.h"

namespace mkdisc {

iso::Tree BuildDemoDisc();

// Copies the tree's front-end files ("fife\\...", movies left out) into the pack.
void AddFrontEndFilesToPack(const iso::Tree& tree, wad::PackWriter& pack);

// Image options of the demo disc (volume name, the fixed date of every entry).
iso::WriteOptions DemoDiscOptions();

}  // namespace mkdisc
