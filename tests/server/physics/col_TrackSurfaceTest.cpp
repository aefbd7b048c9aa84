// The track surface: the walk against an exhaustive search, the edge test's tolerance,
// the wheel query off the boundary, heights, damaged files and loading from the disc.
#include "server/physics/col_TrackSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/machine/Machine.h"
#include "server/race/Server_StartUp.h"
#include "tests/core/TestDisc.h"
#include "tests/server/physics/SurfaceFixture.h"

namespace {

using surfacetest::Ground;
using surfacetest::Grid;
using surfacetest::ReadSurface;
using surfacetest::TrianglesUnder;

// The surface read outside a machine lives in the host's memory: each test drops what an
// earlier test's machine left and frees its own, which a later machine's start-up would lose.
class TrackSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { col_TrackSurface::ForgetMachine(); }
  void TearDown() override { col_TrackSurface::Destroy(); }
};

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Points on a lattice over the grid and around it, on cell corners, cell edges and
// inside cells; from every kind of hint the walk finds a triangle the brute force finds,
// and -1 exactly where the brute force finds none.
TEST_F(TrackSurfaceTest, WalkFindsWhatAnExhaustiveSearchFinds) {
  ASSERT_TRUE(ReadSurface(track::SurfaceFileBytes(Grid(8, 6))));
  const col_TrackSurface& s = *col_TrackSurface::Get();
  const int hints[] = {-1, 0, 47, 95, 12345, -7};
  int inside = 0;
  for (float x = -3.0f; x <= 35.0f; x += 1.0f) {
    for (float z = -3.0f; z <= 27.0f; z += 1.0f) {
      const std::vector<int> under = TrianglesUnder(s, x, z);
      for (int hint : hints) {
        const int found = s.Locate(hint, x, z);
        if (under.empty()) {
          EXPECT_EQ(found, -1) << x << "," << z;
        } else {
          EXPECT_TRUE(Contains(under, found)) << x << "," << z << " from " << hint << " found " << found;
        }
        int h = hint;
        int ok = 0;
        const float height = s.HeightAtXZ(x, z, h, ok);
        EXPECT_EQ(ok, under.empty() ? 0 : 1) << x << "," << z;
        if (ok) { EXPECT_NEAR(height, Ground(x, z), 1e-4f) << x << "," << z; }
      }
      inside += under.empty() ? 0 : 1;
    }
  }
  EXPECT_GT(inside, 500);
}

