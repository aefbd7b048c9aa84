// Fuzzes the solid shape reader: a shape is read whole or refused, never past the input.
#include <cstddef>
#include <cstdint>

#include "core/files/io_MemoryStream.h"
#include "server/physics/col_SolidShape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  io_MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false);
  col_SolidShape shape;
  const bool read = shape.Read(&stream, "fuzz");
  if (!read && shape.PointCount() != 8) __builtin_trap();
  if (read && static_cast<std::size_t>(shape.PointCount()) * 12 + 32 > size) __builtin_trap();
  return 0;
}
