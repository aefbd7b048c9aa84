/*
 * Builds and serialises track surfaces: triangles over shared vertices, each with a plane and
 * links to the triangles across its three edges. CompleteSurface has to run before
 * SurfaceFileBytes. It checks each triangle's winding, gives each triangle its own plane through
 * PlaneThrough, and fills in neighbours from a table of directed edges indexed by vertex.
 * SurfaceFileBytes then checks counts and indices and writes 16-byte records for triangles,
 * vertices and planes.
 */
#include "tools/track/SurfaceWriter.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/track/Bytes.h"

namespace track {

namespace {

// Indices are written as 16-bit values; with at most 32768 items the largest index, 32767, still
// fits a signed int16.
constexpr int kMaxCount = 32768;

}  // namespace

// Works in double on differences of floats. For example, a = (0, 0), b = (1, 0) and c = (0, 1) in
// x-z give 1 × 1 − 0 × 0 = 1, positive, which is counter-clockwise with z up.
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
  // Flipping makes ny non-negative, so the normal points up whichever way the triangle is wound.
  if (ny < 0.0) {
    nx = -nx;
    ny = -ny;
    nz = -nz;
  }
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // The negated comparisons also reject NaN. Requiring ny / length > 1e-6 keeps recipNy = 1 / ny
  // finite.
  if (!(length > 0.0) || !(ny / length > 1e-6)) throw std::invalid_argument("a surface triangle is vertical or flat");
  const float fy = static_cast<float>(ny / length);
  // Example: a = (0, 0, 0), b = (0, 0, 1), c = (1, 1, 0) give n = (−1, 1, 0) and length √2, so the
  // plane is (−0.707, 0.707, 0, 1.414).
  return SurfacePlane{static_cast<float>(nx / length), fy, static_cast<float>(nz / length), 1.0f / fy};
}