// The nearest-triangle search gives the first triangle of least centroid distance, as a
// scan of TriangleCentroid one triangle at a time does, for points on and off the grid
// (equal distances fall on cell corners and edges), near the surface and far off it on
// every side; a point that is not a finite one gets what the scan gives.
TEST_F(TrackSurfaceTest, NearestTriangleIsTheFirstOfLeastCentroidDistance) {
  struct Case {
    int columns, rows;  // of the surface's squares
    float from, to, step;
  };
  const Case cases[] = {{7, 5, -10.0f, 40.0f, 0.5f},  // 70 triangles: blocks and a tail
                        {40, 30, -200.0f, 360.0f, 3.5f}};
  for (const Case& k : cases) {
    ASSERT_TRUE(ReadSurface(track::SurfaceFileBytes(Grid(k.columns, k.rows))));
    const col_TrackSurface& s = *col_TrackSurface::Get();
    for (float x = k.from; x <= k.to; x += k.step) {
      for (float z = k.from; z <= k.to; z += k.step) {
        float best = 1e20f;
        int expected = 0;
        for (int t = 0; t < s.TriangleCount(); ++t) {
          Vec4 c;
          s.TriangleCentroid(t, c);
          const float d = (x - c.x) * (x - c.x) + (z - c.z) * (z - c.z);
          if (d < best) {
            best = d;
            expected = t;
          }
        }
        EXPECT_EQ(s.NearestTriangle(x, z), expected) << x << "," << z;
      }
    }
    EXPECT_EQ(s.NearestTriangle(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0);
    EXPECT_EQ(s.NearestTriangle(std::numeric_limits<float>::infinity(), 1.0f), 0);
  }
}

TEST_F(TrackSurfaceTest, HeightAtAVertexIsTheVertexHeight) {
  ASSERT_TRUE(ReadSurface(track::SurfaceFileBytes(Grid(3, 3))));
  const col_TrackSurface& s = *col_TrackSurface::Get();
  for (int v = 0; v < s.VertexCount(); ++v) {
    Vec4 p = s.Vertex(v);
    p.y = -100.0f;
    int hint = -1;
    ASSERT_EQ(s.HeightAt(p, hint), 1) << v;
    EXPECT_NEAR(p.y, s.Vertex(v).y, 1e-5f) << v;
    EXPECT_GE(hint, 0);
  }
  Vec4 off{-1.0f, 7.0f, -1.0f, 1.0f};
  EXPECT_EQ(s.HeightAtFrom(off, 3), 0);
  EXPECT_EQ(off.y, 7.0f);
}

// The edge test on one triangle: a point up to s = 0.0001 outside an edge counts as
// inside; beyond it the first edge outside in the order V0-V1, V1-V2, V2-V0 answers.
TEST_F(TrackSurfaceTest, TriangleTestAllowsATenThousandthAndTakesTheFirstEdgeOutside) {
  const Vec4 v0{0, 0, 0, 1}, v1{1, 0, 0, 1}, v2{0, 0, 1, 1};
  struct Case {
    float x, z;
    int answer;
  } cases[] = {
      {0.25f, 0.25f, 1}, {0.5f, 0.0f, 1},    {0.0f, 0.0f, 1},   {0.5f, -0.00005f, 1},
      {0.5f, -0.001f, 2}, {1.0f, 1.0f, 3},   {-1.0f, 0.5f, 4},  {-1.0f, -1.0f, 2},
      {2.0f, -1.0f, 2},   {-0.00005f, 0.5f, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(col_TriangleTest(v0, v1, v2, Vec4{c.x, 5.0f, c.z, 1.0f}), c.answer) << c.x << "," << c.z;
  }
}

// The wheel query has no tolerance: off the boundary it reports the wall, with a unit
// normal in the ground plane pointing back to the edge and the distance to it.
TEST_F(TrackSurfaceTest, ContactQueryReportsTheBoundaryAndItsDistance) {
  ASSERT_TRUE(ReadSurface(track::SurfaceFileBytes(Grid(4, 4))));
  const col_TrackSurface& s = *col_TrackSurface::Get();
  struct Case {
    float x, z;
    float nx, nz, distance;
  } cases[] = {
      {5.0f, -2.0f, 0.0f, 1.0f, 2.0f},       // 2.0 beyond the edge along x
      {-2.0f, 9.0f, 1.0f, 0.0f, 2.0f},       // beyond the edge along z
      {6.0f, 18.5f, 0.0f, -1.0f, 2.5f},      // beyond the far edge
      {5.0f, -0.00002f, 0.0f, 1.0f, 0.00002f},  // inside for the walk, not for the wheel
  };
  for (const Case& c : cases) {
    float height = -1.0f;
    int hint = -1;
    col_SurfaceContact contact{};
    ASSERT_EQ(s.ContactQuery(c.x, c.z, height, hint, contact), 1) << c.x << "," << c.z;
    EXPECT_EQ(height, -1.0f);
    EXPECT_NEAR(contact.distance, c.distance, 1e-5f);
    EXPECT_NEAR(contact.normal.x, c.nx, 1e-6f);
    EXPECT_EQ(contact.normal.y, 0.0f);
    EXPECT_NEAR(contact.normal.z, c.nz, 1e-6f);
    EXPECT_GE(hint, 0);
  }
  EXPECT_GE(s.Locate(-1, 5.0f, -0.00002f), 0);

  float height = 0.0f;
  int hint = 20;
  col_SurfaceContact contact{};
  ASSERT_EQ(s.ContactQuery(9.0f, 6.5f, height, hint, contact), 0);
  EXPECT_NEAR(height, Ground(9.0f, 6.5f), 1e-4f);
  EXPECT_EQ(hint, s.Locate(-1, 9.0f, 6.5f));
}

// Each damage is refused, and the surface keeps the mesh it had.
TEST_F(TrackSurfaceTest, RefusesDamagedFilesAndKeepsItsMesh) {
  const track::Surface grid = Grid(2, 2);
  const std::vector<std::uint8_t> good = track::SurfaceFileBytes(grid);
  ASSERT_TRUE(ReadSurface(good));
  const int triangles = static_cast<int>(grid.triangles.size());
  const int vertices = static_cast<int>(grid.vertices.size());
  const std::size_t firstTriangle = 8;
  const std::size_t vertexCountAt = firstTriangle + 16 * static_cast<std::size_t>(triangles);
  const std::size_t planeCountAt = vertexCountAt + 4 + 16 * static_cast<std::size_t>(vertices);

  auto with16 = [&](std::size_t at, int v) {
    std::vector<std::uint8_t> b = good;
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    return b;
  };
  auto with32 = [&](std::size_t at, std::uint32_t v) {
    std::vector<std::uint8_t> b = good;
    std::memcpy(&b[at], &v, 4);
    return b;
  };
  const float inf = std::numeric_limits<float>::infinity();
  std::uint32_t infBits;
  std::memcpy(&infBits, &inf, 4);
  std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(planeCountAt) + 10);
  const std::vector<std::vector<std::uint8_t>> damaged = {
      std::vector<std::uint8_t>(good.begin(), good.begin() + 6),  // no triangle count
      cut,                                                         // planes cut short
      with32(4, 0),                                                // no triangle
      with32(4, 40000),                                            // beyond 16-bit indices
      with32(4, 0x80000000u),                                      // negative
      with32(vertexCountAt, 3),                                    // fewer vertices than named
      with16(firstTriangle + 2, vertices),                         // V1 past the vertices
      with16(firstTriangle + 6, triangles),                        // plane past the planes
      with16(firstTriangle + 8, triangles),                        // neighbour past the triangles
      with16(firstTriangle + 12, -2),                              // neighbour below -1
      with32(planeCountAt + 4 + 12, infBits),                      // vertical plane
  };
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    EXPECT_FALSE(ReadSurface(damaged[i])) << i;
    EXPECT_EQ(col_TrackSurface::Get()->TriangleCount(), triangles) << i;
  }
}

