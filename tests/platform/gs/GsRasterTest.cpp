// Coverage rules, vertex kicks, scissor and offset.
#include "tests/platform/gs/GsTestUtil.h"

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace gst;

// Additive drawing: every covered pixel gains 1 in red, so a pixel's red value is the
// number of times it was drawn.
void SetupCounting() {
  Begin(4);
  Put(kRegAlpha1, Alpha(0, 2, 2, 1, 0x80));  // Cs * 1.0 + Cd
  Put(kRegPrim, Prim(3, false, false, false, true, false));
  Put(kRegRgbaq, Rgbaq(1, 0, 0, 0x80));
}

void Triangle(const int (&p)[3][2]) {
  for (const auto& v : p) Put(kRegXyz2, Xyz(static_cast<u32>(v[0]), static_cast<u32>(v[1])));
}

TEST(GsRaster, TrianglesSharingEdgesNeitherGapNorOverlap) {
  // Fans of triangles around an inner point tile convex polygons with random 12.4
  // corners. Every pixel whose sample point is strictly inside the polygon is drawn
  // exactly once (pixels on the inner, shared edges included); pixels strictly
  // outside are never drawn.
  std::mt19937 rng(1234);
  for (int round = 0; round < 40; ++round) {
    SetupCounting();
    const int cx = 100 * 16 + static_cast<int>(rng() % 64), cy = 40 * 16 + static_cast<int>(rng() % 64);
    const int n = 3 + static_cast<int>(rng() % 6);
    std::vector<std::array<int, 2>> poly;
    const double radius = 16.0 * (10 + rng() % 30);  // corners on a circle: a convex polygon
    for (int i = 0; i < n; ++i) {
      const double angle = (i + 0.3 * (rng() % 100) / 100.0) * 2 * M_PI / n;
      poly.push_back({cx + static_cast<int>(std::lround(radius * std::cos(angle))),
                      cy + static_cast<int>(std::lround(radius * std::sin(angle)))});
    }
    // Some rounds put the shared centre exactly on pixel corners and edges on pixel rows.
    const int centre[2] = {round % 2 ? (cx & ~15) : cx, round % 2 ? (cy & ~15) : cy};
    for (int i = 0; i < n; ++i) {
      const auto& a = poly[i];
      const auto& b = poly[(i + 1) % n];
      Triangle({{centre[0], centre[1]}, {a[0], a[1]}, {b[0], b[1]}});
    }
    for (int y = 0; y < 90; ++y) {
      for (int x = 50; x < 150; ++x) {
        bool inside = true, outside = false;
        for (int i = 0; i < n; ++i) {
          const auto& a = poly[i];
          const auto& b = poly[(i + 1) % n];
          const long long cross = static_cast<long long>(b[0] - a[0]) * (16 * y - a[1]) -
                                  static_cast<long long>(b[1] - a[1]) * (16 * x - a[0]);
          if (cross <= 0) inside = false;
          if (cross < 0) outside = true;
        }
        const u32 count = Pixel(static_cast<u32>(x), static_cast<u32>(y), 4) & 0xff;
        if (inside) { ASSERT_EQ(count, 1u) << "round " << round << " pixel " << x << "," << y; }
        if (outside) { ASSERT_EQ(count, 0u) << "round " << round << " pixel " << x << "," << y; }
        ASSERT_LE(count, 1u) << "round " << round << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(GsRaster, CoverageRulesOfEachPrimitive) {
  struct Case {
    const char* name;
    u32 type;
    std::vector<std::array<u32, 2>> vertices;  // 1/16 pixel
    std::vector<std::array<u32, 2>> covered;   // expected pixels, all others empty
  };
  const Case cases[] = {
      // Sprites: ceil(x0) <= x < ceil(x1), either vertex order.
      {"sprite on pixel corners", 6, {{16, 32}, {48, 48}}, {{1, 2}, {2, 2}}},
      {"sprite reversed", 6, {{48, 48}, {16, 32}}, {{1, 2}, {2, 2}}},
      {"sprite fractional", 6, {{17, 31}, {33, 33}}, {{2, 2}}},
      {"sprite thinner than a pixel", 6, {{17, 16}, {31, 64}}, {}},
      // Triangle with a horizontal top edge on a row: top row in, right edge out.
      {"triangle top-left", 3, {{0, 0}, {48, 0}, {0, 48}}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}}},
      // Points: the pixel nearest to the position.
      {"point", 0, {{23, 40}}, {{1, 3}}},
      {"point rounding down", 0, {{24 + 7 - 16, 39}}, {{1, 2}}},
      // Lines: one pixel per column, the end column excluded.
      {"line", 1, {{0, 0}, {64, 32}}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {"steep line", 1, {{0, 0}, {16, 48}}, {{0, 0}, {0, 1}, {1, 2}}},
  };
  for (const Case& c : cases) {
    Begin();
    Put(kRegPrim, Prim(c.type, false, false, false, false, false));
    Put(kRegRgbaq, Rgbaq(255, 255, 255, 255));
    for (const auto& v : c.vertices) Put(kRegXyz2, Xyz(v[0], v[1]));
    for (u32 y = 0; y < 8; ++y) {
      for (u32 x = 0; x < 8; ++x) {
        bool expect = false;
        for (const auto& p : c.covered) expect |= p[0] == x && p[1] == y;
        EXPECT_EQ(Pixel(x, y) != 0, expect) << c.name << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(GsRaster, DrawingKicksStripsFansAndTheNoDrawVertex) {
  // A strip of 4 vertices draws 2 triangles, a fan likewise; XYZ3 advances the strip
  // without drawing; writing PRIM starts afresh.
  SetupCounting();
  Put(kRegPrim, Prim(4, false, false, false, true, false));
  Put(kRegXyz2, Xyz(0, 0));
  Put(kRegXyz2, Xyz(0, 16 * 8));
  Put(kRegXyz2, Xyz(16 * 8, 0));        // triangle A: x + y < 8
  Put(kRegXyz3, Xyz(16 * 8, 16 * 8));   // triangle B: not drawn
  Put(kRegXyz2, Xyz(16 * 16, 16 * 8));  // triangle C: (8,0) (8,8) (16,8)
  EXPECT_EQ(Pixel(1, 1, 4) & 0xff, 1u);
  EXPECT_EQ(Pixel(6, 6, 4) & 0xff, 0u);   // B would cover it
  EXPECT_EQ(Pixel(14, 7, 4) & 0xff, 1u);  // C
  // Fan: centre first, then each new vertex draws with the previous one.
  Put(kRegPrim, Prim(5, false, false, false, true, false));
  Put(kRegXyz2, Xyz(16 * 40, 16 * 40));
  Put(kRegXyz2, Xyz(16 * 50, 16 * 40));
  Put(kRegXyz2, Xyz(16 * 50, 16 * 50));
  Put(kRegXyz2, Xyz(16 * 40, 16 * 50));
  EXPECT_EQ(Pixel(48, 42, 4) & 0xff, 1u);
  EXPECT_EQ(Pixel(42, 48, 4) & 0xff, 1u);
  // A PRIM write in the middle of a triangle drops the queued vertices.
  Put(kRegPrim, Prim(3, false, false, false, true, false));
  Put(kRegXyz2, Xyz(16 * 60, 16 * 0));
  Put(kRegXyz2, Xyz(16 * 70, 16 * 0));
  Put(kRegPrim, Prim(3, false, false, false, true, false));
  Put(kRegXyz2, Xyz(16 * 60, 16 * 10));
  EXPECT_EQ(Pixel(61, 1, 4) & 0xff, 0u);
}

// A saved state whose queue holds more vertices than its PRIM type keeps (a line with
// two, made by changing PRIM in the bytes of a state saved mid-triangle) draws the
// next line from its first vertex and the kicked one.
TEST(GsRaster, LoadedQueueLongerThanItsPrimitiveTakes) {
  SetupCounting();
  Put(kRegPrim, Prim(3, false, false, false, true, false));
  Put(kRegXyz2, Xyz(16 * 2, 16 * 4));
  Put(kRegXyz2, Xyz(16 * 30, 16 * 30));
  std::vector<std::uint8_t> state = SaveState();
  constexpr std::size_t kPrimAt = 8;  // the registers follow the 8-byte tag, PRIM first
  ASSERT_GT(state.size(), kPrimAt + 8);
  state[kPrimAt] = static_cast<std::uint8_t>((state[kPrimAt] & ~7u) | 1u);  // a line
  std::string error;
  ASSERT_TRUE(LoadState(state.data(), state.size(), &error)) << error;
  Put(kRegXyz2, Xyz(16 * 20, 16 * 4));
  Put(kRegXyz2, Xyz(16 * 20, 16 * 40));
  EXPECT_EQ(Pixel(10, 4, 4) & 0xff, 1u);  // (2, 4) to (20, 4)
  EXPECT_EQ(Pixel(20, 20, 4) & 0xff, 0u);
}

// A saved state's queued vertices lie where kicks put them: one edited beyond that is
// refused.
TEST(GsRaster, LoadedQueuedVertexOutOfRangeIsRefused) {
  Begin();
  Put(kRegPrim, Prim(3, false, false, false, true, false));
  Put(kRegXyz2, Xyz(16 * 2, 16 * 4));
  const std::vector<std::uint8_t> saved = SaveState();
  // The first queued vertex follows the tag, the registers, the CLUT buffer, both CLUT
  // base pointers and the count: x, y, z, five colour bytes, S, T, Q, u, v.
  constexpr std::size_t kVertexAt = 8 + 0x64 * 8 + 512 * 2 + 4 + 4 + 4;
  const struct {
    std::size_t at;
    std::uint32_t value;
    bool loads;
  } cases[] = {
      {kVertexAt, 0xffff, true},          {kVertexAt, 0x10000, false},   {kVertexAt, 0x80000000u, false},
      {kVertexAt + 4, 0xffff0001u, true}, {kVertexAt + 4, 0xffff0000u, false},
      {kVertexAt + 29, 0x3fff, true},     {kVertexAt + 29, 0x4000, false}, {kVertexAt + 33, 0xffffffffu, false},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> state = saved;
    ASSERT_GT(state.size(), c.at + 4);
    for (int k = 0; k < 4; ++k) state[c.at + k] = static_cast<std::uint8_t>(c.value >> (8 * k));
    std::string error;
    EXPECT_EQ(LoadState(state.data(), state.size(), &error), c.loads) << c.at << " " << c.value;
    if (!c.loads) {
      EXPECT_EQ(error, "GS state: a queued vertex out of range");
    }
  }
}

TEST(GsRaster, OffsetScissorAndScanMask) {
  Begin();
  Put(kRegXyoffset1, u64{1000 * 16} | u64{2000 * 16} << 32);
  Put(kRegScissor1, Scissor(2, 5, 1, 6));  // inclusive bounds
  Put(kRegPrim, Prim(6, false, false, false, false, false));
  Put(kRegRgbaq, Rgbaq(9, 9, 9, 9));
  Put(kRegXyz2, Xyz(1000 * 16, 2000 * 16));
  Put(kRegXyz2, Xyz(1010 * 16, 2010 * 16));
  for (u32 y = 0; y < 10; ++y)
    for (u32 x = 0; x < 10; ++x)
      EXPECT_EQ(Pixel(x, y) != 0, x >= 2 && x <= 5 && y >= 1 && y <= 6) << x << "," << y;
  Begin();
  Put(kRegScanmsk, 2);  // even lines not drawn
  Put(kRegPrim, Prim(6, false, false, false, false, false));
  Put(kRegRgbaq, Rgbaq(9, 9, 9, 9));
  Sprite(0, 0, 4, 4);
  EXPECT_EQ(Pixel(0, 0), 0u);
  EXPECT_NE(Pixel(0, 1), 0u);
}

// Triangles that reach the scissor's first or last column only at a vertex: a right
// corner on the first column's sample draws nothing there, a left corner on the last
// column's sample draws that pixel.
TEST(GsRaster, TrianglesTouchingTheScissorsSides) {
  struct Case {
    const char* name;
    int vertices[3][2];                      // 1/16 pixel
    std::vector<std::array<u32, 2>> covered;  // inside scissor columns 2 .. 5
  };
  const Case cases[] = {
      {"right corner on the first column", {{0, 0}, {32, 16}, {0, 64}}, {}},
      {"right corner past the first column", {{0, 0}, {48, 16}, {0, 32}}, {{2, 1}}},
      {"left corner on the last column", {{80, 16}, {128, 0}, {128, 48}}, {{5, 1}}},
      {"left corner past the last column", {{81, 16}, {128, 0}, {128, 48}}, {}},
  };
  for (const Case& c : cases) {
    Begin();
    Put(kRegScissor1, Scissor(2, 5, 0, 7));
    Put(kRegPrim, Prim(3, false, false, false, false, false));
    Put(kRegRgbaq, Rgbaq(255, 255, 255, 255));
    Triangle(c.vertices);
    for (u32 y = 0; y < 8; ++y) {
      for (u32 x = 0; x < 10; ++x) {
        bool expect = false;
        for (const auto& p : c.covered) expect |= p[0] == x && p[1] == y;
        EXPECT_EQ(Pixel(x, y) != 0, expect) << c.name << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(GsRaster, GouraudColoursAreExactAtVerticesAndFlatUsesTheLastVertex) {
  Begin();
  Put(kRegPrim, Prim(3, true, false, false, false, false));
  Put(kRegRgbaq, Rgbaq(200, 0, 0, 0x80));
  Put(kRegXyz2, Xyz(0, 0));
  Put(kRegRgbaq, Rgbaq(0, 200, 0, 0x80));
  Put(kRegXyz2, Xyz(16 * 40, 0));
  Put(kRegRgbaq, Rgbaq(0, 0, 200, 0x80));
  Put(kRegXyz2, Xyz(0, 16 * 40));
  EXPECT_EQ(Pixel(0, 0), 0x800000c8u);
  EXPECT_EQ(Pixel(10, 10), 0x80323264u);  // halfway between: weights 1/2, 1/4, 1/4
  Put(kRegPrim, Prim(3, false, false, false, false, false));
  Put(kRegRgbaq, Rgbaq(1, 2, 3, 4));
  Put(kRegXyz2, Xyz(16 * 50, 0));
  Put(kRegRgbaq, Rgbaq(5, 6, 7, 8));
  Put(kRegXyz2, Xyz(16 * 60, 0));
  Put(kRegRgbaq, Rgbaq(9, 10, 11, 12));
  Put(kRegXyz2, Xyz(16 * 50, 16 * 10));
  EXPECT_EQ(Pixel(51, 1), 0x0c0b0a09u);
}

// Each channel's plane follows from its own values at the vertices, whichever other
// channels share its differences or have none: every pixel of a triangle holds in each
// channel what that channel's values give when drawn alone (in red, the others zero).
TEST(GsRaster, GouraudChannelsSharingDifferencesKeepTheirOwnPlanes) {
  // Per vertex {r, g, b, a}.
  struct Case {
    const char* name;
    u32 colour[3][4];
  };
  const Case cases[] = {
      {"red and green alike, blue its own, alpha as blue",
       {{10, 40, 200, 3}, {90, 120, 20, 183}, {30, 60, 110, 93}}},
      {"red flat, green varying, blue as green, alpha flat", {{50, 0, 10, 7}, {50, 200, 210, 7}, {50, 100, 110, 7}}},
      {"green flat between red and blue alike", {{0, 9, 5, 255}, {240, 9, 245, 0}, {16, 9, 21, 128}}},
      {"all flat but alpha", {{1, 2, 3, 0}, {1, 2, 3, 250}, {1, 2, 3, 125}}},
      {"every channel flat", {{17, 130, 250, 64}, {17, 130, 250, 64}, {17, 130, 250, 64}}},
      {"green's first difference as red's, its second not", {{10, 40, 9, 9}, {90, 120, 9, 9}, {30, 61, 9, 9}}},
  };
  const int at[3][2] = {{16 * 3 + 5, 16 * 2}, {16 * 45 + 9, 16 * 17 + 3}, {16 * 11, 16 * 40 + 11}};
  auto draw = [&](const u32 (&colour)[3][4], int channel) {
    Begin();
    Put(kRegPrim, Prim(3, true, false, false, false, false));
    for (int v = 0; v < 3; ++v) {
      const u32* c = colour[v];
      Put(kRegRgbaq, channel < 0 ? Rgbaq(c[0], c[1], c[2], c[3]) : Rgbaq(c[channel], 0, 0, 0));
      Put(kRegXyz2, Xyz(static_cast<u32>(at[v][0]), static_cast<u32>(at[v][1])));
    }
    std::vector<u32> pixels;
    for (u32 y = 0; y < 48; ++y)
      for (u32 x = 0; x < 48; ++x) pixels.push_back(Pixel(x, y));
    return pixels;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<u32> all = draw(k.colour, -1);
    for (int channel = 0; channel < 4; ++channel) {
      const std::vector<u32> alone = draw(k.colour, channel);
      int differ = 0, drawn = 0;
      for (std::size_t i = 0; i < all.size(); ++i) {
        drawn += all[i] != 0;
        differ += ((all[i] >> (8 * channel)) & 0xff) != (alone[i] & 0xff);
      }
      EXPECT_GT(drawn, 400);
      EXPECT_EQ(differ, 0) << "channel " << channel;
    }
  }
}

}  // namespace
