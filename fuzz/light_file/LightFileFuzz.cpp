// Fuzzes the light list reader (".lts"): any bytes give either an empty list or records
// whose names are terminated inside their field, each found again by its name.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/support/FuzzSupport.h"
#include "render/mesh/gfx_LightFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  fuzz::ServeFiles({{"props\\fuzz.lts", data, size}});
  gfx_LightFile lights("props\\fuzz.lts");
  if (lights.Count() < 0) __builtin_trap();
  for (int i = 0; i < lights.Count(); ++i) {
    const gfx_LightFile::Record& record = lights.Get(i);
    if (std::memchr(record.name, 0, gfx_LightFile::kNameSize) == nullptr) __builtin_trap();
    const gfx_LightFile::Record* found = lights.Find(record.name);
    if (found == nullptr || std::strcmp(found->name, record.name) != 0) __builtin_trap();
  }
  return 0;
}