TEST_F(TrackSurfaceTest, AnEmptySurfaceFindsNothing) {
  col_TrackSurface::Get()->Free();
  const col_TrackSurface& s = *col_TrackSurface::Get();
  EXPECT_EQ(s.NearestTriangle(1.0f, 2.0f), 0);
  EXPECT_EQ(s.Locate(-1, 1.0f, 2.0f), -1);
  int hint = -1;
  int found = 1;
  EXPECT_EQ(s.HeightAtXZ(1.0f, 2.0f, hint, found), 0.0f);
  EXPECT_EQ(found, 0);
  float height = 0.0f;
  col_SurfaceContact contact{};
  EXPECT_EQ(s.ContactQuery(1.0f, 2.0f, height, hint, contact), -1);
}

TEST_F(TrackSurfaceTest, LoadsFromTheDiscAndStopsOnAMissingOrEmptyFile) {
  iso::Tree disc;
  disc.AddFile("tracks/test/test.sod", track::SurfaceFileBytes(Grid(3, 2)));
  std::vector<std::uint8_t> empty(16, 0);
  disc.AddFile("tracks/empty/empty.sod", empty);
  host::RunResult ok = RunWithDisc(disc, [] {
    Server_StartUp();
    col_TrackSurface* s = col_TrackSurface::Get();
    EXPECT_EQ(col_TrackSurface::Current(), s);
    EXPECT_EQ(s->Load("tracks\\test\\test"), 12);
    EXPECT_TRUE(s->IsLoaded());
    s->Free();
    EXPECT_FALSE(s->IsLoaded());
    EXPECT_EQ(s->TriangleCount(), 0);
    col_TrackSurface::Destroy();
    EXPECT_EQ(col_TrackSurface::Current(), nullptr);
  });
  EXPECT_EQ(ok.status, 0) << ok.text;
  for (const char* name : {"tracks\\test\\none", "tracks\\empty\\empty"}) {
    host::RunResult r = RunWithDisc(disc, [name] {
      Server_StartUp();
      col_TrackSurface::Get()->Load(name);
    });
    EXPECT_EQ(r.status, host::kExitFatal);
    EXPECT_NE(r.text.find(std::string("Failed to load track: ") + name), std::string::npos) << r.text;
  }
  col_TrackSurface::ForgetMachine();  // the last machine's surface went with it
}

}  // namespace
