// Fuzzes the driver-list file reader: any bytes give either a refusal that adds nothing
// or at most a grid's worth of terminated names.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/files/io_LineReader.h"
#include "core/files/io_MemoryStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "server/race/race_DriverList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  io_LineReader reader(new io_MemoryStream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false));
  std::vector<race_DriverList::DriverName> names;
  if (!race_DriverList::ReadNames(reader, "fuzz", names)) {
    if (!names.empty()) __builtin_trap();
    return 0;
  }
  if (names.size() > static_cast<std::size_t>(race_DriverList::kMaxEntries)) __builtin_trap();
  for (const race_DriverList::DriverName& name : names) {
    if (std::memchr(name.text, 0, sizeof name.text) == nullptr) __builtin_trap();
  }
  return 0;
}
