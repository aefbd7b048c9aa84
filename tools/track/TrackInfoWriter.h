// Writes the per-track information file "tracks\skomaninf\<track>.bin": 1824 bytes,
// little-endian floats, no header:
//   0    12 pit-box records {x, y, z, heading}, one per team number 0-11
//   192  the podium camera's eye x, y, z
//   204  three further triples (not read; written 0)
//   240  reference sector times in seconds: sector s, skill level k at 240 + 16 s + 4 k
//   288  32 rows of 48 bytes, one per driver id, laid out like the table at 240
// The game reads every sector time as lying in [10, 50] seconds; 20 marks a driver's
// time not yet learned.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace track {

inline constexpr std::size_t kTrackInfoSize = 1824;

struct TrackInfo {
  std::array<std::array<float, 4>, 12> pitBoxes{};  // x, y, z, heading
  std::array<float, 3> podiumEye{};
  std::array<std::array<float, 4>, 3> sectorTimes{};                  // [sector][skill]
  std::array<std::array<std::array<float, 4>, 3>, 32> driverTimes{};  // [driver id][sector][skill]
};

// A record whose every driver time is 20 (none learned yet).
TrackInfo FreshTrackInfo();

std::vector<std::uint8_t> TrackInfoBytes(const TrackInfo& info);

}  // namespace track
