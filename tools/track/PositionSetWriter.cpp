/*
 * Writes the ".pos" layout: a zero word, the count, and then 16 bytes per position, so three
 * positions give 8 + 48 = 56 bytes.
 */
#include "tools/track/PositionSetWriter.h"

#include "tools/track/Bytes.h"

namespace track {

std::vector<std::uint8_t> PositionSetBytes(const std::vector<Position>& positions) {
  std::vector<std::uint8_t> out;
  PutWord(out, 0);
  PutWord(out, static_cast<std::uint32_t>(positions.size()));
  for (const Position& p : positions) {
    PutFloat(out, p.x);
    PutFloat(out, p.y);
    PutFloat(out, p.z);
    PutFloat(out, p.heading);
  }
  return out;
}

}  // namespace track
