#include "server/physics/col_TrackSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/memory/mem_Heap.h"
#include "core/system/FatalErrorScreen.h"
#include "render/mesh/LodMeshInstance.h"

col_TrackSurface* col_TrackSurface::s_pCurrent = nullptr;
unsigned long long col_TrackSurface::s_FallbackScans = 0;
std::vector<col_TrackSurface::WalkTriangle> col_TrackSurface::s_Walk;
std::vector<float> col_TrackSurface::s_CentroidXZ;
col_TrackSurface::CentroidGrid col_TrackSurface::s_Grid;

namespace {

col_TrackSurface* s_pSurface = nullptr;

// The surface as the LOD meshes' lighting reads it: the program's current surface, found
// through the module pointer at every question, so that it never outlives the surface.
class LightingSurface : public LodMeshSurface {
 public:
  s32 LocateFrom(const Vec4& position, s32 hint) override {
    const col_TrackSurface* surface = col_TrackSurface::Current();
    if (surface == nullptr || surface->TriangleCount() == 0) return -1;
    const int t = surface->LocateFrom(position, hint);
    // Off the mesh (a car in the air over its edge) the nearest triangle lights it.
    return t >= 0 ? t : surface->NearestTriangle(position.x, position.z);
  }
  s32 GetShade(s32 triangle) const override {
    const col_TrackSurface* surface = col_TrackSurface::Current();
    if (surface == nullptr || triangle < 0 || triangle >= surface->TriangleCount()) return 0;
    return surface->Triangle(triangle).light;
  }
};
LightingSurface s_Lighting;

// A little-endian 32-bit field; false when the stream ends first.
bool ReadWord(io_Stream* stream, void* out) {
  if (stream->Available() < 4) return false;
  stream->Read(out, 4);
  return true;
}

// A count followed by count records of 16 bytes: the count must fit 16-bit indices and
// the records the stream.
bool ReadCount(io_Stream* stream, s32* count) {
  if (!ReadWord(stream, count)) return false;
  return *count >= 0 && *count <= col_TrackSurface::kMaxCount && stream->Available() / 16 >= *count;
}

template <typename T>
void ReadRecords(io_Stream* stream, std::vector<T>& out, s32 count) {
  static_assert(sizeof(T) == 16);
  out.resize(static_cast<std::size_t>(count));
  if (count > 0) stream->Read(out.data(), count * 16);
}

// The y component of d x e for e = vi - vj and d = p - vj: not positive inside.
inline float EdgeSide(const Vec4& vi, const Vec4& vj, const Vec4& p) {
  const float ex = vi.x - vj.x;
  const float ez = vi.z - vj.z;
  const float dx = p.x - vj.x;
  const float dz = p.z - vj.z;
  return dz * ex - dx * ez;
}

// EdgeSide on the x and z of (vi, vj, p).
inline float EdgeSideXZ(float xi, float zi, float xj, float zj, float px, float pz) {
  const float ex = xi - xj;
  const float ez = zi - zj;
  const float dx = px - xj;
  const float dz = pz - zj;
  return dz * ex - dx * ez;
}

}  // namespace

int col_TriangleTest(const Vec4& v0, const Vec4& v1, const Vec4& v2, const Vec4& p) {
  // Each edge's value scaled by 10000 and clipped against 1.0: outside beyond 0.0001.
  if (EdgeSide(v0, v1, p) * 10000.0f > 1.0f) return 2;
  if (EdgeSide(v1, v2, p) * 10000.0f > 1.0f) return 3;
  if (EdgeSide(v2, v0, p) * 10000.0f > 1.0f) return 4;
  return 1;
}

// ---------------------------------------------------------------------------------------
// Lifetime

// mend: the LOD meshes were never handed a surface, so a car's light stayed at 255
// whatever lay under it; the surface now offers itself to their lighting while it exists.
col_TrackSurface::col_TrackSurface() {
  s_pCurrent = this;
  LodMeshInstance::SetTrackSurface(&s_Lighting);
}

