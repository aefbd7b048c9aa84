// Fuzzes both skin weight readers (the first byte chooses the binary or the text form):
// any bytes are refused or give exactly the count of entries the header names, which
// the check then holds against a mesh of (second byte) skin vertices.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/console/tok_Reader.h"
#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "fuzz/support/FuzzSupport.h"
#include "render/model/SkinNode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  if (size < 2) return 0;
  s32 header[6] = {};
  SkinWeightEntry* entries = nullptr;
  bool ok = false;
  auto* copy = static_cast<std::uint8_t*>(Mem_Alloc(static_cast<int>(size)));
  std::memcpy(copy, data + 2, size - 2);
  if (data[0] & 1) {
    io_MemoryStream stream(copy, static_cast<int>(size - 2), false);
    ok = Skin_ReadBinary(&stream, header, &entries, "fuzz");
    if (ok && 24 + static_cast<long long>(header[0]) * 48 > static_cast<long long>(size - 2)) __builtin_trap();
  } else {
    tok_Reader* reader = tok_Reader::OpenStream(new io_MemoryStream(copy, static_cast<int>(size - 2), false));
    ok = Skin_ReadText(reader, header, &entries, "fuzz");
    tok_Reader::Close(reader);
  }
  if (ok) {
    if (header[0] < 0 || !entries) __builtin_trap();
    if (Skin_CheckEntries(header, entries, data[1], "fuzz")) {
      for (s32 i = 0; i < header[0]; ++i)
        if (entries[i].vertex < 0 || entries[i].vertex >= data[1]) __builtin_trap();
    }
  }
  delete[] entries;
  Mem_Free(copy);
  return 0;
}
