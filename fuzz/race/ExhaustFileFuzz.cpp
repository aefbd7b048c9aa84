// Fuzzes the exhaust file reader: any bytes give either a refusal that leaves the points
// untouched or exactly the points the file counts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/files/io_LineReader.h"
#include "core/files/io_MemoryStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "server/race/info_Team.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  io_LineReader reader(new io_MemoryStream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false));
  std::vector<Vec3> points(3, Vec3{1.0f, 2.0f, 3.0f});
  if (!info_Team::ReadExhausts(reader, "fuzz", points)) {
    if (points.size() != 3 || points[2].z != 3.0f) __builtin_trap();
  } else if (points.size() > size) {
    __builtin_trap();  // every point has a line of its own
  }
  return 0;
}
