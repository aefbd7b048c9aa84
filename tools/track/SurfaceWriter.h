// Writes track surface files (".sod"), little-endian: a header word (0), the triangle
// count T, T triangles {int16 V0, V1, V2, plane, neighbour across V0-V1, V1-V2, V2-V0
// (-1 on the boundary); u8 kind; u8 light}, the vertex count V, V vertices {x, y, z,
// w = 1}, the plane count P, P planes {nx, ny, nz, 1 / ny}.
//
// A point lies inside a triangle when, for every edge (Vi, Vj), e = Vi - Vj and
// d = P - Vj give e.x d.z - e.z d.x <= 0: the triangles go round counter-clockwise with
// x to the right and z up, (V1 - V0) x (V2 - V0) > 0 in the x-z plane.
#pragma once

#include <cstdint>
#include <vector>

namespace track {

struct SurfaceVertex {
  float x, y, z;
};

struct SurfacePlane {
  float nx, ny, nz;
  float recipNy;
};

struct SurfaceTriangle {
  int vertex[3];
  int plane = 0;
  int neighbour[3] = {-1, -1, -1};
  std::uint8_t kind = 1;
  std::uint8_t light = 200;
};

struct Surface {
  std::vector<SurfaceVertex> vertices;
  std::vector<SurfaceTriangle> triangles;
  std::vector<SurfacePlane> planes;
};

// The plane through three points, its normal pointing up. Throws std::invalid_argument
// for a triangle that is vertical or has no area.
SurfacePlane PlaneThrough(const SurfaceVertex& a, const SurfaceVertex& b, const SurfaceVertex& c);
// Twice the signed area of the triangle in the x-z plane, (b - a) x (c - a): positive
// when it is wound as the surface needs.
double WindingArea(const SurfaceVertex& a, const SurfaceVertex& b, const SurfaceVertex& c);
// Gives every triangle its own plane (PlaneThrough) and links neighbours across shared
// edges. Throws std::invalid_argument when a triangle is wound the wrong way or an
// edge is shared by more than two triangles, or by two that run it the same way.
void CompleteSurface(Surface& surface);

// The file's bytes. Throws std::invalid_argument when a count passes 32768, an index
// lies outside its array, or there is no triangle.
std::vector<std::uint8_t> SurfaceFileBytes(const Surface& surface);

}  // namespace track
