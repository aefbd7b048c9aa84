// Editing a finished pack archive: entries taken out by name, so that a test can make a
// copy of the demo disc with files missing from its pack, as a damaged disc would have.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wad {

// The pack without the entries of names (looked up by their name hash, PathHash); every
// other entry keeps its data exactly as stored, in directory order. Throws
// std::invalid_argument for a pack whose directory or entries do not fit the file, and
// for a name the pack does not hold.
std::vector<std::uint8_t> RemoveEntries(const std::vector<std::uint8_t>& pack, const std::vector<std::string>& names);

}  // namespace wad
