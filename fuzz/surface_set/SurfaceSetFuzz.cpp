// Fuzzes the surface set reader: every name it gives is at most 31 bytes and lies inside
// the input, and it never reads past the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/io_MemoryStream.h"
#include "server/physics/SurfaceSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  io_MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false);
  int version = 0;
  std::vector<std::string> names;
  SurfaceSet::ReadEntries(&stream, "fuzz", version, names);
  std::size_t bytes = 8;
  for (const std::string& name : names) {
    if (name.size() > static_cast<std::size_t>(SurfaceSet::kMaxNameLength)) __builtin_trap();
    bytes += 4 + name.size();
  }
  if (!names.empty() && bytes > size) __builtin_trap();
  return 0;
}
