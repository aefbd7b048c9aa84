// The track surface: the triangle mesh of the drivable ground, read from a ".sod" file.
// Everything that stands on the circuit asks it where the ground is: the car physics
// per wheel and body, the server placing cars and dropping path curves, the computer
// drivers, the race rules, and on the client the wheels, shadows and light levels.
//
// A query finds the triangle under (x, z) by walking from a hint triangle towards the
// point across neighbour links, one edge test per step; heights come from the plane of
// the triangle found. Each caller keeps one hint per body or wheel, so a query usually
// costs a step or two.
//
// File, little-endian: a header word (not used), the triangle count T, T triangles of
// 16 bytes (col_SurfaceTriangle), the vertex count V, V vertices {x, y, z, w}, the
// plane count P, P planes (col_SurfacePlane). y is up; only x and z take part in
// locating a point.
//
// Winding: point P lies inside triangle (V0, V1, V2) when, for each edge (Vi, Vj) of
// (V0, V1), (V1, V2), (V2, V0), with e = Vi - Vj and d = P - Vj, the value
// s = e.x * d.z - e.z * d.x (the y component of d x e) is not positive.
//
// One surface exists in the program, shared by the server and the client.
#pragma once

#include <vector>

#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"

class io_Stream;

// One triangle, as in the file.
struct col_SurfaceTriangle {
  s16 vertex[3];     // V0, V1, V2
  s16 plane;         // index into the planes
  s16 neighbour[3];  // across V0-V1, V1-V2, V2-V0; -1 on the mesh boundary
  u8 kind;           // surface kind: 1-8 tarmac, 9-16 kerb, 17-24 grass, 25-32 gravel,
                     // 33 pit-lane entry, 34 pit-lane exit
  u8 light;          // light level, read by the wheels and the level-of-detail meshes
};
static_assert(sizeof(col_SurfaceTriangle) == 16);

// A triangle's plane: the unit normal and, as fourth float, 1 / normal.y.
struct col_SurfacePlane {
  float nx, ny, nz;
  float recipNy;
};
static_assert(sizeof(col_SurfacePlane) == 16);

// What the wheel query reports off the mesh: the unit normal of the boundary line in
// the x-z plane (y = 0), pointing from the point towards the line, and the point's
// distance from that line (>= 0).
struct col_SurfaceContact {
  Vec4 normal;
  float distance;
};

// The walk's edge test: 1 when p lies inside triangle (v0, v1, v2), otherwise 2, 3 or 4
// for the first edge (V0-V1, V1-V2, V2-V0, tested in that order) that p lies outside.
// An edge counts as outside only when s > 0.0001 (s scaled by 10000 against 1.0), so a
// point a hair outside an edge still counts as inside.
//
// host: on the console this is a 38-instruction microprogram of vector unit 0, which the
// surface's constructor uploads once and the walk starts with VCALLMS for every step,
// the point held in a vector register for the whole walk. It ran synchronously inside
// the walk, so here the walk calls this function instead: same arithmetic, tolerance and
// edge order, and no upload.
int col_TriangleTest(const Vec4& v0, const Vec4& v1, const Vec4& v2, const Vec4& p);

class col_TrackSurface {
 public:
  // The largest count of triangles, vertices or planes a file may hold: they are
  // indexed by 16-bit numbers.
  static constexpr int kMaxCount = 32768;
  // Steps a walk may take before it gives up.
  static constexpr int kWalkSteps = 100;

  // The surface, made on first use; it becomes the program's current surface.
  static col_TrackSurface* Get();
  // The current surface (what the level-of-detail meshes read), or null.
  static col_TrackSurface* Current() { return s_pCurrent; }
  // Deletes the surface (program exit).
  static void Destroy();
  // host: forgets the previous machine's surface (its memory went with that machine).
  static void ForgetMachine();

  // Frees what was loaded and reads name + ".sod". A missing file, a file without
  // triangles or a damaged one stops the program ("Failed to load track: %s").
  // Returns the triangle count.
  int Load(const char* name);
  // Reads a surface file from an open stream (the caller keeps it). A damaged file (too
  // short, counts beyond 16-bit indices, an index outside its array, a plane without a
  // height, no triangle) is refused with a message naming label: false, and the surface
  // keeps what it had.
  bool Read(io_Stream* stream, const char* label);
  // Frees the arrays and clears the loaded flag.
  void Free();

  bool IsLoaded() const { return m_Loaded != 0; }
  int TriangleCount() const { return static_cast<int>(m_Triangles.size()); }
  int VertexCount() const { return static_cast<int>(m_Vertices.size()); }
  int PlaneCount() const { return static_cast<int>(m_Planes.size()); }
  const col_SurfaceTriangle& Triangle(int i) const { return m_Triangles[static_cast<std::size_t>(i)]; }
  const Vec4& Vertex(int i) const { return m_Vertices[static_cast<std::size_t>(i)]; }
  const col_SurfacePlane& Plane(int i) const { return m_Planes[static_cast<std::size_t>(i)]; }

