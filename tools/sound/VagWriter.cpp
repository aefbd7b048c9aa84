/*
 * Builds and parses .vag files: a header with the "VAGp" magic, a version, a size field, the rate
 * and a name, followed by the ADPCM blocks starting at kVagSkippedBytes. Every header number is
 * written big-endian through PutBe32 and read back through Be32. ReadVagFile accepts a file only
 * if its magic, version, size field, zeroed gap after the header and whole-block data all match
 * what VagFileBytes writes.
 */
#include "tools/sound/VagWriter.h"

#include <cstring>
#include <stdexcept>

namespace sound {

namespace {

void PutBe32(std::uint8_t* p, std::uint32_t v) {
  // Writes the most significant byte first, so 0x20 becomes 00 00 00 20.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

constexpr std::uint32_t kVersion = 0x20;

}  // namespace

std::vector<std::uint8_t> VagFileBytes(const std::vector<std::uint8_t>& adpcm, std::uint32_t rate,
                                       std::string_view name) {
  if (adpcm.size() % 16 != 0) throw std::invalid_argument("ADPCM data must be whole 16-byte blocks");
  if (name.size() > 16) throw std::invalid_argument("a .vag name holds at most 16 characters");
  // Zero-filled, so unused header bytes and the gap before the data stay zero, as ReadVagFile
  // requires.
  std::vector<std::uint8_t> file(kVagSkippedBytes + adpcm.size(), 0);
  std::memcpy(file.data(), "VAGp", 4);
  PutBe32(&file[0x04], kVersion);
  // Counts every byte after the header, including the gap before the data.
  PutBe32(&file[0x0C], static_cast<std::uint32_t>(file.size() - kVagHeaderBytes));
  PutBe32(&file[0x10], rate);
  // A 16-character name has no terminating zero; a shorter name is followed by zero bytes from the
  // fill.
  std::memcpy(&file[0x20], name.data(), name.size());
  std::memcpy(&file[kVagSkippedBytes], adpcm.data(), adpcm.size());
  return file;
}

bool ReadVagFile(const std::vector<std::uint8_t>& file, VagFile* out) {
  // On any false return, out is left untouched.
  if (file.size() < kVagSkippedBytes || std::memcmp(file.data(), "VAGp", 4) != 0) return false;
  if (Be32(&file[0x04]) != kVersion || Be32(&file[0x0C]) != file.size() - kVagHeaderBytes) return false;
  for (std::size_t i = kVagHeaderBytes; i < kVagSkippedBytes; ++i)
    if (file[i] != 0) return false;
  if ((file.size() - kVagSkippedBytes) % 16 != 0) return false;
  out->rate = Be32(&file[0x10]);
  out->adpcm.assign(file.begin() + kVagSkippedBytes, file.end());
  return true;
}

}  // namespace sound