col_TrackSurface::~col_TrackSurface() {
  Free();
  if (s_pCurrent == this) s_pCurrent = nullptr;
  if (LodMeshInstance::GetTrackSurface() == &s_Lighting) LodMeshInstance::SetTrackSurface(nullptr);
}

col_TrackSurface* col_TrackSurface::Get() {
  if (s_pSurface == nullptr) s_pSurface = new col_TrackSurface;
  return s_pSurface;
}

void col_TrackSurface::Destroy() {
  delete s_pSurface;
  s_pSurface = nullptr;
}

void col_TrackSurface::ForgetMachine() {
  s_pSurface = nullptr;
  s_pCurrent = nullptr;
  mem_HostAllocScope host;
  std::vector<WalkTriangle>().swap(s_Walk);
  std::vector<float>().swap(s_CentroidXZ);
  s_Grid = CentroidGrid{};
}

// ---------------------------------------------------------------------------------------
// Loading

int col_TrackSurface::Load(const char* name) {
  Free();
  io_Stream* stream = fs_FileSystem::Get().OpenWithExtension(name, ".sod");
  const bool read = stream != nullptr && Read(stream, name);
  delete stream;
  if (!read) FatalErrorScreen("Failed to load track: %s\n", name);
  m_Loaded = 1;
  return TriangleCount();
}

bool col_TrackSurface::Read(io_Stream* stream, const char* label) {
  // mend: the counts and the 16-bit indices were taken as they stood, so a damaged file
  // sized the arrays from any count, read past its end and left indices that the walk
  // followed outside the arrays; a plane with a zero normal y gave an infinite height.
  // Everything is checked before the surface changes: a damaged file is refused whole.
  s32 header = 0;
  s32 triangleCount = 0;
  s32 vertexCount = 0;
  s32 planeCount = 0;
  std::vector<col_SurfaceTriangle> triangles;
  std::vector<Vec4> vertices;
  std::vector<col_SurfacePlane> planes;
  if (!ReadWord(stream, &header) || !ReadCount(stream, &triangleCount)) {
    std::fprintf(stderr, "Track surface %s.sod: the triangle count does not fit the file or 16-bit indices\n", label);
    return false;
  }
  ReadRecords(stream, triangles, triangleCount);
  if (!ReadCount(stream, &vertexCount)) {
    std::fprintf(stderr, "Track surface %s.sod: the vertex count does not fit the file or 16-bit indices\n", label);
    return false;
  }
  ReadRecords(stream, vertices, vertexCount);
  if (!ReadCount(stream, &planeCount)) {
    std::fprintf(stderr, "Track surface %s.sod: the plane count does not fit the file or 16-bit indices\n", label);
    return false;
  }
  ReadRecords(stream, planes, planeCount);
  if (triangleCount == 0) {
    std::fprintf(stderr, "Track surface %s.sod holds no triangle\n", label);
    return false;
  }
  for (s32 t = 0; t < triangleCount; ++t) {
    const col_SurfaceTriangle& tri = triangles[static_cast<std::size_t>(t)];
    bool sound = tri.plane >= 0 && tri.plane < planeCount;
    for (int k = 0; k < 3; ++k) {
      sound = sound && tri.vertex[k] >= 0 && tri.vertex[k] < vertexCount;
      sound = sound && tri.neighbour[k] >= -1 && tri.neighbour[k] < triangleCount;
    }
    if (!sound) {
      std::fprintf(stderr, "Track surface %s.sod: triangle %d names a vertex, plane or neighbour that does not exist\n",
                   label, t);
      return false;
    }
  }
  for (s32 p = 0; p < planeCount; ++p) {
    if (!std::isfinite(planes[static_cast<std::size_t>(p)].recipNy)) {
      std::fprintf(stderr, "Track surface %s.sod: plane %d is vertical and gives no height\n", label, p);
      return false;
    }
  }
  std::vector<WalkTriangle> walk;
  MakeWalkTriangles(triangles, vertices, planes, walk);
  s_Walk.swap(walk);
  {
    mem_HostAllocScope host;
    const std::size_t n = triangles.size();
    std::vector<float> centroids(2 * n);
    for (std::size_t t = 0; t < n; ++t) {
      const col_SurfaceTriangle& tri = triangles[t];
      const Vec4& a = vertices[static_cast<std::size_t>(tri.vertex[0])];
      const Vec4& b = vertices[static_cast<std::size_t>(tri.vertex[1])];
      const Vec4& c = vertices[static_cast<std::size_t>(tri.vertex[2])];
      centroids[t] = (a.x + b.x + c.x) * 0.33333334f;
      centroids[n + t] = (a.z + b.z + c.z) * 0.33333334f;
    }
    CentroidGrid grid;
    MakeCentroidGrid(centroids, grid);
    s_CentroidXZ.swap(centroids);
    s_Grid = std::move(grid);
  }
  m_Triangles.swap(triangles);
  m_Vertices.swap(vertices);
  m_Planes.swap(planes);
  return true;
}

