// The LZ compressor of pack entries: the LZSS coding that the game's decompressor
// reads (flag bit 1 + literal byte; flag bit 0 + 13-bit window position + 4-bit length
// for 3 to 18 bytes; position 0 ends the entry; bits most significant first).
//
// The coder follows the decoder's window rules: the write index starts at 1 for each
// entry, so output byte i sits at window position (i + 1) mod 8192; a match refers only
// to bytes of the same entry at most 8192 bytes back, and never starts at window
// position 0 (that value is the end mark). The window's contents from earlier entries
// are never used.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace wad {

// The compressed form of data, end mark included, padded with zero bits to a byte.
std::vector<std::uint8_t> LzCompress(std::span<const std::uint8_t> data);

}  // namespace wad
