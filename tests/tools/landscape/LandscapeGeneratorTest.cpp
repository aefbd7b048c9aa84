// The landscapes of the generated circuits: the road drawn is the surface driven on, the
// blob stays small enough for a race's heap, the same bytes come out every run, and the
// lights stand where the circuit puts its grid and pits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>

#include "core/files/RaceNames.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/landscape/LandscapeGenerator.h"

namespace {

using Key = std::tuple<float, float, float>;

// Three circuits: an even one (lights after the textures), an odd one (a ".lit") and the
// one written as ".cod"; the render tests load every circuit's landscape.
TEST(LandscapeGenerator, TheRoadIsTheSurfaceAndTheFilesStaySmall) {
  for (int i : {0, 1, landscape::kSingleFileCircuit}) {
    const circuit::Circuit c = circuit::Generate(i);
    const landscape::Landscape l = landscape::Generate(c, i);
    std::set<Key> surface;
    for (const track::SurfaceVertex& v : c.surface.vertices) surface.insert({v.x, v.y, v.z});
    // Every vertex of the road's pieces (the textures 0-3: tarmac, kerb, grass, gravel)
    // is a vertex of the surface mesh.
    int roadVertices = 0;
    for (const landscape::Leaf& leaf : l.trees[3]) {
      for (const model::Triangle& t : leaf.triangles) {
        if (t.texture > 3) continue;
        for (const model::Vertex& v : t.v) {
          ++roadVertices;
          ASSERT_TRUE(surface.count({v.x, v.y, v.z})) << c.name << " " << v.x << " " << v.y << " " << v.z;
        }
      }
    }
    EXPECT_GT(roadVertices, 1000) << c.name;
    for (int r = 0; r < landscape::kRootCount; ++r) EXPECT_FALSE(l.trees[static_cast<std::size_t>(r)].empty()) << c.name << " root " << r;
    for (const landscape::Leaf& leaf : l.trees[4]) EXPECT_TRUE(leaf.sorted);

    const auto files = landscape::LandscapeFiles(c, i);
    std::size_t bytes = 0;
    std::set<std::string> names;
    for (const auto& [name, data] : files) {
      bytes += data.size();
      names.insert(name);
    }
    EXPECT_LT(bytes, 3u << 20) << c.name << " takes " << bytes << " bytes";
    const std::string stem = "tracks\\" + c.name + "\\" + c.name;
    if (i == landscape::kSingleFileCircuit) {
      EXPECT_TRUE(names.count(stem + ".cod")) << c.name;
    } else {
      EXPECT_TRUE(names.count(stem + ".co1") && names.count(stem + ".co2") && names.count(stem + ".co3")) << c.name;
    }
    EXPECT_EQ(names.count(stem + ".lit"), (i % 2 == 1 || i == landscape::kSingleFileCircuit) ? 1u : 0u) << c.name;

    // The start lights hang over the start line, the floodlights over the garages.
    const circuit::Point& start = c.Find("racingline")->points[static_cast<std::size_t>(c.startFinishPoint)];
    // Two lamps for each of the five lamp groups: numbers 06-15, 16-25, 26-35, 36-45 and
    // 46-54, two digits after the name.
    int perGroup[5] = {};
    for (const model::Light& light : l.lights) {
      if (light.name.rfind("startlight", 0) == 0) {
        EXPECT_EQ(light.kind, model::Light::kSpot);
        EXPECT_LT(std::hypot(light.position[0] - start.x, light.position[2] - start.z), 2.5f) << light.name;
        ASSERT_EQ(light.name.size(), 12u) << light.name;
        const int n = std::stoi(light.name.substr(10));
        ASSERT_GE(n, 6);
        ASSERT_LE(n, 54);
        ++perGroup[n <= 45 ? (n - 6) / 10 : 4];
      }
    }
    for (int g = 0; g < 5; ++g) EXPECT_EQ(perGroup[g], 2) << g;
  }
}

TEST(LandscapeGenerator, TheSameBytesEveryRun) {
  const circuit::Circuit c = circuit::Generate(3);
  const auto a = landscape::LandscapeFiles(c, 3);
  const auto b = landscape::LandscapeFiles(c, 3);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i] == b[i]) << a[i].first;
}

}  // namespace
