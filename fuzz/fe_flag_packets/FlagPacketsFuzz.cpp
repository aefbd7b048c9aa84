// Fuzzes the flag packet files: any bytes are refused or give a file whose packets lie
// inside it, each of the size its header gives.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/memory/mem_Heap.h"
#include "frontend/gadget/fe_FlagPackets.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  if (size > (1 << 22)) return 0;
  auto* buffer = static_cast<std::uint8_t*>(Mem_Alloc(static_cast<int>(size) + 1));
  std::memcpy(buffer, data, size);
  fe_FlagFile* file = fe_MakeFlagFile(buffer, static_cast<int>(size), "fuzz");
  if (!file) return 0;
  if (file->count < 1 || file->qwords < 2) __builtin_trap();
  for (int i = 0; i < file->count; ++i) {
    const std::uint8_t* p = file->packets[i];
    if (p < file->buffer + kFlagHeaderBytes || p + file->qwords * 16 > file->buffer + file->size) __builtin_trap();
    volatile std::uint8_t last = p[file->qwords * 16 - 1];
    (void)last;
  }
  fe_FreeFlagPackets(file);
  return 0;
}
