/*
 * Rearranges 16-bit sample data into the sound processor's 1024-byte blocks of 512 left bytes
 * followed by 512 right bytes; both converters copy with memcpy, so source and destination must
 * not overlap.
 */
#include "sonra/SndPcm.h"

#include <cstdint>
#include <cstring>

void SndPcm_MonoToDual(const void* source, void* destination, int blocks) {
  const auto* from = static_cast<const std::uint8_t*>(source);
  auto* to = static_cast<std::uint8_t*>(destination);
  for (int b = 0; b < blocks; ++b) {
    // 512 bytes are 256 mono samples, written once as the left half and once as the right half;
    // the destination needs blocks * 1024 bytes.
    std::memcpy(to + 1024 * b, from + 512 * b, 512);
    std::memcpy(to + 1024 * b + 512, from + 512 * b, 512);
  }
}

void SndPcm_SplitStereo(const void* source, void* destination, int blocks) {
  const auto* from = static_cast<const std::uint8_t*>(source);
  auto* to = static_cast<std::uint8_t*>(destination);
  for (int b = 0; b < blocks; ++b) {
    for (int i = 0; i < 256; ++i) {
      // Frame i sits at byte 4i, with its left sample in bytes 0-1 and its right sample in bytes
      // 2-3; the left goes to 2i and the right to 512 + 2i, so frame 255 at byte 1020 goes to 510
      // and 1022.
      std::memcpy(to + 1024 * b + 2 * i, from + 1024 * b + 4 * i, 2);
      std::memcpy(to + 1024 * b + 512 + 2 * i, from + 1024 * b + 4 * i + 2, 2);
    }
  }
}
