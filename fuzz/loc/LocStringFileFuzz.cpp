// Fuzzes the string-table reader: any bytes either give an empty table or a table
// whose every string is terminated inside it, with the length its offsets give.
#include <cstddef>
#include <cstdint>

#include "core/files/io_MemoryStream.h"
#include "core/text/loc_StringFile.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  io_MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false);
  loc_StringFile file;
  const bool read = file.Read(&stream);
  if (!read && file.Count() != 0) __builtin_trap();
  for (int id = -1; id <= file.Count(); ++id) {
    const wchar16* s = file.Get(id);
    int n = 0;
    while (s[n] != 0) ++n;  // an unterminated string reads past the table
    if (n > file.Length(id)) __builtin_trap();
  }
  return 0;
}
