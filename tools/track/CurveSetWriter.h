// Writes curve files (".crv"), little-endian: a header word (0), the curve count C, then
// C curves: the name length L (at most 39) and the name without terminator, word A
// (int32), flag B and flag C (one byte each), words D, E and F (four bytes each), then
// the first and the second point list, each a count N and N points x, y, z (floats).
//
// Flag B says whether a curve is closed (1: its last point runs on to its first) or
// open (0).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace track {

struct CurveRecord {
  std::string name;  // at most 39 bytes
  std::int32_t wordA = 0;
  std::uint8_t flagB = 0;  // 1: closed
  std::uint8_t flagC = 0;
  std::uint32_t wordD = 0;
  std::uint32_t wordE = 0;
  std::uint32_t wordF = 0;
  std::vector<std::array<float, 3>> firstPoints;
  std::vector<std::array<float, 3>> points;  // what the game's queries use
};

// The file's bytes. Throws std::invalid_argument for a name longer than 39 bytes.
std::vector<std::uint8_t> CurveSetBytes(const std::vector<CurveRecord>& curves);

}  // namespace track
