// Fuzzes the loading screen's table reader ("resource\loading.bin"): any bytes give at
// most the records the file holds, each name terminated inside its 28 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "render/device/gfx_LoadingScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  fuzz::ServeFiles({{"resource\\loading.bin", data, size}});
  LoadingScreen_ReadTable();
  const std::vector<gfx_LoadingRecord>& table = LoadingScreen_Table();
  if (table.size() > size / sizeof(gfx_LoadingRecord)) __builtin_trap();
  for (const gfx_LoadingRecord& record : table)
    if (std::memchr(record.name, 0, sizeof record.name) == nullptr) __builtin_trap();
  return 0;
}
