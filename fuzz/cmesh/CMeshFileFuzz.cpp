// Fuzzes the skin mesh reader: any bytes are refused whole or give arrays whose every
// polygon, vertex and position index lies inside its array.
#include <cstddef>
#include <cstdint>

#include "core/files/io_MemoryStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "render/mesh/CMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  io_MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false);
  CMesh_Source s{};
  if (CMesh_ReadSource(&stream, &s, "fuzz")) {
    if (s.textureCount > CMesh::kTextureSlots) __builtin_trap();
    for (s32 i = 0; i < s.polygonCount; ++i) {
      const CMesh_FilePolygon& p = s.polygons[i];
      if (p.count < 1 || p.count > 5) __builtin_trap();
      for (int k = 0; k < p.count; ++k) {
        const int slot = s.storedOrder || k > 1 ? k : 1 - k;
        const CMesh_FileVertex& v = s.vertices[p.vertices[slot]];
        if (s.positions[v.position].normal >= s.normalCount) __builtin_trap();
      }
    }
    CMesh_FreeSource(&s);
  }
  return 0;
}
