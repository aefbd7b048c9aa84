#include "tools/track/SurfaceWriter.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "tools/track/Bytes.h"

namespace track {

namespace {

constexpr int kMaxCount = 32768;

std::uint64_t EdgeKey(int from, int to) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) | static_cast<std::uint32_t>(to);
}

}  // namespace

double WindingArea(const SurfaceVertex& a, const SurfaceVertex& b, const SurfaceVertex& c) {
  const double bx = static_cast<double>(b.x) - a.x;
  const double bz = static_cast<double>(b.z) - a.z;
  const double cx = static_cast<double>(c.x) - a.x;
  const double cz = static_cast<double>(c.z) - a.z;
  return bx * cz - bz * cx;
}

SurfacePlane PlaneThrough(const SurfaceVertex& a, const SurfaceVertex& b, const SurfaceVertex& c) {
  const double ux = static_cast<double>(b.x) - a.x, uy = static_cast<double>(b.y) - a.y,
               uz = static_cast<double>(b.z) - a.z;
  const double vx = static_cast<double>(c.x) - a.x, vy = static_cast<double>(c.y) - a.y,
               vz = static_cast<double>(c.z) - a.z;
  double nx = uy * vz - uz * vy;
  double ny = uz * vx - ux * vz;
  double nz = ux * vy - uy * vx;
  if (ny < 0.0) {
    nx = -nx;
    ny = -ny;
    nz = -nz;
  }
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(length > 0.0) || !(ny / length > 1e-6)) throw std::invalid_argument("a surface triangle is vertical or flat");
  const float fy = static_cast<float>(ny / length);
  return SurfacePlane{static_cast<float>(nx / length), fy, static_cast<float>(nz / length), 1.0f / fy};
}

void CompleteSurface(Surface& surface) {
  surface.planes.clear();
  std::unordered_map<std::uint64_t, int> edges;  // directed edge -> triangle * 3 + edge
  edges.reserve(surface.triangles.size() * 3);
  for (std::size_t t = 0; t < surface.triangles.size(); ++t) {
    SurfaceTriangle& tri = surface.triangles[t];
    const SurfaceVertex& a = surface.vertices.at(static_cast<std::size_t>(tri.vertex[0]));
    const SurfaceVertex& b = surface.vertices.at(static_cast<std::size_t>(tri.vertex[1]));
    const SurfaceVertex& c = surface.vertices.at(static_cast<std::size_t>(tri.vertex[2]));
    if (!(WindingArea(a, b, c) > 0.0))
      throw std::invalid_argument("surface triangle " + std::to_string(t) + " is wound the wrong way");
    tri.plane = static_cast<int>(surface.planes.size());
    surface.planes.push_back(PlaneThrough(a, b, c));
    for (int k = 0; k < 3; ++k) {
      tri.neighbour[k] = -1;
      const std::uint64_t key = EdgeKey(tri.vertex[k], tri.vertex[(k + 1) % 3]);
      if (!edges.emplace(key, static_cast<int>(t) * 3 + k).second)
        throw std::invalid_argument("a surface edge is run the same way by two triangles");
    }
  }
  for (std::size_t t = 0; t < surface.triangles.size(); ++t) {
    SurfaceTriangle& tri = surface.triangles[t];
    for (int k = 0; k < 3; ++k) {
      const auto other = edges.find(EdgeKey(tri.vertex[(k + 1) % 3], tri.vertex[k]));
      if (other != edges.end()) tri.neighbour[k] = other->second / 3;
    }
  }
}

std::vector<std::uint8_t> SurfaceFileBytes(const Surface& surface) {
  const int triangles = static_cast<int>(surface.triangles.size());
  const int vertices = static_cast<int>(surface.vertices.size());
  const int planes = static_cast<int>(surface.planes.size());
  if (triangles == 0) throw std::invalid_argument("a track surface needs a triangle");
  if (triangles > kMaxCount || vertices > kMaxCount || planes > kMaxCount)
    throw std::invalid_argument("a track surface has more than 32768 triangles, vertices or planes");
  std::vector<std::uint8_t> out;
  out.reserve(16 + 16 * static_cast<std::size_t>(triangles + vertices + planes));
  PutWord(out, 0);
  PutInt(out, triangles);
  for (const SurfaceTriangle& t : surface.triangles) {
    for (int v : t.vertex) {
      if (v < 0 || v >= vertices) throw std::invalid_argument("a surface triangle names a missing vertex");
      PutHalf(out, v);
    }
    if (t.plane < 0 || t.plane >= planes) throw std::invalid_argument("a surface triangle names a missing plane");
    PutHalf(out, t.plane);
    for (int n : t.neighbour) {
      if (n < -1 || n >= triangles) throw std::invalid_argument("a surface triangle names a missing neighbour");
      PutHalf(out, n);
    }
    out.push_back(t.kind);
    out.push_back(t.light);
  }
  PutInt(out, vertices);
  for (const SurfaceVertex& v : surface.vertices) {
    PutFloat(out, v.x);
    PutFloat(out, v.y);
    PutFloat(out, v.z);
    PutFloat(out, 1.0f);
  }
  PutInt(out, planes);
  for (const SurfacePlane& p : surface.planes) {
    PutFloat(out, p.nx);
    PutFloat(out, p.ny);
    PutFloat(out, p.nz);
    PutFloat(out, p.recipNy);
  }
  return out;
}

}  // namespace track
