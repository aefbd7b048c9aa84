// Writes position sets (".pos"), little-endian: a word (0), the count, then count
// entries {x, y, z, heading}; forward at heading h is (sin h, 0, cos h).
#pragma once

#include <cstdint>
#include <vector>

namespace track {

struct Position {
  float x, y, z;
  float heading;
};

std::vector<std::uint8_t> PositionSetBytes(const std::vector<Position>& positions);

}  // namespace track