  // The triangle whose centroid is nearest to (x, z); the first of equals. 0 when the
  // surface is empty. A scan of every triangle: the walks use it only when they have
  // no usable hint, and count each such scan (FallbackScans).
  int NearestTriangle(float x, float z) const;
  // Scans of every triangle since the last ResetCounts.
  static unsigned long long FallbackScans() { return s_FallbackScans; }
  static void ResetCounts() { s_FallbackScans = 0; }
  int NearestTriangleFrom(const Vec4& p) const;
  // The triangle under (x, z), or -1. A hint of -1 means none (the walk starts from the
  // nearest triangle); when the walk from the hint fails it walks again from the
  // nearest triangle.
  int Locate(int hint, float x, float z) const;
  int LocateFrom(const Vec4& p, int hint) const;
  // The walk from hint towards point: 0 when it ended inside a triangle (hint = that
  // triangle), 1 when it reached the mesh boundary (hint = the boundary triangle), -1
  // when it did not settle in kWalkSteps steps (hint = -1).
  int Walk(const Vec4& point, int& hint) const;

  // The height under (x, z): found = 1, or found = 0 and 0.0. The hint is updated; a
  // negative hint starts from the nearest triangle. One walk only.
  float HeightAtXZ(float x, float z, int& hint, int& found) const;
  // Writes the height into p.y and returns 1, or returns 0 and leaves p; hint updated.
  int HeightAt(Vec4& p, int& hint) const;
  // As HeightAt; the hint is not written back.
  int HeightAtFrom(Vec4& p, int hint) const;
  // The wheel query, with exact edge tests: 0 with the height on the surface; 1 off the
  // mesh boundary with contact filled in (the height is not written); -1 when the walk
  // did not settle within maxSteps steps (hint = -1).
  int ContactQuery(float x, float z, float& height, int& hint, col_SurfaceContact& contact,
                   int maxSteps = kWalkSteps) const;
  // (V0 + V1 + V2) x 0.33333334.
  void TriangleCentroid(int index, Vec4& out) const;
  // What a wheel reads of triangle t (an index the walk gave) besides its height: its
  // plane's normal (w = 0), its kind and light; the values of Plane(Triangle(t).plane)
  // and Triangle(t), from the line the walk has just read.
  void TriangleContact(int t, Vec4& normal, int& kind, int& light) const {
    const WalkTriangle& w = s_Walk[static_cast<std::size_t>(t)];
    normal = Vec4{w.nx, w.ny, w.nz, 0.0f};
    kind = w.kind;
    light = w.light;
  }

 private:
  col_TrackSurface();
  ~col_TrackSurface();
  col_TrackSurface(const col_TrackSurface&) = delete;
  col_TrackSurface& operator=(const col_TrackSurface&) = delete;

  // The plane height of triangle t at (x, z).
  float PlaneHeight(int t, float x, float z) const;
  // A hint the walk can start from: a triangle index, else the nearest triangle.
  int StartTriangle(int hint, float x, float z) const;

  // host: what the walk and the height read of one triangle, in one cache line: its
  // corners' x and z, its neighbours and its plane's height terms (height = (d - nx x -
  // nz z) / ny, d = n . V0, computed as PlaneHeight computes it). Made from the file's
  // arrays when a surface is read, so a step of the walk reads one line where the file's
  // layout has it read four (the triangle and three vertices); the answers are the same
  // bits. It also holds what the wheels read next (the normal's y, the kind and light), so
  // that a wheel's query ends with the one line. Kept in the host's memory, not the
  // console's.
  struct alignas(64) WalkTriangle {
    float x[3], z[3];
    float d, nx, nz, recipNy;
    s16 neighbour[3];
    float ny;
    u8 kind, light;
  };
  static void MakeWalkTriangles(const std::vector<col_SurfaceTriangle>& triangles, const std::vector<Vec4>& vertices,
                                const std::vector<col_SurfacePlane>& planes, std::vector<WalkTriangle>& out);
  // The walk's step test on a walk triangle: as col_TriangleTest.
  static int WalkTest(const WalkTriangle& t, float x, float z);

  int m_Loaded = 0;
  // Both tables belong to the program's one surface; they are statics so that a
  // machine that ends without destroying its surface (its memory goes with it) leaves
  // nothing behind in the host's.
  static std::vector<WalkTriangle> s_Walk;
  // host: the triangles' centroid x values, then their z values (as TriangleCentroid
  // computes them), for the nearest-triangle scan: a point off the mesh (a wheel or a piece that
  // left the track) is looked for with a scan at every query. In the host's memory.
  static std::vector<float> s_CentroidXZ;
  // host: the centroids sorted into a grid of square cells over their bounds (about two
  // to a cell), so that the nearest-triangle search looks at the cells around the point,
  // ring by ring, and stops once no cell left can hold a nearer centroid: the same answer
  // as the scan of every triangle (the first of equals), without the scan. In the host's
  // memory, made with the centroids.
  struct CentroidGrid {
    float x0 = 0.0f, z0 = 0.0f;  // the grid's corner
    float cell = 1.0f;           // a cell's side
    int columns = 0, rows = 0;   // cells along x and along z
    std::vector<int> start;      // cell c's triangles: items[start[c]] .. items[start[c + 1] - 1]
    std::vector<int> items;      // triangle indices, cell by cell
  };
  static CentroidGrid s_Grid;
  static void MakeCentroidGrid(const std::vector<float>& centroids, CentroidGrid& out);
  // The nearest-triangle search over the grid; false when the point is not a finite one
  // (the scan answers then).
  static bool GridNearest(float x, float z, int& index);
  std::vector<col_SurfaceTriangle> m_Triangles;
  std::vector<Vec4> m_Vertices;
  std::vector<col_SurfacePlane> m_Planes;

  static col_TrackSurface* s_pCurrent;
  static unsigned long long s_FallbackScans;
};