void CompleteSurface(Surface& surface) {
  // The planes are rebuilt from scratch, so calling this again does not pile up planes. When every
  // triangle passes, triangle t gets plane t.
  surface.planes.clear();
  // The triangles are checked in order; a fault of triangle t is reported unless an edge
  // of an earlier triangle was already run the same way twice.
  std::exception_ptr fault;
  // The number of triangles that passed. It stops at the first failing one, so the edge table
  // below covers only triangles whose vertex indices were checked by at().
  std::size_t checked = 0;
  for (; checked < surface.triangles.size(); ++checked) {
    SurfaceTriangle& tri = surface.triangles[checked];
    try {
      // A negative or too-large index makes at() throw std::out_of_range. That exception is held
      // and rethrown like the others rather than turned into std::invalid_argument.
      const SurfaceVertex& a = surface.vertices.at(static_cast<std::size_t>(tri.vertex[0]));
      const SurfaceVertex& b = surface.vertices.at(static_cast<std::size_t>(tri.vertex[1]));
      const SurfaceVertex& c = surface.vertices.at(static_cast<std::size_t>(tri.vertex[2]));
      if (!(WindingArea(a, b, c) > 0.0))
        throw std::invalid_argument("surface triangle " + std::to_string(checked) + " is wound the wrong way");
      tri.plane = static_cast<int>(surface.planes.size());
      surface.planes.push_back(PlaneThrough(a, b, c));
    } catch (...) {
      fault = std::current_exception();
      break;
    }
    // Neighbours are reset only for triangles that passed; the second loop fills them in
    // afterwards.
    for (int& n : tri.neighbour) n = -1;
  }

  // The directed edges leaving each vertex, (to, triangle): those of vertex v in
  // out[first[v]] to out[first[v + 1] - 1]. A triangle's neighbour across an edge is the
  // triangle that runs it the other way. (A circuit's surface has some 100,000 edges; a
  // vertex leads out of six at most.)
  std::vector<int> first(surface.vertices.size() + 1, 0);
  // A counting pass: every triangle corner at v has one edge leaving v, so first[v + 1] counts
  // them. For triangles (0,1,2) and (0,2,3) the counts are 2, 1, 2, 1, and the prefix sum below
  // turns them into the starts 0, 2, 3, 5, 6.
  for (std::size_t t = 0; t < checked; ++t) {
    for (int v : surface.triangles[t].vertex) ++first[static_cast<std::size_t>(v) + 1];
  }
  for (std::size_t v = 1; v < first.size(); ++v) first[v] += first[v - 1];
  // end[v] is the fill cursor for v's slice. leaving(from) spans only the edges filed so far, so
  // the duplicate check compares each edge with earlier triangles only. Once all are filed, end[v]
  // equals first[v + 1].
  std::vector<int> end(first.begin(), first.end() - 1);
  std::vector<std::pair<int, int>> out(static_cast<std::size_t>(first.back()));
  auto leaving = [&](int from) {
    return std::make_pair(out.begin() + first[static_cast<std::size_t>(from)],
                          out.begin() + end[static_cast<std::size_t>(from)]);
  };
  for (std::size_t t = 0; t < checked; ++t) {
    const SurfaceTriangle& tri = surface.triangles[t];
    for (int k = 0; k < 3; ++k) {
      const int from = tri.vertex[k], to = tri.vertex[(k + 1) % 3];
      const auto [begin, stop] = leaving(from);
      for (auto e = begin; e != stop; ++e) {
        // This throw happens before any held fault is rethrown, so a same-way edge among earlier
        // triangles is reported in place of a later triangle's fault.
        if (e->first == to) throw std::invalid_argument("a surface edge is run the same way by two triangles");
      }
      out[static_cast<std::size_t>(end[static_cast<std::size_t>(from)]++)] = {to, static_cast<int>(t)};
    }
  }
  if (fault) std::rethrow_exception(fault);
  // Reached only when every triangle passed. The neighbour across from→to is the triangle that
  // filed to→from, looked up among to's leaving edges. In (0,1,2) and (0,2,3), the first
  // triangle's edge 2→0 finds 0→2 of the second, so its neighbour[2] is 1. Unmatched edges stay
  // -1.
  for (SurfaceTriangle& tri : surface.triangles) {
    for (int k = 0; k < 3; ++k) {
      const int from = tri.vertex[k], to = tri.vertex[(k + 1) % 3];
      const auto [begin, stop] = leaving(to);
      for (auto e = begin; e != stop; ++e) {
        if (e->first == from) tri.neighbour[k] = e->second;
      }
    }
  }
}

std::vector<std::uint8_t> SurfaceFileBytes(const Surface& surface) {
  const int triangles = static_cast<int>(surface.triangles.size());
  const int vertices = static_cast<int>(surface.vertices.size());
  const int planes = static_cast<int>(surface.planes.size());
  // Empty vertex or plane arrays are not refused here, but then any triangle's index check fails.
  if (triangles == 0) throw std::invalid_argument("a track surface needs a triangle");
  if (triangles > kMaxCount || vertices > kMaxCount || planes > kMaxCount)
    throw std::invalid_argument("a track surface has more than 32768 triangles, vertices or planes");
  std::vector<std::uint8_t> out;
  // 16 bytes of header and counts (the header word and three counts), and 16 bytes per triangle,
  // vertex or plane record.
  out.reserve(16 + 16 * static_cast<std::size_t>(triangles + vertices + planes));
  PutWord(out, 0);
  PutInt(out, triangles);
  for (const SurfaceTriangle& t : surface.triangles) {
    for (int v : t.vertex) {
      if (v < 0 || v >= vertices) throw std::invalid_argument("a surface triangle names a missing vertex");
      // The index is checked before it is written, so PutHalf's cut to 16 bits never loses a set
      // bit.
      PutHalf(out, v);
    }
    if (t.plane < 0 || t.plane >= planes) throw std::invalid_argument("a surface triangle names a missing plane");
    PutHalf(out, t.plane);
    for (int n : t.neighbour) {
      if (n < -1 || n >= triangles) throw std::invalid_argument("a surface triangle names a missing neighbour");
      // -1 is written as FF FF, the mark for a boundary edge.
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
