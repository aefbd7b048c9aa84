// Fuzzes the pit-strategy reader: any bytes give either a refusal that keeps the table or
// eleven entries whose stop counts the pit planner can use.
#include <cstddef>
#include <cstdint>

#include "core/files/io_LineReader.h"
#include "core/files/io_MemoryStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "server/race/info_Track.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  io_LineReader reader(new io_MemoryStream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false));
  info_PitStrategy table[info_Track::kStrategyCount];
  info_Track::DefaultStrategy(table);
  if (info_Track::ReadStrategy(reader, "fuzz", table)) {
    for (const info_PitStrategy& entry : table) {
      if (entry.stops < 0 || entry.stops > info_Track::kMaxStops) __builtin_trap();
    }
  } else {
    for (int i = 0; i < info_Track::kStrategyCount; ++i) {
      if (table[i].id != i || table[i].stops != 1) __builtin_trap();
    }
  }
  return 0;
}
