// Little-endian output shared by the binary track-file writers.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace track {

inline void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Negative values keep their two's-complement bit pattern, so -1 is written as FF FF FF FF.
inline void PutInt(std::vector<std::uint8_t>& out, std::int32_t v) { PutWord(out, static_cast<std::uint32_t>(v)); }

// Only the low 16 bits are kept, low byte first, so -1 becomes FF FF and can mark an int16 field.
inline void PutHalf(std::vector<std::uint8_t>& out, std::int32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Writes the float's bit pattern unchanged; memcpy copies it without reading the float through an
// integer pointer.
inline void PutFloat(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  PutWord(out, v);
}

}  // namespace track
