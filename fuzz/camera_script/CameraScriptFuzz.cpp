// Fuzzes the race director's camera script reader: any text gives at least one position
// and at least the track's camera points, every position with a shot, and nothing is
// read past the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/files/io_LineReader.h"
#include "core/files/io_MemoryStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "tv/camera/cam_DirectorPosition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  // The camera point count comes from the input's size, so both orders of script count
  // and point count are met.
  const int points = static_cast<int>(size % 24);
  std::vector<std::uint8_t> bytes(data, data + size);
  io_LineReader reader(new io_MemoryStream(bytes.data(), static_cast<int>(size), false));
  std::vector<cam_DirectorPosition> positions;
  cam_ReadCameraScript(reader, positions, points, "fuzz");
  if (positions.empty() || static_cast<int>(positions.size()) < points) __builtin_trap();
  if (positions.size() > static_cast<std::size_t>(kDirectorScriptPositionsMax) && positions.size() > 24u)
    __builtin_trap();
  for (const cam_DirectorPosition& p : positions) {
    if (p.shots.empty() || (p.open != 0 && p.open != 1)) __builtin_trap();
  }
  cam_AnchorPositions(positions, nullptr);
  for (const cam_DirectorPosition& p : positions) {
    if (p.start != -1 || p.end != 99999) __builtin_trap();
  }
  return 0;
}
