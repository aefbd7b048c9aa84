// Fuzzes both forms of the track outlines: the first byte picks the form; any bytes are
// refused or give 17 outlines of one count whose points lie inside what was read.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/memory/mem_Heap.h"
#include "frontend/outline/fe_TrackOutline.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  if (size < 1 || size > (1 << 22)) return 0;
  const bool binary = data[0] & 1;
  const int n = static_cast<int>(size - 1);
  int read;
  if (binary) {
    auto* buffer = static_cast<std::uint8_t*>(Mem_Alloc(n + 1));
    std::memcpy(buffer, data + 1, static_cast<std::size_t>(n));
    read = fe_ReadOutlineBinary(buffer, n);
    if (read && (g_OutlineFile == nullptr ||
                 reinterpret_cast<std::uint8_t*>(g_TrackOutlines[16] + 3 * g_OutlinePoints) > g_OutlineFile + n))
      __builtin_trap();
  } else {
    read = fe_ReadOutlineText(reinterpret_cast<const char*>(data + 1), n);
  }
  if (read) {
    if (g_OutlinePoints < 1) __builtin_trap();
    for (float* points : g_TrackOutlines) {
      volatile float last = points[3 * g_OutlinePoints - 1];
      (void)last;
    }
  }
  fe_ReleaseTrackOutlines();
  return 0;
}
