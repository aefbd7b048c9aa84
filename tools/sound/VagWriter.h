// The .vag file: a 48-byte header (big-endian: "VAGp", version 0x20, 0, the size of
// what follows the header, the sample rate, 12 zero bytes, a 16-byte name), then one
// zero block and the ADPCM blocks. The header and the zero block are the 64 bytes the
// sound module skips when it uploads a bank; standard tools read the file as it is.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sound {

inline constexpr std::size_t kVagHeaderBytes = 48;
inline constexpr std::size_t kVagSkippedBytes = 64;  // the header and the zero block

// Throws std::invalid_argument for ADPCM data that is not whole 16-byte blocks or a
// name longer than 16 characters.
std::vector<std::uint8_t> VagFileBytes(const std::vector<std::uint8_t>& adpcm, std::uint32_t rate,
                                       std::string_view name);

struct VagFile {
  std::uint32_t rate = 0;
  std::vector<std::uint8_t> adpcm;  // after the zero block
};
// Reads a file VagFileBytes wrote (tests); false for anything else.
bool ReadVagFile(const std::vector<std::uint8_t>& file, VagFile* out);

}  // namespace sound
