// The writer of pack archives ("vantra_2001.wad"), which the game's pak_Archive reads.
//
// Layout, little-endian: a word not interpreted by the reader (0); the entry count N;
// N directory entries {name hash, data offset from the start of the pack, size,
// stored size}; then each entry's data in directory order. An entry is stored
// compressed (LzCompress) when that makes it smaller, raw otherwise; a raw entry's
// stored size equals its size, which is how the reader tells the two apart.
//
// The pack keeps no names, only their 32-bit hashes, so the reader cannot tell two
// names with one hash apart. The writer therefore refuses a name whose hash another
// name already has: every archive it builds serves each of its names its own file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wad {

// The name hash of the pack directory: case-insensitive, "/" and "\" alike, seeded
// with the length. Names are shorter than 64 characters.
std::uint32_t PathHash(std::string_view name);

// Names as the game asks for them: at most this many characters.
inline constexpr std::size_t kMaxNameLength = 63;

class PackWriter {
 public:
  enum class Store { Best, Raw };

  // Adds a file under its relative name ("tracks\monza.txt"). Throws
  // std::invalid_argument for an empty name, one longer than kMaxNameLength, a name
  // with a control or non-ASCII character, a name added before (in any case or slash
  // form) and a name whose hash another name already has.
  void Add(std::string_view name, std::vector<std::uint8_t> data, Store store = Store::Best);

  std::size_t Count() const { return entries_.size(); }

  // The pack file. Throws std::length_error when it would not fit 32-bit offsets.
  std::vector<std::uint8_t> Build() const;

 private:
  struct Entry {
    std::string name;  // lower case, "\" separators
    std::uint32_t hash;
    std::uint32_t size;
    std::vector<std::uint8_t> stored;
  };
  std::vector<Entry> entries_;
};

}  // namespace wad
