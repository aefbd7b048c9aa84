// Fuzzes the track surface reader: any bytes are taken whole or refused, and a surface
// that was taken answers every query (walks, heights, the wheel query) without leaving
// its arrays.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/files/io_MemoryStream.h"
#include "server/physics/col_TrackSurface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  col_TrackSurface* s = col_TrackSurface::Get();
  s->Free();
  io_MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false);
  if (!s->Read(&stream, "fuzz")) {
    if (s->TriangleCount() != 0) __builtin_trap();
    return 0;
  }
  // Query points taken from the input's first bytes, and every vertex.
  float coords[4] = {0.0f, 0.0f, 1.0f, -1.0f};
  std::memcpy(coords, data, size < sizeof coords ? size : sizeof coords);
  int hint = -1;
  for (int v = 0; v < s->VertexCount() && v < 64; ++v) {
    const Vec4& p = s->Vertex(v);
    for (float dx : {coords[0], 0.5f, -0.25f}) {
      const float x = p.x + dx;
      const float z = p.z + coords[1];
      const int found = s->Locate(hint, x, z);
      if (found < -1 || found >= s->TriangleCount()) __builtin_trap();
      int ok = 0;
      s->HeightAtXZ(x, z, hint, ok);
      float height = 0.0f;
      col_SurfaceContact contact{};
      const int answer = s->ContactQuery(x, z, height, hint, contact);
      if (answer < -1 || answer > 1 || hint < -1 || hint >= s->TriangleCount()) __builtin_trap();
    }
  }
  return 0;
}
