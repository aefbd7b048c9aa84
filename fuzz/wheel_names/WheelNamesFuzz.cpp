// Fuzzes the wheel-style names reader: at most eleven names, each terminated within its
// 32-byte slot.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/files/io_LineReader.h"
#include "core/files/io_MemoryStream.h"
#include "game/car/whl_WheelRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  io_MemoryStream* stream = new io_MemoryStream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false);
  char names[11][32] = {};
  int n = 0;
  {
    io_LineReader reader(stream);
    n = whl_ReadWheelNames(reader, names);
  }
  if (n < 0 || n > 11) __builtin_trap();
  for (const auto& name : names)
    if (std::memchr(name, 0, sizeof name) == nullptr) __builtin_trap();
  return 0;
}