void col_TrackSurface::MakeWalkTriangles(const std::vector<col_SurfaceTriangle>& triangles,
                                         const std::vector<Vec4>& vertices,
                                         const std::vector<col_SurfacePlane>& planes,
                                         std::vector<WalkTriangle>& out) {
  mem_HostAllocScope host;
  out.resize(triangles.size());
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    const col_SurfaceTriangle& tri = triangles[t];
    WalkTriangle& w = out[t];
    for (int k = 0; k < 3; ++k) {
      const Vec4& v = vertices[static_cast<std::size_t>(tri.vertex[k])];
      w.x[k] = v.x;
      w.z[k] = v.z;
      w.neighbour[k] = tri.neighbour[k];
    }
    const col_SurfacePlane& n = planes[static_cast<std::size_t>(tri.plane)];
    const Vec4& v0 = vertices[static_cast<std::size_t>(tri.vertex[0])];
    w.d = n.nx * v0.x + n.ny * v0.y + n.nz * v0.z;
    w.nx = n.nx;
    w.nz = n.nz;
    w.recipNy = n.recipNy;
    w.ny = n.ny;
    w.kind = tri.kind;
    w.light = tri.light;
  }
}

int col_TrackSurface::WalkTest(const WalkTriangle& t, float x, float z) {
  if (EdgeSideXZ(t.x[0], t.z[0], t.x[1], t.z[1], x, z) * 10000.0f > 1.0f) return 2;
  if (EdgeSideXZ(t.x[1], t.z[1], t.x[2], t.z[2], x, z) * 10000.0f > 1.0f) return 3;
  if (EdgeSideXZ(t.x[2], t.z[2], t.x[0], t.z[0], x, z) * 10000.0f > 1.0f) return 4;
  return 1;
}

void col_TrackSurface::Free() {
  {
    mem_HostAllocScope host;
    std::vector<WalkTriangle>().swap(s_Walk);
    std::vector<float>().swap(s_CentroidXZ);
    s_Grid = CentroidGrid{};
  }
  std::vector<col_SurfaceTriangle>().swap(m_Triangles);
  std::vector<Vec4>().swap(m_Vertices);
  std::vector<col_SurfacePlane>().swap(m_Planes);
  m_Loaded = 0;
}

// ---------------------------------------------------------------------------------------
// Queries

void col_TrackSurface::TriangleCentroid(int index, Vec4& out) const {
  const col_SurfaceTriangle& t = Triangle(index);
  const Vec4& a = Vertex(t.vertex[0]);
  const Vec4& b = Vertex(t.vertex[1]);
  const Vec4& c = Vertex(t.vertex[2]);
  out.x = (a.x + b.x + c.x) * 0.33333334f;
  out.y = (a.y + b.y + c.y) * 0.33333334f;
  out.z = (a.z + b.z + c.z) * 0.33333334f;
  out.w = (a.w + b.w + c.w) * 0.33333334f;
}

