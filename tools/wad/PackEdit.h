// Editing a finished pack archive: entries taken out or given other data by name, so
// that a test can make a copy of the demo disc with files missing from its pack, or
// damaged in it, as a damaged disc would have.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wad {

// An entry's new data, stored raw.
struct EntryData {
  std::string name;
  std::vector<std::uint8_t> data;
};

// The pack without the entries of names and with the entries of replaced holding their
// new data (each looked up by its name hash, PathHash); every other entry keeps its data
// exactly as stored, in directory order. Throws std::invalid_argument for a pack whose
// directory or entries do not fit the file, and for a name the pack does not hold.
std::vector<std::uint8_t> EditEntries(const std::vector<std::uint8_t>& pack, const std::vector<std::string>& names,
                                      const std::vector<EntryData>& replaced);
// EditEntries without replacements.
std::vector<std::uint8_t> RemoveEntries(const std::vector<std::uint8_t>& pack, const std::vector<std::string>& names);

}  // namespace wad
