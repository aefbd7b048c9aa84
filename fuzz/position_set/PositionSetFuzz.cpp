// Fuzzes the position set reader: it keeps only entries the input holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/files/io_MemoryStream.h"
#include "server/race/trk_GridPositions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  io_MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false);
  std::vector<trk_Position> entries;
  trk_GridPositions::ReadEntries(&stream, "fuzz", entries);
  if (!entries.empty() && entries.size() * 16 + 8 > size) __builtin_trap();
  float sum = 0.0f;
  for (const trk_Position& p : entries) sum += p.heading;
  (void)sum;
  return 0;
}