void col_TrackSurface::MakeCentroidGrid(const std::vector<float>& centroids, CentroidGrid& out) {
  mem_HostAllocScope host;
  out = CentroidGrid{};
  const std::size_t n = centroids.size() / 2;
  if (n == 0) return;
  const float* cx = centroids.data();
  const float* cz = cx + n;
  float minX = cx[0], maxX = cx[0], minZ = cz[0], maxZ = cz[0];
  for (std::size_t t = 1; t < n; ++t) {
    minX = std::min(minX, cx[t]);
    maxX = std::max(maxX, cx[t]);
    minZ = std::min(minZ, cz[t]);
    maxZ = std::max(maxZ, cz[t]);
  }
  // A surface with a vertex that is not a finite number has no grid: its searches scan
  // every triangle, which never sees such a centroid as the nearest.
  for (std::size_t t = 0; t < n; ++t) {
    if (!std::isfinite(cx[t]) || !std::isfinite(cz[t])) return;
  }
  // About two centroids to a cell, and no more cells along a side than four to a
  // triangle (a surface that is one long strip).
  const double width = static_cast<double>(maxX) - minX;
  const double depth = static_cast<double>(maxZ) - minZ;
  double cell = std::sqrt(std::max(width * depth, 1e-6) / (0.5 * static_cast<double>(n)));
  cell = std::max({cell, std::max(width, depth) / (4.0 * static_cast<double>(n)), 1e-3});
  out.x0 = minX;
  out.z0 = minZ;
  out.cell = static_cast<float>(cell);
  cell = out.cell;  // the cells' bounds as the search computes them
  out.columns = static_cast<int>(width / cell) + 1;
  out.rows = static_cast<int>(depth / cell) + 1;
  const std::size_t cells = static_cast<std::size_t>(out.columns) * static_cast<std::size_t>(out.rows);
  std::vector<int> cellOf(n);
  out.start.assign(cells + 1, 0);
  for (std::size_t t = 0; t < n; ++t) {
    const int i = std::clamp(static_cast<int>((static_cast<double>(cx[t]) - minX) / cell), 0, out.columns - 1);
    const int j = std::clamp(static_cast<int>((static_cast<double>(cz[t]) - minZ) / cell), 0, out.rows - 1);
    cellOf[t] = j * out.columns + i;
    ++out.start[static_cast<std::size_t>(cellOf[t]) + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) out.start[c + 1] += out.start[c];
  out.items.resize(n);
  std::vector<int> next(out.start.begin(), out.start.end() - 1);
  for (std::size_t t = 0; t < n; ++t) {
    out.items[static_cast<std::size_t>(next[static_cast<std::size_t>(cellOf[t])]++)] = static_cast<int>(t);
  }
}

bool col_TrackSurface::GridNearest(float x, float z, int& index) {
  const CentroidGrid& g = s_Grid;
  if (g.columns == 0 || !std::isfinite(x) || !std::isfinite(z)) return false;
  const std::size_t n = s_CentroidXZ.size() / 2;
  const float* cx = s_CentroidXZ.data();
  const float* cz = cx + n;
  const double cell = g.cell;
  const double fx = (static_cast<double>(x) - g.x0) / cell;
  const double fz = (static_cast<double>(z) - g.z0) / cell;
  const int qi = fx < 0.0 ? 0 : fx >= g.columns ? g.columns - 1 : static_cast<int>(fx);
  const int qj = fz < 0.0 ? 0 : fz >= g.rows ? g.rows - 1 : static_cast<int>(fz);
  // The distances as the scan computes them; of equal distances the lowest index.
  float best = 1e20f;
  index = 0;
  auto look = [&](int i, int j) {
    const std::size_t c = static_cast<std::size_t>(j) * static_cast<std::size_t>(g.columns) + static_cast<std::size_t>(i);
    for (int k = g.start[c]; k < g.start[c + 1]; ++k) {
      const int t = g.items[static_cast<std::size_t>(k)];
      const float dx = x - cx[t];
      const float dz = z - cz[t];
      const float d = dx * dx + dz * dz;
      if (d < best || (d == best && t < index)) {
        best = d;
        index = t;
      }
    }
  };
  for (int r = 0;; ++r) {
    const int i0 = qi - r, i1 = qi + r, j0 = qj - r, j1 = qj + r;
    for (int j = std::max(j0, 0); j <= std::min(j1, g.rows - 1); ++j) {
      if (j == j0 || j == j1) {
        for (int i = std::max(i0, 0); i <= std::min(i1, g.columns - 1); ++i) look(i, j);
      } else {
        if (i0 >= 0) look(i0, j);
        if (i1 < g.columns && i1 != i0) look(i1, j);
      }
    }
    // Every cell not yet looked at lies beyond one of the ring's sides that still has
    // cells behind it: no nearer than the nearest such side (less a margin for the
    // rounding of the cells' bounds and of the distances).
    double bound = 1e300;
    bool more = false;
    if (i0 > 0) {
      more = true;
      bound = std::min(bound, x - (g.x0 + i0 * cell));
    }
    if (i1 < g.columns - 1) {
      more = true;
      bound = std::min(bound, g.x0 + (i1 + 1) * cell - x);
    }
    if (j0 > 0) {
      more = true;
      bound = std::min(bound, z - (g.z0 + j0 * cell));
    }
    if (j1 < g.rows - 1) {
      more = true;
      bound = std::min(bound, g.z0 + (j1 + 1) * cell - z);
    }
    if (!more) return true;
    bound -= 1e-3 * cell + 1e-3;
    if (bound > 0.0 && bound * bound > static_cast<double>(best) * (1.0 + 1e-4)) return true;
  }
}

int col_TrackSurface::NearestTriangle(float x, float z) const {
  ++s_FallbackScans;
  int found = 0;
  if (GridNearest(x, z, found)) return found;
  float best = 1e20f;
  int index = 0;
  const int n = TriangleCount();
  const float* cx = s_CentroidXZ.data();
  const float* cz = cx + n;
  // In blocks of 8: the distances of a block together, and the block looked at in
  // order only when one of them beats the best so far (the same answer as one
  // triangle at a time).
  int t = 0;
  for (; t + 8 <= n; t += 8) {
    float d[8];
    bool nearer = false;
    for (int k = 0; k < 8; ++k) {
      const float dx = x - cx[t + k];
      const float dz = z - cz[t + k];
      d[k] = dx * dx + dz * dz;
    }
    for (int k = 0; k < 8; ++k) nearer |= d[k] < best;
    if (!nearer) continue;
    for (int k = 0; k < 8; ++k) {
      if (d[k] < best) {
        best = d[k];
        index = t + k;
      }
    }
  }
  for (; t < n; ++t) {
    const float dx = x - cx[t];
    const float dz = z - cz[t];
    const float d = dx * dx + dz * dz;
    if (d < best) {
      best = d;
      index = t;
    }
  }
  return index;
}

int col_TrackSurface::NearestTriangleFrom(const Vec4& p) const { return NearestTriangle(p.x, p.z); }

int col_TrackSurface::StartTriangle(int hint, float x, float z) const {
  // mend: a hint was used as an index as it stood; one outside the triangle array (a
  // stale hint kept across a track change) now counts as no hint.
  if (hint < 0 || hint >= TriangleCount()) return NearestTriangle(x, z);
  return hint;
}

int col_TrackSurface::Walk(const Vec4& point, int& hint) const {
  int t = hint;
  if (t < 0 || t >= TriangleCount()) {
    hint = -1;
    return -1;
  }
  int steps = kWalkSteps;
  for (;;) {
    const WalkTriangle& tri = s_Walk[static_cast<std::size_t>(t)];
    const int answer = WalkTest(tri, point.x, point.z);
    if (--steps == 0) {
      hint = -1;
      return -1;
    }
    if (answer == 1) {
      hint = t;
      return 0;
    }
    const int next = tri.neighbour[answer - 2];
    if (next == -1) {
      hint = t;
      return 1;
    }
    t = next;
  }
}

int col_TrackSurface::Locate(int hint, float x, float z) const {
  // mend: on an unloaded surface the walk read triangle 0 of an empty array; with no
  // triangle nothing is under any point.
  if (m_Triangles.empty()) return -1;
  const Vec4 point{x, 0.0f, z, 1.0f};
  // Without a usable hint the first walk already started from the nearest triangle; a
  // second walk from there would end where the first did.
  const bool hinted = hint >= 0 && hint < TriangleCount();
  int t = StartTriangle(hint, x, z);
  if (Walk(point, t) == 0) return t;
  if (!hinted) return -1;
  t = NearestTriangle(x, z);
  if (Walk(point, t) == 0) return t;
  return -1;
}

int col_TrackSurface::LocateFrom(const Vec4& p, int hint) const { return Locate(hint, p.x, p.z); }

float col_TrackSurface::PlaneHeight(int t, float x, float z) const {
  const WalkTriangle& n = s_Walk[static_cast<std::size_t>(t)];
  return (n.d - n.nx * x - n.nz * z) * n.recipNy;
}

float col_TrackSurface::HeightAtXZ(float x, float z, int& hint, int& found) const {
  found = 0;
  if (m_Triangles.empty()) return 0.0f;
  const Vec4 point{x, 0.0f, z, 1.0f};
  hint = StartTriangle(hint, x, z);
  if (Walk(point, hint) != 0) return 0.0f;
  found = 1;
  return PlaneHeight(hint, x, z);
}

int col_TrackSurface::HeightAt(Vec4& p, int& hint) const {
  int found = 0;
  const float height = HeightAtXZ(p.x, p.z, hint, found);
  if (found) p.y = height;
  return found;
}

int col_TrackSurface::HeightAtFrom(Vec4& p, int hint) const { return HeightAt(p, hint); }

int col_TrackSurface::ContactQuery(float x, float z, float& height, int& hint, col_SurfaceContact& contact,
                                   int maxSteps) const {
  if (m_Triangles.empty()) {
    hint = -1;
    return -1;
  }
  // The hint is nearly always the triangle of the previous sub-step or one next to it.
  int t = hint >= 0 && hint < TriangleCount() ? hint : StartTriangle(hint, x, z);
  for (int steps = 0; steps < maxSteps; ++steps) {
    const WalkTriangle& tri = s_Walk[static_cast<std::size_t>(t)];
    // The three edges at once; the first the point lies outside of is crossed.
    const float side0 = EdgeSideXZ(tri.x[0], tri.z[0], tri.x[1], tri.z[1], x, z);
    const float side1 = EdgeSideXZ(tri.x[1], tri.z[1], tri.x[2], tri.z[2], x, z);
    const float side2 = EdgeSideXZ(tri.x[2], tri.z[2], tri.x[0], tri.z[0], x, z);
    const int outside = side0 > 0.0f ? 0 : side1 > 0.0f ? 1 : side2 > 0.0f ? 2 : -1;
    if (outside < 0) {
      hint = t;
      // PlaneHeight's sum, on the triangle at hand.
      height = (tri.d - tri.nx * x - tri.nz * z) * tri.recipNy;
      return 0;
    }
    const int next = tri.neighbour[outside];
    if (next != -1) {
      t = next;
      continue;
    }
    // Off the mesh across the boundary edge (A, B): the line's unit normal in the x-z
    // plane, turned to point from the point back towards the line.
    hint = t;
    const float ax = tri.x[outside], az = tri.z[outside];
    const int other = (outside + 1) % 3;
    float dx = tri.x[other] - ax;
    float dz = tri.z[other] - az;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 0.0f) {
      dx /= length;
      dz /= length;
    }
    const float nx = -dz;
    const float nz = dx;
    const float s = (x - ax) * nx + (z - az) * nz;
    if (s > 0.0f) {
      contact.normal = Vec4{-nx, 0.0f, -nz, 0.0f};
      contact.distance = s;
    } else {
      contact.normal = Vec4{nx, 0.0f, nz, 0.0f};
      contact.distance = -s;
    }
    return 1;
  }
  hint = -1;
  return -1;
}
