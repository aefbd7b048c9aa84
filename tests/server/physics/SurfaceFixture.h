// Small track surfaces for the surface tests: a grid of square cells over a sloping
// plane, written with the track tools' surface writer.
#pragma once

#include <cstdint>
#include <vector>

#include "core/files/io_MemoryStream.h"
#include "server/physics/col_TrackSurface.h"
#include "tools/track/SurfaceWriter.h"

namespace surfacetest {

inline constexpr float kCell = 4.0f;

// The height of the fixture's ground at (x, z).
inline float Ground(float x, float z) { return 0.1f * x + 0.05f * z + 2.0f; }

// columns x rows cells from (0, 0), each cut into two triangles.
inline track::Surface Grid(int columns, int rows) {
  track::Surface s;
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      const float x = kCell * static_cast<float>(c);
      const float z = kCell * static_cast<float>(r);
      s.vertices.push_back({x, Ground(x, z), z});
    }
  }
  auto at = [columns](int c, int r) { return r * (columns + 1) + c; };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      track::SurfaceTriangle a;
      a.vertex[0] = at(c, r);
      a.vertex[1] = at(c + 1, r);
      a.vertex[2] = at(c, r + 1);
      a.kind = static_cast<std::uint8_t>(1 + c);
      track::SurfaceTriangle b;
      b.vertex[0] = at(c + 1, r);
      b.vertex[1] = at(c + 1, r + 1);
      b.vertex[2] = at(c, r + 1);
      b.kind = a.kind;
      s.triangles.push_back(a);
      s.triangles.push_back(b);
    }
  }
  track::CompleteSurface(s);
  return s;
}

// Reads bytes into the program's surface; true when it took them.
inline bool ReadSurface(const std::vector<std::uint8_t>& bytes) {
  io_MemoryStream stream(const_cast<std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), false);
  return col_TrackSurface::Get()->Read(&stream, "test");
}

// Every triangle whose edge test takes the point, by brute force.
inline std::vector<int> TrianglesUnder(const col_TrackSurface& s, float x, float z) {
  std::vector<int> out;
  const Vec4 p{x, 0.0f, z, 1.0f};
  for (int t = 0; t < s.TriangleCount(); ++t) {
    const col_SurfaceTriangle& tri = s.Triangle(t);
    if (col_TriangleTest(s.Vertex(tri.vertex[0]), s.Vertex(tri.vertex[1]), s.Vertex(tri.vertex[2]), p) == 1)
      out.push_back(t);
  }
  return out;
}

}  // namespace surfacetest
