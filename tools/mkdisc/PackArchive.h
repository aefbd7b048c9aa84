// The pack archive on the disc: "vantra_2001.wad", which the game mounts in front of
// the disc's own files, so every file packed here wins over a loose file of the same
// name. The disc's writers add the files the game should read from the pack to one
// PackWriter; this writes the finished pack to the disc.
#pragma once

#include "tools/iso/IsoTree.h"
#include "tools/wad/PackWriter.h"

namespace mkdisc {

inline constexpr const char* kPackArchiveName = "vantra_2001.wad";

// Adds "vantra_2001.wad" holding the pack's files to the disc.
void AddPackArchive(iso::Tree& tree, const wad::PackWriter& pack);

}  // namespace mkdisc
