// The memory-card icon "ICONS\VANTRA.ICO": the file the game copies into its save
// directory beside "icon.sys". A small model in the console's icon layout: a header, a
// flat square of two triangles (vertex, normal, texture position and colour per
// corner), one animation shape with a single key, and a 128 x 128 16-bit texture (the
// game's letter "V" on a red-to-blue ground). At least 964 bytes, which the game reads
// back to learn whether its save directory exists.
#pragma once

#include <cstdint>
#include <vector>

namespace iso {
class Tree;
}

namespace fedata {

std::vector<std::uint8_t> CardIconBytes();
void AddCardIcon(iso::Tree& tree);

}  // namespace fedata
