// The commentary's three files per language, as mkcomm writes them into a folder of the
// build (speech is made once per build, not by every writer of the disc tree), and their
// place on the disc.
#pragma once

#include <string>

#include "tools/commentary/CommentaryScript.h"
#include "tools/iso/IsoTree.h"

namespace commentary {

// The language's folder name without its separator ("English").
std::string FolderName(int language);

// Adds every language's comm.wad, comm.idx and eventtab.bin from dir/<Folder>/ to the
// disc under "stream\comment\<Folder>\". Throws std::runtime_error naming a missing file.
void AddCommentary(iso::Tree& tree, const std::string& dir);

}  // namespace commentary
