// The VU1 programs end to end: real packets through DMA channel 1, VIF1, the microcode,
// the GIF and the GS, checked by the register writes that reach the GS and by golden
// pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/maths/math_Float.h"
#include "platform/machine/Machine.h"
#include "render/microcode/vu1_ConstantBlock.h"
#include "render/microcode/vu1_Microcode.h"
#include "tests/render/microcode/Vu1Frame.h"

namespace {

using namespace vu1test;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

constexpr std::uint8_t kPrim = 0x00, kRgbaq = 0x01, kXyzf2 = 0x04, kXyzf3 = 0x0c;
constexpr u32 kStripTextured = 0x1c, kStripGouraud = 0x0c, kTriangles = 0x0b;

// The light-direction and light-colour matrices (4-11): one light along (sx, sy, sz),
// ambient a, diffuse d; for the reflection kinds rows 4-6 rotate the normal and 7 holds
// (offset a, offset b, scale c).
std::vector<Quad> Lights(float sx, float sy, float sz, float a, float d) {
  return {F(sx, 0, 0, 0), F(sy, 0, 0, 0), F(sz, 0, 0, 0), F(a, a, a, 0),
          F(d, d, d, 0), F(0, 0, 0, 0), F(0, 0, 0, 0), F(0, 0, 0, 0)};
}

// A half cylinder facing the eye, as a strip of 2 x columns vertices; the normals lean
// up and down along its edges.
std::vector<Quad> Band(int columns, float cx, float cz, float radius, float height, u32 rgba, bool lit) {
  std::vector<Quad> q{BatchTag(2 * columns, kStripTextured)};
  for (int i = 0; i < columns; ++i) {
    const float a = -1.3f + 2.6f * static_cast<float>(i) / static_cast<float>(columns - 1);
    const float nx = Float_Sin(a), nz = -Float_Cos(a);
    const float x = cx + radius * nx, z = cz + radius * nz;
    const float s = static_cast<float>(i) / 2.0f;
    if (lit) {
      Lit(q, x, -height, z, rgba, 0.9f * nx, -0.44f, 0.9f * nz, s, 0);
      Lit(q, x, height, z, rgba, 0.9f * nx, 0.44f, 0.9f * nz, s, 3);
    } else {
      Unlit(q, x, -height, z, rgba, s, 0);
      Unlit(q, x, height, z, rgba, s, 3);
    }
  }
  return q;
}

// The kinds with a clipping variant, with the vertex layout each reads.
struct ClippingKind {
  int kind;
  bool lit;
};
const ClippingKind kClippingKinds[] = {{0, false}, {1, true}, {2, true}, {3, true}};

TEST(Vu1Path, StripWhollyInsideDrawsAsTheVariantWithoutClipping) {
  for (const ClippingKind& k : kClippingKinds) {
    Frame frames[2];
    for (int variant = 0; variant < 2; ++variant) {
      frames[variant] = RunFrame([&](Chain& c) {
        c.Unpack(4, false, Lights(0.3f, -0.5f, -0.8f, 0.25f, 0.75f));
        c.Select(k.kind, variant);
        c.Batch(Band(10, 0.0f, 2.0f, 0.6f, 0.5f, 0x80c0a060, k.lit));
      });
      ASSERT_EQ(frames[variant].status, 0) << frames[variant].text;
    }
    SCOPED_TRACE(k.kind);
    EXPECT_EQ(frames[0].picture.rgba, frames[1].picture.rgba);
    ASSERT_EQ(frames[0].writes.size(), frames[1].writes.size());
    for (std::size_t i = 0; i < frames[0].writes.size(); ++i) {
      EXPECT_EQ(frames[0].writes[i].reg, frames[1].writes[i].reg) << i;
      EXPECT_EQ(frames[0].writes[i].value, frames[1].writes[i].value) << i;
    }
    EXPECT_TRUE(WritesOf(frames[1], kXyzf3).empty());
  }
}

TEST(Vu1Path, TriangleBeyondOnePlaneDrawsNothing) {
  const Frame empty = RunFrame([](Chain&) {});
  // Beyond the far plane (z > 3), yet in front of the eye and inside in x and y.
  const Frame f = RunFrame([](Chain& c) {
    c.Select(0, 1);
    std::vector<Quad> q{BatchTag(3, kTriangles)};
    Unlit(q, -1.0f, -1.0f, 4.0f, 0x80ffffff);
    Unlit(q, 1.0f, -1.0f, 5.0f, 0x80ffffff);
    Unlit(q, 0.0f, 1.0f, 4.5f, 0x80ffffff);
    c.Batch(q);
  });
  ASSERT_EQ(f.status, 0) << f.text;
  EXPECT_EQ(f.picture.rgba, empty.picture.rgba);
  EXPECT_EQ(WritesOf(f, kPrim), std::vector<u64>{kTriangles});  // no fan packet
  EXPECT_EQ(WritesOf(f, kXyzf2).size(), 2u);
  EXPECT_EQ(WritesOf(f, kXyzf3).size(), 1u);  // the closing vertex does not draw
}

TEST(Vu1Path, TriangleCrossingOnePlaneGivesOneFanOfFour) {
  const Frame f = RunFrame([](Chain& c) {
    c.Select(0, 1);
    std::vector<Quad> q{BatchTag(3, kTriangles)};
    Unlit(q, -1.0f, -1.0f, 2.0f, 0x80ff0000);
    Unlit(q, 1.0f, -1.0f, 2.0f, 0x8000ff00);
    Unlit(q, 0.0f, 1.0f, 4.0f, 0x800000ff);  // beyond the far plane
    c.Batch(q);
  });
  ASSERT_EQ(f.status, 0) << f.text;
  // The fan (triangle fan with the batch's attributes) comes first, then the batch.
  EXPECT_EQ(WritesOf(f, kPrim), (std::vector<u64>{(kTriangles & 0xf8) | 5, kTriangles}));
  int fanVertices = 0, prims = 0;
  for (const GsWrite& w : f.writes) {
    if (w.reg == kPrim) ++prims;
    if (w.reg == kXyzf2 && prims == 1) ++fanVertices;
  }
  EXPECT_EQ(fanVertices, 4);
  EXPECT_EQ(WritesOf(f, kXyzf3).size(), 1u);  // the batch's own copy is suppressed
  // The two cut corners are interpolated in colour: some red, less than the far vertex.
  const std::vector<u64> colours = WritesOf(f, kRgbaq);
  ASSERT_EQ(colours.size(), 7u);
  const auto blended = [](u64 c) { return (c & 0xff) > 0 && (c & 0xff) < 0xff; };
  EXPECT_EQ(std::count_if(colours.begin(), colours.begin() + 4, blended), 2);
}

TEST(Vu1Path, TrianglesSharingAnEdgeCutItAtTheSamePoint) {
  // Two triangles of a list share the edge b-c, in opposite directions, and the far
  // plane cuts it; the two fans must meet exactly there, texture coordinates included.
  const Frame f = RunFrame([](Chain& c) {
    c.Select(0, 1);
    std::vector<Quad> q{BatchTag(6, kTriangles | 0x10)};
    struct V {
      float x, y, z, s, t;
    };
    const V a{-0.9f, 0.3f, 2.1f, 0.1f, 0.7f}, b{0.37f, -0.71f, 2.33f, 0.913f, 0.177f},
        cc{0.13f, 0.83f, 3.71f, 0.291f, 1.377f}, d{1.1f, 0.6f, 2.2f, 1.713f, 0.519f};
    for (const V& v : {a, b, cc, cc, b, d}) Unlit(q, v.x, v.y, v.z, 0x80ffffff, v.s, v.t);
    c.Batch(q);
  });
  ASSERT_EQ(f.status, 0) << f.text;
  std::vector<std::set<std::pair<u64, u64>>> fans;  // (ST, XYZF2) of each fan vertex
  bool inFan = false;
  u64 st = 0;
  for (const GsWrite& w : f.writes) {
    if (w.reg == kPrim) {
      inFan = (w.value & 7) == 5;
      if (inFan) fans.emplace_back();
    } else if (w.reg == 0x02) {
      st = w.value;
    } else if (w.reg == kXyzf2 && inFan) {
      fans.back().insert({st, w.value});
    }
  }
  ASSERT_EQ(fans.size(), 2u);
  std::vector<std::pair<u64, u64>> shared;
  std::set_intersection(fans[0].begin(), fans[0].end(), fans[1].begin(), fans[1].end(),
                        std::back_inserter(shared));
  EXPECT_EQ(shared.size(), 2u);  // corner b and the cut point on b-c
}

TEST(Vu1Path, LitColourIsAmbientPlusLightsClampedTimesMaterial) {
  struct Case {
    float ambient, diffuse, nz;  // the light shines along -z onto a normal (0, 0, nz)
    u32 material[3];
    u32 rgb[3];
  };
  const Case cases[] = {
      {0.25f, 0.75f, 1.0f, {128, 128, 128}, {32, 32, 32}},   // facing away: ambient only
      {0.5f, 0.5f, 0.0f, {200, 100, 50}, {100, 50, 25}},     // edge-on: ambient only
      {0.25f, 0.5f, -1.0f, {128, 128, 128}, {96, 96, 96}},   // lit, below 1
      {0.75f, 0.75f, -1.0f, {127, 64, 255}, {127, 64, 255}}, // 1.5 clamped to 1 first
  };
  for (const Case& k : cases) {
    const Frame f = RunFrame([&](Chain& c) {
      c.Unpack(4, false, Lights(0, 0, -1.0f, k.ambient, k.diffuse));
      c.Unpack(vu1_ConstantBlock::kMaterial, false, {I(k.material[0], k.material[1], k.material[2], 0)});
      c.Select(1, 0);
      std::vector<Quad> q{BatchTag(3, kTriangles)};
      Lit(q, -1.0f, -1.0f, 2.0f, 0x5a010203, 0, 0, k.nz);
      Lit(q, 1.0f, -1.0f, 2.0f, 0x5a010203, 0, 0, k.nz);
      Lit(q, 0.0f, 1.0f, 2.0f, 0x5a010203, 0, 0, k.nz);
      c.Batch(q);
    });
    ASSERT_EQ(f.status, 0) << f.text;
    const u64 expected = k.rgb[0] | k.rgb[1] << 8 | k.rgb[2] << 16 | u64{0x5a} << 24;
    for (u64 c : WritesOf(f, kRgbaq)) EXPECT_EQ(c & 0xffffffffu, expected) << k.ambient << " " << k.nz;
  }
}

TEST(Vu1Path, SpritesKeepOnlyThoseInsideAndCountThem) {
  const Frame f = RunFrame([](Chain& c) {
    c.Select(4, 0);
    std::vector<Quad> q{BatchTag(4, 0x156, 5, 0x43431)};
    const float sprites[4][4] = {{-0.5f, 0.0f, 2.0f, 0.2f},   // inside
                                 {20.0f, 0.0f, 2.0f, 0.2f},   // beyond +x and the guard
                                 {0.5f, 0.3f, 2.5f, 0.3f},    // inside
                                 {0.0f, 0.0f, 3.5f, 0.2f}};   // beyond the far plane
    for (const auto& s : sprites) {
      q.push_back(F(s[0], s[1], s[2], s[3]));
      q.push_back(I(255, 200, 0, 128));
    }
    c.Batch(q);
  });
  ASSERT_EQ(f.status, 0) << f.text;
  EXPECT_EQ(WritesOf(f, kXyzf2).size(), 4u);
  const Quad& tag = host::vu::Vu1().Data(vu1_ConstantBlock::kBufferBase + vu1_ConstantBlock::kOutputOffset);
  EXPECT_EQ(tag.w[0] & 0xffff, 0x8000u | 2u);  // NLOOP 2 with EOP
  // The first corner holds the minima although the size vector (-1, 1) flips x.
  const std::vector<u64> xyz = WritesOf(f, kXyzf2);
  EXPECT_LT(xyz[0] & 0xffff, xyz[1] & 0xffff);
  EXPECT_LT(xyz[0] >> 16 & 0xffff, xyz[1] >> 16 & 0xffff);
}

TEST(Vu1Path, StartsNeedTheUploadedImage) {
  const Frame none = RunFrame([](Chain& c) { c.Select(0, 0); }, false);
  EXPECT_EQ(none.status, host::kExitDeviceFault);
  EXPECT_NE(none.text.find("nothing was uploaded"), std::string::npos) << none.text;

  // One instruction of other code over the image.
  const Frame other = RunFrame([](Chain& c) {
    c.Tag(1, 1, 0, 0x4a010000 | 700);
    c.Q(I(1, 2, 3, 4));
    c.Select(0, 0);
  });
  EXPECT_EQ(other.status, host::kExitDeviceFault);
  EXPECT_NE(other.text.find("matches no registered"), std::string::npos) << other.text;
}

// ---- One golden picture per kind ----------------------------------------------------

struct Golden {
  const char* file;
  void (*build)(Chain& c);
};

const Golden kGoldens[] = {
    {"kind0.png",
     [](Chain& c) {
       // Without clipping: a textured strip in perspective. With clipping: a strip that
       // leaves through the right edge and the far plane.
       c.Select(0, 0);
       std::vector<Quad> q{BatchTag(4, kStripTextured)};
       Unlit(q, -1.8f, -0.8f, 1.5f, 0x80808080, 0, 0);
       Unlit(q, -1.8f, 0.8f, 1.5f, 0x80808080, 0, 4);
       Unlit(q, -0.2f, -0.8f, 2.8f, 0x80808080, 4, 0);
       Unlit(q, -0.2f, 0.8f, 2.8f, 0x80808080, 4, 4);
       c.Batch(q);
       c.Select(0, 1);
       q = {BatchTag(6, kStripGouraud | 0x10)};
       Unlit(q, 0.2f, -1.0f, 2.0f, 0x80ff4040, 0, 0);
       Unlit(q, 0.2f, 1.0f, 2.0f, 0x8040ff40, 0, 2);
       Unlit(q, 2.4f, -1.0f, 2.0f, 0x804040ff, 2, 0);
       Unlit(q, 2.4f, 1.0f, 3.6f, 0x80ffff40, 2, 2);
       Unlit(q, 3.5f, -1.0f, 2.2f, 0x80ff40ff, 4, 0);
       Unlit(q, 4.0f, 1.0f, 2.5f, 0x8040ffff, 4, 2);
       c.Batch(q);
     }},
    {"kind1.png",
     [](Chain& c) {
       c.Unpack(4, false, Lights(0.6f, -0.4f, -0.7f, 0.2f, 0.8f));
       c.Select(1, 0);
       c.Batch(Band(12, -0.8f, 2.0f, 0.7f, 0.7f, 0x80ffffff, true));
       c.Select(1, 1);
       c.Batch(Band(12, 1.2f, 1.6f, 0.7f, 0.9f, 0x80ffffff, true));  // through the near plane and +x
     }},
    {"kind2.png",
     [](Chain& c) {
       // The normal rotated by 60 degrees about y: the part facing away stays black.
       c.Unpack(4, false, {F(0.5f, 0, 0.866f, 0), F(0, 1, 0, 0), F(-0.866f, 0, 0.5f, 0), F(0, 0, 0.5f, 0)});
       c.Select(2, 0);
       c.Batch(Band(12, -0.8f, 2.0f, 0.7f, 0.7f, 0x80808080, true));
       c.Select(2, 1);
       c.Batch(Band(12, 1.2f, 1.6f, 0.7f, 0.9f, 0x80808080, true));
     }},
    {"kind3.png",
     [](Chain& c) {
       c.Unpack(4, false, {F(1, 0, 0, 0), F(0, 1, 0, 0), F(0, 0, 1, 0), F(0.25f, 0, 2.0f, 0)});
       c.Select(3, 0);
       c.Batch(Band(12, -0.8f, 2.0f, 0.7f, 0.7f, 0x80808080, true));
       c.Select(3, 1);
       c.Batch(Band(12, 1.2f, 1.6f, 0.7f, 0.9f, 0x80808080, true));
     }},
    {"kind4.png",
     [](Chain& c) {
       c.Select(4, 0);
       std::vector<Quad> q{BatchTag(16, 0x156, 5, 0x43431)};
       for (int i = 0; i < 16; ++i) {
         const float x = -2.4f + 0.32f * static_cast<float>(i);
         q.push_back(F(x, 0.5f * Float_Sin(static_cast<float>(i)), 2.0f + 0.05f * static_cast<float>(i), 0.25f));
         q.push_back(I(255 - 15 * static_cast<u32>(i), 40 + 12 * static_cast<u32>(i), 128, 128));
       }
       c.Batch(q);
     }},
    {"kind5.png",
     [](Chain& c) {
       c.Select(5, 0);
       std::vector<Quad> q{BatchTag(10, kStripGouraud, 2, 0x41)};
       for (int i = 0; i < 10; ++i) {
         const float x = -2.6f + 0.5f * static_cast<float>(i / 2);
         q.push_back(F(x, (i & 1) ? 0.8f : -0.8f, 2.0f, 1.0f));
         q.push_back(I(40 * static_cast<u32>(i), 255 - 25 * static_cast<u32>(i), 128, 128));
       }
       c.Batch(q);
     }},
    {"kind6.png",
     [](Chain& c) {
       c.Select(6, 0);
       std::vector<Quad> q{BatchTag(10, kStripTextured)};
       for (int i = 0; i < 10; ++i) {
         // The last column lies beyond +x: the triangles that touch it are not drawn.
         const float x = -0.3f + 0.7f * static_cast<float>(i / 2);
         Unlit(q, x, (i & 1) ? 0.8f : -0.8f, 1.6f + 0.2f * static_cast<float>(i / 2), 0x80808080,
               static_cast<float>(i / 2), (i & 1) ? 2.0f : 0.0f);
       }
       c.Batch(q);
     }},
    {"kind7.png",
     [](Chain& c) {
       // A register block through the pass-through program: a blended sprite.
       auto ad = [](u64 value, u32 reg) { return I(u32(value), u32(value >> 32), reg, 0); };
       c.Call(1912, {I(4 | 0x8000, 1u << 28, 0xe, 0), ad(0x46, 0x00), ad(0x8040c0ff, 0x01),
                     ad((2048 - 100) * 16 | u64{(2048 - 60) * 16} << 16, 0x05),
                     ad((2048 + 150) * 16 | u64{(2048 + 90) * 16} << 16, 0x05)});
     }},
    {"fixed_strip.png",
     [](Chain& c) {
       // Twelve vertices of one strip drawn as three separate quads.
       c.Select(0, 0);
       std::vector<Quad> q{BatchTag(12, kStripTextured)};
       for (int i = 0; i < 12; ++i) {
         const float x = -1.6f + 0.35f * static_cast<float>(i / 2) + 0.1f * static_cast<float>(i / 4);
         Unlit(q, x, (i & 1) ? 0.6f : -0.6f, 2.0f, 0x80808080, static_cast<float>(i / 2), (i & 1) ? 1.0f : 0.0f);
       }
       c.Call(kVu1_EntryFixedStrip, q);
     }},
};

TEST(Vu1Path, GoldenFrames) {
  for (const Golden& g : kGoldens) {
    SCOPED_TRACE(g.file);
    const Frame f = RunFrame(g.build);
    ASSERT_EQ(f.status, 0) << f.text;
    ExpectGolden(f.picture, g.file);
  }
}

}  // namespace
