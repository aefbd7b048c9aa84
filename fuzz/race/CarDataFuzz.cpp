// Fuzzes the car data reader: a file shorter than its 64 bytes is refused with the
// points kept; any other gives five points with w = 1, reading nothing past the input.
#include <cstddef>
#include <cstdint>

#include "core/files/io_MemoryStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "server/race/info_Team.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  io_MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false);
  Vec4 points[info_Team::kCarPointCount] = {};
  const bool read = info_Team::ReadCarData(&stream, "fuzz", points);
  if (read != (size >= static_cast<std::size_t>(info_Team::kCarDataBytes))) __builtin_trap();
  for (const Vec4& point : points) {
    if (point.w != (read ? 1.0f : 0.0f)) __builtin_trap();
  }
  return 0;
}
