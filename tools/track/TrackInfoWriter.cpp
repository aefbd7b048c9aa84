/*
 * Fills and serialises the fixed 1824-byte track information record, writing its fields in order
 * with no header.
 */
#include "tools/track/TrackInfoWriter.h"

#include "tools/track/Bytes.h"

namespace track {

TrackInfo FreshTrackInfo() {
  TrackInfo info;
  for (auto& driver : info.driverTimes) {
    // Only the driver times are set. Pit boxes, the podium eye and the reference sector times keep
    // their value-initialised zeros.
    for (auto& sector : driver) sector.fill(20.0f);
  }
  return info;
}

std::vector<std::uint8_t> TrackInfoBytes(const TrackInfo& info) {
  std::vector<std::uint8_t> out;
  out.reserve(kTrackInfoSize);
  for (const auto& box : info.pitBoxes) {
    for (float f : box) PutFloat(out, f);
  }
  for (float f : info.podiumEye) PutFloat(out, f);
  // Nine zero floats, 36 bytes, take the offset from 204 to 240. After them come 48 bytes of
  // sector times (to 288) and 32 × 48 driver bytes, ending at 1824.
  for (int i = 0; i < 9; ++i) PutFloat(out, 0.0f);
  for (const auto& sector : info.sectorTimes) {
    for (float f : sector) PutFloat(out, f);
  }
  for (const auto& driver : info.driverTimes) {
    for (const auto& sector : driver) {
      for (float f : sector) PutFloat(out, f);
    }
  }
  return out;
}

}  // namespace track
