// The span kernels against the one-pixel-at-a-time reference (reference/
// GsDrawReference.cpp): a table of random drawing states, each with random points,
// lines, triangles and sprites over memory full of random bytes, drawn through every
// kernel build the processor runs (and the best of them on four drawing threads) and
// through the reference, every byte of local memory compared.
#include "platform/gs/GsSpan.h"
#include "platform/gs/GsFront.h"
#include "platform/gs/GsState.h"
#include "tests/platform/gs/GsTestUtil.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace host::gs::detail {
void ReferenceDrawPrimitive(State& s, int type, const Vertex* v);
}

namespace {

using namespace gst;
using host::gs::detail::GetState;
using host::gs::detail::SpanIsa;
using host::gs::detail::State;
using host::gs::detail::Vertex;

// A small generator with the same sequence on every host.
class Random {
 public:
  explicit Random(u64 seed) : m_s(seed) {}
  u64 Next() {
    u64 z = (m_s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  u32 Below(u32 n) { return static_cast<u32>(Next() % n); }
  bool Chance(u32 percent) { return Below(100) < percent; }
  template <typename T, std::size_t n>
  T Pick(const T (&items)[n]) {
    return items[Below(n)];
  }
  float Float(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Below(1u << 20)) / float(1u << 20); }

 private:
  u64 m_s;
};

constexpr u32 kFramePsms[] = {kPsmCt32, kPsmCt24, kPsmCt16, kPsmCt16s, kPsmZ32, kPsmZ24, kPsmZ16, kPsmZ16s};
constexpr u32 kTexturePsms[] = {kPsmCt32, kPsmCt24, kPsmCt16, kPsmCt16s, kPsmT8, kPsmT4, kPsmT8h,
                                kPsmT4hl, kPsmT4hh, kPsmZ32,  kPsmZ24,   kPsmZ16, kPsmZ16s};

// Buffers and textures share a few pages often, so that both the grouped and the
// one-pixel-at-a-time kernels meet every state.
u32 Page(Random& r) { return r.Chance(50) ? r.Below(4) * 8 : r.Below(96); }

struct Area {
  int x0, y0, x1, y1;
};

// A random drawing state written through the registers, as a packet would. Returns
// the scissor's area.
Area RandomState(Random& r) {
  const bool ctxt = r.Chance(30);
  const int c = ctxt ? 1 : 0;
  const u64 attr = Prim(0, r.Chance(60), r.Chance(60), r.Chance(30), r.Chance(50), r.Chance(50), ctxt) |
                   u64{r.Chance(3)} << 7;  // AA1, drawn without
  if (r.Chance(85)) {
    Put(kRegPrmodecont, 1);
    Put(kRegPrim, attr);
  } else {
    Put(kRegPrmodecont, 0);
    Put(kRegPrmode, attr);
  }
  const u32 fpsm = r.Chance(2) ? kPsmT8 : r.Pick(kFramePsms);  // now and then one it cannot draw
  const u32 fbw = r.Chance(5) ? 0 : 1 + r.Below(6);
  Put(kRegFrame1 + c, Frame(Page(r), fbw, fpsm, r.Chance(25) ? static_cast<u32>(r.Next()) : 0));
  const u32 zpsm = r.Chance(5) ? r.Below(16) : r.Pick({0u, 1u, 2u, 0xau});
  Put(kRegZbuf1 + c, Zbuf(Page(r), zpsm, r.Chance(20)));
  // Tests that pass nothing at all now and then; mostly ones that let pixels through.
  const u32 atst = r.Chance(10) ? 0 : 1 + r.Below(7), ztst = r.Chance(5) ? 0 : 1 + r.Below(3);
  Put(kRegTest1 + c, TestBits(r.Chance(40), atst, r.Below(256), r.Below(4), r.Chance(70), ztst, r.Chance(15),
                              r.Chance(50)));
  Put(kRegAlpha1 + c, Alpha(r.Below(4), r.Below(4), r.Below(4), r.Below(4), r.Below(256)));
  Put(kRegPabe, r.Chance(20));
  Put(kRegColclamp, r.Chance(70));
  Put(kRegFba1 + c, r.Chance(20));
  Put(kRegDthe, r.Chance(30));
  Put(kRegDimx, r.Next() & 0x7777777777777777ull);
  Put(kRegFogcol, r.Below(1u << 24));
  Put(kRegTexa, r.Below(256) | u64{r.Chance(30)} << 15 | u64{r.Below(256)} << 32);
  Put(kRegTexclut, r.Below(4) | u64{r.Below(4)} << 6 | u64{r.Below(16)} << 12);

  Tex0 t;
  t.tbp = Page(r) * 32 + (r.Chance(20) ? r.Below(32) : 0);
  t.tbw = r.Chance(5) ? 0 : 1 + r.Below(4);
  t.psm = r.Chance(2) ? 0x3f : r.Pick(kTexturePsms);
  t.tw = r.Chance(5) ? 10 + r.Below(6) : r.Below(8);
  t.th = r.Chance(5) ? 10 + r.Below(6) : r.Below(8);
  t.tcc = r.Chance(70);
  t.tfx = r.Below(4);
  t.cbp = Page(r) * 32 + r.Below(32);
  t.cpsm = r.Pick({0u, 0u, 1u, 2u, 0xau});
  t.csm = r.Chance(30);
  t.csa = r.Below(32);
  t.cld = r.Below(8);
  Put(kRegTex0_1 + c, t.Value());
  if (r.Chance(10)) Put(kRegTex2_1 + c, Tex0{.psm = kPsmT8, .cbp = Page(r) * 32, .csa = r.Below(32), .cld = 1}.Value());
  const u32 mmin = r.Chance(60) ? r.Below(2) : r.Below(8);
  Put(kRegTex1_1 + c, Tex1(r.Chance(70) ? 0 : 1, r.Below(7), r.Below(2), mmin, r.Below(4),
                           static_cast<int>(r.Below(4096)) - 2048) |
                          u64{r.Chance(2)} << 9);  // MTBA now and then
  Put(kRegMiptbp1_1 + c, r.Next() & 0x0fffffffffffffffull);
  Put(kRegMiptbp2_1 + c, r.Next() & 0x0fffffffffffffffull);
  Put(kRegClamp1 + c, Clamp(r.Below(4), r.Below(4), r.Below(1024), r.Below(1024), r.Below(1024), r.Below(1024)));
  const u32 x0 = r.Below(96), y0 = r.Below(96), x1 = x0 + 8 + r.Below(160), y1 = y0 + 4 + r.Below(120);
  if (r.Chance(3))
    Put(kRegScissor1 + c, Scissor(x1, x0, y0, y1));  // empty
  else
    Put(kRegScissor1 + c, Scissor(x0, x1, y0, y1));
  Put(kRegScanmsk, r.Chance(70) ? 0 : r.Below(4));
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
}

float RandomFloat(Random& r) {
  switch (r.Below(40)) {
    case 0: return 0.0f;
    case 1: return -r.Float(0, 8);
    case 2: return 1e30f;
    case 3: {
      float nan;
      const u32 bits = 0x7fc00000u;
      std::memcpy(&nan, &bits, 4);
      return nan;
    }
    default: return r.Float(0, 4);
  }
}

// A vertex in or near the scissor's area, or near another vertex.
Vertex RandomVertex(Random& r, const Area& area, const Vertex* near) {
  Vertex v;
  if (near && r.Chance(70)) {
    v.x = near->x + static_cast<std::int32_t>(r.Below(64 * 16)) - 32 * 16;
    v.y = near->y + static_cast<std::int32_t>(r.Below(64 * 16)) - 32 * 16;
  } else {
    v.x = (area.x0 - 16) * 16 + static_cast<std::int32_t>(r.Below(static_cast<u32>(area.x1 - area.x0 + 32) * 16));
    v.y = (area.y0 - 16) * 16 + static_cast<std::int32_t>(r.Below(static_cast<u32>(area.y1 - area.y0 + 32) * 16));
  }
  v.z = r.Chance(50) ? static_cast<u32>(r.Next()) : r.Below(1u << 24);
  v.r = static_cast<std::uint8_t>(r.Below(256));
  v.g = static_cast<std::uint8_t>(r.Below(256));
  v.b = static_cast<std::uint8_t>(r.Below(256));
  v.a = static_cast<std::uint8_t>(r.Below(256));
  v.f = static_cast<std::uint8_t>(r.Below(256));
  v.q = r.Chance(90) ? r.Float(0.05f, 3.0f) : RandomFloat(r);
  v.s = RandomFloat(r) * (r.Chance(80) ? v.q : 1.0f);
  v.t = RandomFloat(r) * (r.Chance(80) ? v.q : 1.0f);
  v.u = static_cast<std::int32_t>(r.Below(1u << 14));
  v.v = static_cast<std::int32_t>(r.Below(1u << 14));
  return v;
}

struct Primitive {
  int type;
  Vertex v[3];
};

std::vector<Primitive> RandomPrimitives(Random& r, const Area& area) {
  std::vector<Primitive> out(1 + r.Below(8));
  for (Primitive& p : out) {
    p.type = r.Pick({0, 1, 3, 3, 3, 4, 6, 6});
    p.v[0] = RandomVertex(r, area, nullptr);
    p.v[1] = RandomVertex(r, area, &p.v[0]);
    p.v[2] = RandomVertex(r, area, &p.v[0]);
  }
  return out;
}

std::vector<std::uint8_t> RandomMemory() {
  std::vector<std::uint8_t> m(kLocalMemorySize);
  Random r(7);
  for (std::size_t i = 0; i < m.size(); i += 8) {
    const u64 v = r.Next();
    std::memcpy(&m[i], &v, 8);
  }
  return m;
}

// A kernel build, drawing on the caller's thread or on drawing threads.
struct Build {
  SpanIsa isa;
  int threads;
};

std::string BuildName(const Build& b) {
  std::string name;
  switch (b.isa) {
    case SpanIsa::kAvx512: name = "AVX-512"; break;
    case SpanIsa::kAvx2: name = "AVX2"; break;
    case SpanIsa::kSse41: name = "SSE4.1"; break;
    default: name = "portable"; break;
  }
  name += " kernels";
  if (b.threads > 1) name += " on " + std::to_string(b.threads) + " drawing threads";
  return name;
}

// Draws with the build's kernels and threads while it lives.
class Using {
 public:
  explicit Using(const Build& b) {
    host::gs::detail::SetSpanIsa(b.isa);
    SetDrawingThreads(b.threads);
  }
  ~Using() { SetDrawingThreads(1); }
  Using(const Using&) = delete;
  Using& operator=(const Using&) = delete;
};

// Draws prims from the current state over `memory` through the reference and through
// each kernel build; false (with a failure naming the case) at the first difference.
class Differential {
 public:
  Differential() : m_memory(RandomMemory()), m_want(kLocalMemorySize) {
    for (SpanIsa isa : {SpanIsa::kPortable, SpanIsa::kSse41, SpanIsa::kAvx2, SpanIsa::kAvx512})
      if (host::gs::detail::SetSpanIsa(isa)) m_builds.push_back(Build{isa, 1});
    m_builds.push_back(Build{host::gs::detail::BestSpanIsa(), 4});
  }
  ~Differential() { host::gs::detail::SetSpanIsa(host::gs::detail::BestSpanIsa()); }

  // A fresh GS over the random memory.
  void Start() {
    Reset();
    std::memcpy(LocalMemory(), m_memory.data(), m_memory.size());
  }

  bool Same(const std::string& name, const std::vector<Primitive>& prims) {
    const State start = GetState();
    std::memcpy(LocalMemory(), m_memory.data(), m_memory.size());
    for (const Primitive& p : prims) host::gs::detail::ReferenceDrawPrimitive(GetState(), p.type, p.v);
    std::memcpy(m_want.data(), LocalMemory(), m_want.size());
    bool same = true;
    for (const Build& build : m_builds) {
      Using using_(build);
      GetState() = start;
      std::memcpy(LocalMemory(), m_memory.data(), m_memory.size());
      for (const Primitive& p : prims) host::gs::detail::DrawPrimitive(GetState(), p.type, p.v);
      const std::uint8_t* got = LocalMemory();
      if (std::memcmp(got, m_want.data(), m_want.size()) == 0) continue;
      std::size_t at = 0;
      while (got[at] == m_want[at]) ++at;
      ADD_FAILURE() << name << ", " << BuildName(build) << ": first difference at byte 0x" << std::hex << at << " (0x"
                    << int(got[at]) << ", reference 0x" << int(m_want[at]) << ")";
      same = false;
    }
    return same;
  }

  // Runs `steps` from a fresh GS through the reference and through each kernel build
  // (`draw` draws one primitive the chosen way), comparing memory at the end.
  using Draw = std::function<void(int type, const Vertex* v)>;
  bool SameSteps(const std::string& name, const std::function<void(const Draw& draw)>& steps) {
    Start();
    steps([](int type, const Vertex* v) { host::gs::detail::ReferenceDrawPrimitive(GetState(), type, v); });
    std::memcpy(m_want.data(), LocalMemory(), m_want.size());
    bool same = true;
    for (const Build& build : m_builds) {
      Using using_(build);
      Start();
      steps([](int type, const Vertex* v) {
        // The registers the steps wrote go through the model's front thread (with drawing
        // threads): the primitive is drawn once it has taken them.
        host::gs::detail::SyncFront(false);
        host::gs::detail::DrawPrimitive(GetState(), type, v);
      });
      const std::uint8_t* got = LocalMemory();
      if (std::memcmp(got, m_want.data(), m_want.size()) == 0) continue;
      std::size_t at = 0;
      while (got[at] == m_want[at]) ++at;
      ADD_FAILURE() << name << ", " << BuildName(build) << ": first difference at byte 0x" << std::hex << at << " (0x"
                    << int(got[at]) << ", reference 0x" << int(m_want[at]) << ")";
      same = false;
    }
    return same;
  }

  std::size_t Builds() const { return m_builds.size(); }

 private:
  std::vector<std::uint8_t> m_memory, m_want;
  std::vector<Build> m_builds;
};

TEST(GsDifferential, EveryKernelDrawsThePixelsOfTheReference) {
  Differential d;
  ASSERT_GT(d.Builds(), 0u);
  int mismatches = 0;
  for (int n = 0; n < 600 && mismatches < 3; ++n) {
    Random r(1000 + static_cast<u64>(n));
    d.Start();
    const std::vector<Primitive> prims = RandomPrimitives(r, RandomState(r));
    if (!d.Same("case " + std::to_string(n), prims)) ++mismatches;
  }
}

// Many drawing states in a row over the same memory, with transfers (now and then one
// in two halves with a primitive between) and copies between them: what one primitive
// draws, a later one reads as a texture, a CLUT or a buffer of another layout, and on
// drawing threads each of those reads waits for the drawing queued before it.
TEST(GsDifferential, ManyStatesInARowWithTransfersAndCopiesBetween) {
  Differential d;
  for (int n = 0; n < 12; ++n) {
    EXPECT_TRUE(d.SameSteps("sequence " + std::to_string(n), [n](const Differential::Draw& draw) {
      Random r(5000 + static_cast<u64>(n));
      auto drawSome = [&](const Area& area) {
        for (const Primitive& p : RandomPrimitives(r, area)) draw(p.type, p.v);
      };
      for (int k = 0; k < 20; ++k) {
        const Area area = RandomState(r);
        drawSome(area);
        if (r.Chance(40)) {
          const u32 psm = r.Pick({kPsmCt32, kPsmCt16, kPsmT8, kPsmT4});
          const u32 w = 8 + r.Below(64), h = 1 + r.Below(40);
          Put(kRegBitbltbuf, u64{Page(r) * 32} << 32 | u64{1 + r.Below(4)} << 48 | u64{psm} << 56);
          Put(kRegTrxpos, u64{r.Below(64)} << 32 | u64{r.Below(64)} << 48);
          Put(kRegTrxreg, w | u64{h} << 32);
          Put(kRegTrxdir, 0);
          const u32 words = (w * h * static_cast<u32>(BitsPerPixel(psm)) + 63) / 64;
          const u32 half = r.Chance(30) ? words / 2 : words;
          for (u32 i = 0; i < half; ++i) WriteHwreg(r.Next());
          if (half < words) drawSome(area);
          for (u32 i = half; i < words; ++i) WriteHwreg(r.Next());
        }
        if (r.Chance(20)) {
          const u32 psm = r.Pick({kPsmCt32, kPsmCt16});
          Put(kRegBitbltbuf, u64{Page(r) * 32} | u64{1 + r.Below(4)} << 16 | u64{psm} << 24 |
                                 u64{Page(r) * 32} << 32 | u64{1 + r.Below(4)} << 48 | u64{psm} << 56);
          Put(kRegTrxpos, r.Below(64) | u64{r.Below(64)} << 16 | u64{r.Below(64)} << 32 | u64{r.Below(64)} << 48);
          Put(kRegTrxreg, (1 + r.Below(64)) | u64{1 + r.Below(64)} << 32);
          Put(kRegTrxdir, 2);
        }
      }
    }));
  }
}

// Where a pixel reads what a pixel before it on the row wrote, the kernels go one
// pixel at a time: a texture that is the frame buffer itself, one texel behind, and
// depth buffers sharing the frame buffer's pages in formats whose pixels interleave.
TEST(GsDifferential, PixelsThatReadEarlierPixelsOfTheirRow) {
  Differential d;
  struct Case {
    const char* name;
    u32 fpsm, zpsm, zbp;
    bool texture;
  };
  const Case cases[] = {
      {"a sprite sampling its own frame buffer one texel to the left", kPsmCt32, kPsmZ32, 64, true},
      {"16-bit frame sampling itself", kPsmCt16, kPsmZ32, 64, true},
      {"a 16-bit depth buffer on the 32-bit frame buffer's page", kPsmCt32, kPsmZ16, 0, false},
      {"a 32-bit depth buffer on a 16-bit frame buffer's page", kPsmCt16s, kPsmZ32, 0, false},
  };
  for (const Case& c : cases) {
    d.Start();
    Put(kRegPrmodecont, 1);
    Put(kRegPrim, Prim(0, false, c.texture, false, true, true));
    Put(kRegFrame1, Frame(0, 1, c.fpsm));
    Put(kRegZbuf1, Zbuf(c.zbp, c.zpsm));
    Put(kRegTest1, TestBits(false, 0, 0, 0, !c.texture, 2));
    Put(kRegAlpha1, Alpha(0, 1, 2, 1, 0x40));
    Put(kRegTex0_1, Tex0{.tbp = 0, .tbw = 1, .psm = c.fpsm, .tw = 6, .th = 6, .tfx = 1}.Value());
    Put(kRegTex1_1, 0);
    Put(kRegClamp1, 0);
    Put(kRegScissor1, Scissor(0, 63, 0, 63));
    Vertex a, b;
    a.x = 16 * 1;
    a.y = 16 * 1;
    b.x = 16 * 60;
    b.y = 16 * 40;
    a.u = 0;  // texel x - 1 at pixel x
    b.u = 16 * 59;
    a.v = 16 * 1;
    b.v = 16 * 40;
    a.z = b.z = 0x12345678;
    b.r = 200, b.g = 100, b.b = 50, b.a = 0x80;
    Vertex t[3] = {a, a, b};
    t[1].x = 16 * 60;
    EXPECT_TRUE(d.Same(c.name, {{6, {a, b, b}}, {3, {t[0], t[1], t[2]}}}));
  }
}

// A texture in the top bytes of the words of the buffers it is drawn into (the race
// keeps its 8-bit landscape textures there) reads what memory holds, several pixels
// at a time, where the buffers never write those bytes; where they do (a 32-bit frame
// unmasked, a 32-bit depth buffer, a 16-bit frame), one pixel at a time. A sprite and
// a triangle sample their own frame buffer one texel to the left (each pixel's alpha,
// written into the top byte, is the next pixel's index where the frame writes it);
// random primitives sample textures in the depth buffer's pages.
TEST(GsDifferential, TexturesInTheTopBytesOfTheBuffersDrawnInto) {
  Differential d;
  struct Case {
    const char* name;
    u32 fpsm, fbmsk, zpsm, texturePsm;
    bool inDepth, zmsk;
  };
  const Case cases[] = {
      {"PSMT8H in a 24-bit frame", kPsmCt24, 0, kPsmZ24, kPsmT8h, false, false},
      {"PSMT4HL in a 32-bit frame whose top byte is masked", kPsmCt32, 0xff000000u, kPsmZ24, kPsmT4hl, false, false},
      {"PSMT8H in an unmasked 32-bit frame", kPsmCt32, 0x00ff0000u, kPsmZ24, kPsmT8h, false, false},
      {"PSMT4HH in a 32-bit frame", kPsmCt32, 0, kPsmZ24, kPsmT4hh, false, false},
      {"PSMT8H in a 16-bit frame", kPsmCt16, 0, kPsmZ24, kPsmT8h, false, false},
      {"PSMT4HH in a 24-bit depth buffer", kPsmCt32, 0, kPsmZ24, kPsmT4hh, true, false},
      {"PSMT8H in a masked 32-bit depth buffer", kPsmCt32, 0, kPsmZ32, kPsmT8h, true, true},
      {"PSMT8H in a 32-bit depth buffer", kPsmCt24, 0, kPsmZ32, kPsmT8h, true, false},
  };
  for (const Case& c : cases) {
    auto common = [&](Random& r) {
      Put(kRegPrmodecont, 1);
      Put(kRegFrame1, Frame(0, 1, c.fpsm, c.fbmsk));
      Put(kRegZbuf1, Zbuf(40, c.zpsm, c.zmsk));
      Put(kRegAlpha1, Alpha(0, 1, 2, 1, 0x40));
      Put(kRegDthe, 0);
      Put(kRegFba1, 0);
      Tex0 t;
      t.tbp = c.inDepth ? 40 * 32 + r.Below(4) * 32 : 0;
      t.tbw = 1;
      t.psm = c.texturePsm;
      t.tw = 6;
      t.th = 6;
      t.tcc = 1;
      t.tfx = 1;
      t.cbp = 80 * 32;
      t.cpsm = 0;
      t.cld = 1;
      Put(kRegTex0_1, t.Value());
      Put(kRegTex1_1, 0);
      Put(kRegClamp1, 0);
    };
    if (!c.inDepth) {
      Random r(1);
      d.Start();
      common(r);
      Put(kRegPrim, Prim(0, false, true, false, true, true));
      Put(kRegTest1, TestBits(false, 0, 0, 0, true, 1));
      Put(kRegScissor1, Scissor(0, 63, 0, 63));
      Vertex a, b;
      a.x = 16 * 1, a.y = 16 * 1, b.x = 16 * 60, b.y = 16 * 40;
      a.u = 0, b.u = 16 * 59;  // texel x - 1 at pixel x
      a.v = 16 * 1, b.v = 16 * 40;
      a.z = b.z = 0x123456;
      Vertex t[3] = {a, a, b};
      t[1].x = 16 * 60;
      EXPECT_TRUE(d.Same(c.name, {{6, {a, b, b}}, {3, {t[0], t[1], t[2]}}}));
      continue;
    }
    for (int n = 0; n < 12; ++n) {
      Random r(9000 + static_cast<u64>(n));
      d.Start();
      const Area area = RandomState(r);
      common(r);
      Put(kRegPrim, Prim(3, r.Chance(50), true, false, true, r.Chance(30)));
      Put(kRegTest1, TestBits(r.Chance(30), r.Below(8), r.Below(256), r.Below(4), true, 1 + r.Below(3)));
      std::vector<Primitive> prims = RandomPrimitives(r, area);
      for (Primitive& p : prims) p.type = r.Chance(70) ? 3 : 6;
      if (!d.Same(std::string(c.name) + ", case " + std::to_string(n), prims)) break;
    }
  }
}

// Textures whose memory changes between primitives: sent again into the same place
// with other texels (or the same ones again), sent in two halves with drawing between,
// drawn into and then sampled, copied in local memory, and written by the host. The
// kernels may keep what they read of a texture; every primitive must still see memory
// as it is when it is drawn.
TEST(GsDifferential, TexturesWhoseMemoryChangesBetweenPrimitives) {
  Differential d;
  constexpr u32 kTexture = 40 * 32, kClut = 48 * 32, kMip = 44 * 32, kTarget = 60 * 32, kCopy = 70 * 32;
  auto bytes = [](u64 seed, std::size_t n) {
    Random r(seed);
    std::vector<std::uint8_t> b(n);
    for (std::uint8_t& x : b) x = static_cast<std::uint8_t>(r.Next());
    return b;
  };
  const std::vector<std::uint8_t> a = bytes(1, 64 * 64), b = bytes(2, 64 * 64), clut = bytes(3, 256 * 4);
  auto vertex = [](int x, int y, float s, float t, float q) {
    Vertex v;
    v.x = 16 * x;
    v.y = 16 * y;
    v.q = q;
    v.s = s * q;
    v.t = t * q;
    v.u = static_cast<std::int32_t>(s * 64 * 16);
    v.v = static_cast<std::int32_t>(t * 64 * 16);
    v.r = 0x80, v.g = 0x60, v.b = 0xa0, v.a = 0x80;
    return v;
  };
  // A textured triangle pair over 96 x 80 pixels, perspective-divided from q 1 to 0.25,
  // each at its own place in a 640-pixel-wide frame buffer, so that every one stays
  // to be compared.
  int quads = 0;
  auto drawQuad = [&](const Differential::Draw& draw) {
    const int x = 100 * (quads++ % 6);
    const Vertex v0 = vertex(x + 2, 3, 0, 0, 1), v1 = vertex(x + 98, 5, 1.5f, 0, 0.5f),
                 v2 = vertex(x + 4, 83, 0, 2, 0.25f), v3 = vertex(x + 97, 81, 1.5f, 2, 0.25f);
    const Vertex t0[3] = {v0, v1, v2}, t1[3] = {v1, v3, v2};
    draw(3, t0);
    draw(3, t1);
  };
  auto textureState = [&](u32 tbp, u32 psm, bool mipmapped) {
    Put(kRegPrmodecont, 1);
    Put(kRegPrim, Prim(3, true, true, false, false, false));
    Put(kRegFrame1, Frame(0, 10, kPsmCt32));  // pages 0-39
    Put(kRegTest1, TestBits(false, 0, 0, 0, false, 1));
    Put(kRegScissor1, Scissor(0, 639, 0, 127));
    Put(kRegClamp1, Clamp(0, 1));
    Put(kRegTex1_1, Tex1(0, mipmapped ? 2 : 0, 1, mipmapped ? 5 : 1, 0, 8));
    Put(kRegMiptbp1_1, u64{kMip} | u64{1} << 14 | u64{kMip + 16} << 20 | u64{1} << 34);
    Put(kRegTex0_1, Tex0{.tbp = tbp, .tbw = 1, .psm = psm, .tw = 6, .th = 6, .tfx = 0, .cbp = kClut, .cld = 1}.Value());
  };
  EXPECT_TRUE(d.SameSteps("one place, textures taking turns and sent in halves", [&](const Differential::Draw& draw) {
    quads = 0;
    Upload(kPsmCt32, kClut, 1, 0, 0, 16, 16, clut);
    Upload(kPsmT8, kTexture, 1, 0, 0, 64, 64, a);
    textureState(kTexture, kPsmT8, false);
    drawQuad(draw);
    Upload(kPsmT8, kTexture, 1, 0, 0, 64, 64, b);  // the same registers, other texels
    drawQuad(draw);
    Upload(kPsmT8, kTexture, 1, 0, 0, 64, 64, a);
    drawQuad(draw);
    // Half the texels, a primitive, the other half.
    Put(kRegBitbltbuf, u64{kTexture} << 32 | u64{1} << 48 | u64{kPsmT8} << 56);
    Put(kRegTrxpos, 0);
    Put(kRegTrxreg, 64 | u64{64} << 32);
    Put(kRegTrxdir, 0);
    auto send = [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to; i += 8) {
        u64 word;
        std::memcpy(&word, &b[i], 8);
        WriteHwreg(word);
      }
    };
    send(0, b.size() / 2);
    drawQuad(draw);
    send(b.size() / 2, b.size());
    drawQuad(draw);
  }));
  EXPECT_TRUE(d.SameSteps("mipmap levels changing under trilinear filtering", [&](const Differential::Draw& draw) {
    quads = 0;
    Upload(kPsmCt32, kClut, 1, 0, 0, 16, 16, clut);
    Upload(kPsmT8, kTexture, 1, 0, 0, 64, 64, a);
    Upload(kPsmT8, kMip, 1, 0, 0, 32, 32, b);
    textureState(kTexture, kPsmT8, true);
    drawQuad(draw);
    Upload(kPsmT8, kMip, 1, 0, 0, 32, 32, a);
    drawQuad(draw);
    Upload(kPsmCt32, kClut, 1, 0, 0, 16, 16, b);  // new colours, loaded with TEX0
    textureState(kTexture, kPsmT8, true);
    drawQuad(draw);
  }));
  EXPECT_TRUE(d.SameSteps("drawn into, copied and written by the host", [&](const Differential::Draw& draw) {
    quads = 0;
    auto drawInto = [&](u32 fbp, std::uint8_t shade) {
      Put(kRegPrim, Prim(3, true, false, false, false, false));
      Put(kRegFrame1, Frame(fbp / 32, 1, kPsmCt32));
      Vertex v[3] = {vertex(0, 0, 0, 0, 1), vertex(70, 10, 0, 0, 1), vertex(20, 66, 0, 0, 1)};
      v[1].r = shade;
      v[2].g = shade;
      draw(3, v);
    };
    textureState(kTarget, kPsmCt32, false);
    drawQuad(draw);
    drawInto(kTarget, 0x10);
    textureState(kTarget, kPsmCt32, false);
    drawQuad(draw);
    drawInto(kTarget, 0xf0);
    textureState(kTarget, kPsmCt32, false);
    drawQuad(draw);
    // Local-to-local copy of the drawn texture, then sampled where it went.
    Put(kRegBitbltbuf, u64{kTarget} | u64{1} << 16 | u64{kCopy} << 32 | u64{1} << 48);
    Put(kRegTrxpos, 0);
    Put(kRegTrxreg, 64 | u64{64} << 32);
    Put(kRegTrxdir, 2);
    textureState(kCopy, kPsmCt32, false);
    drawQuad(draw);
    std::memset(LocalMemory() + kCopy * 256, 0x5a, 4096);  // the registers unchanged
    drawQuad(draw);
  }));
}

}  // namespace

// Rows of one colour and depth take a path of their own: the render device's clear
// and its neighbours (each buffer format it takes, masks, partial groups at both ends
// of a row, rows the scan mask skips, flat triangles, and states just outside it).
TEST(GsDifferential, RowsOfOneColourAndDepth) {
  Differential d;
  struct Case {
    const char* name;
    u32 fpsm, zpsm, fbmsk;
    bool zte, zmsk, fba;
    u32 ztst, scanmsk;
  };
  const Case cases[] = {
      {"24-bit frame, 24-bit depth (the clear)", kPsmCt24, kPsmZ24, 0, true, false, false, 1, 0},
      {"32-bit frame, 32-bit depth", kPsmCt32, kPsmZ32, 0, true, false, false, 1, 0},
      {"frame mask and FBA, depth masked", kPsmCt32, kPsmZ24, 0x00ff00f0, true, true, true, 1, 0},
      {"frame fully masked", kPsmCt32, kPsmZ32, 0xffffffff, true, false, false, 1, 2},
      {"no depth test, odd rows", kPsmCt24, kPsmZ24, 0, false, false, false, 1, 3},
      {"depth as the frame buffer", kPsmZ32, kPsmZ24, 0, true, false, false, 1, 0},
      {"depth test GEQUAL (the general kernel)", kPsmCt32, kPsmZ32, 0, true, false, false, 2, 0},
      {"16-bit depth (the general kernel)", kPsmCt32, kPsmZ16, 0, true, false, false, 1, 0},
  };
  for (const Case& c : cases) {
    d.Start();
    Put(kRegPrmodecont, 1);
    Put(kRegPrim, Prim(6, false, false, false, false, false));
    Put(kRegFrame1, Frame(0, 2, c.fpsm, c.fbmsk));
    Put(kRegZbuf1, Zbuf(64, c.zpsm, c.zmsk));
    Put(kRegTest1, TestBits(false, 0, 0, 0, c.zte, c.ztst));
    Put(kRegFba1, c.fba);
    Put(kRegScanmsk, c.scanmsk);
    Put(kRegScissor1, Scissor(3, 120, 0, 63));
    Vertex a, b, m;
    a.x = 16 * 1 + 5, a.y = 16 * 2 + 9, a.z = 0x12345678;
    b.x = 16 * 77 + 3, b.y = 16 * 50, b.z = 0x89abcdef;
    b.r = 200, b.g = 100, b.b = 50, b.a = 0x40;
    m = b;
    m.x = 16 * 130, m.y = 16 * 9, m.z = b.z;
    a.r = 7;  // flat triangles take the last vertex's colour
    Vertex flat[3] = {a, m, b};
    flat[0].z = b.z;
    EXPECT_TRUE(d.Same(c.name, {{6, {a, b, b}}, {3, {flat[0], flat[1], flat[2]}}}));
  }
}

// Untextured rows of one colour take a kernel of their own whatever they blend with or
// test: a race's depth-layered haze (24-bit buffers, a depth test that passes behind
// the layer, an alpha test that always fails and writes the frame only), random
// alpha tests, blends, masks and buffer formats, over sprites and flat triangles, and
// the states next to it that take the general kernels (fog, Gouraud shading, 16-bit
// buffers). Stacked: sprites over one rectangle at random depths and colours, drawn
// together where nothing comes between them, now and then a primitive elsewhere
// between two of them, and stacks taller than the model holds; and stacks whose depths
// rise from layer to layer (now and then one repeated) under a depth test that passes
// behind them, which pixels pass from some layer on.
TEST(GsDifferential, UntexturedRowsOfOneColour) {
  Differential d;
  struct Case {
    const char* name;
    std::function<void(Random& r)> change;  // after the random flat state is written
    bool stacked = false;
    bool rising = false;  // the layers' depths
  };
  const auto haze = [](Random&) {
    Put(kRegFrame1, Frame(0, 2, kPsmCt24, 0xff000000u));
    Put(kRegZbuf1, Zbuf(64, kPsmZ24));
    Put(kRegTest1, TestBits(true, 0, 0, 1, true, 3));
    Put(kRegAlpha1, Alpha(0, 1, 0, 1));
    Put(kRegPabe, 0);
    Put(kRegColclamp, 1);
    Put(kRegFba1, 0);
  };
  const Case cases[] = {
      {"random flat states", [](Random&) {}},
      {"the haze layer", haze},
      {"stacked haze layers", haze, true},
      {"stacked layers of random flat states", [](Random&) {}, true},
      {"stacked haze layers at rising depth", haze, true, true},
      {"stacked layers at rising depth",
       [](Random& r) {
         Put(kRegZbuf1, Zbuf(64 + r.Below(32), r.Pick({kPsmZ32, kPsmZ24}), r.Chance(10)));
         Put(kRegTest1, TestBits(r.Chance(30), r.Below(8), r.Below(256), r.Below(4), true, 2 + r.Below(2)));
       },
       true, true},
      {"stacked layers, no depth test",
       [](Random& r) { Put(kRegTest1, TestBits(r.Chance(50), r.Below(8), r.Below(256), r.Below(4), false, 1)); }, true},
      {"stacked layers over a buffer narrower than them",
       [](Random& r) {
         Put(kRegFrame1, Frame(0, 1, kPsmCt32));
         Put(kRegScissor1, Scissor(0, 255, 0, 255));
         Put(kRegTest1, TestBits(false, 0, 0, 0, r.Chance(50), 2 + r.Below(2)));
         Put(kRegPrim, Prim(6, false, false, false, true, false));
         Put(kRegAlpha1, Alpha(0, 1, 0, 1));
         Put(kRegPabe, 0);
       },
       true},
      {"no depth test", [](Random& r) { Put(kRegTest1, TestBits(r.Chance(50), r.Below(8), r.Below(256), r.Below(4), false, 1)); }},
      {"fog", [](Random& r) { Put(kRegPrim, Prim(r.Chance(50) ? 3 : 6, false, false, true, r.Chance(80), false)); }},
      {"Gouraud shading", [](Random& r) { Put(kRegPrim, Prim(3, true, false, false, r.Chance(80), false)); }},
      {"a 16-bit frame", [](Random&) { Put(kRegFrame1, Frame(0, 2, kPsmCt16)); }},
      {"a 16-bit depth buffer", [](Random&) { Put(kRegZbuf1, Zbuf(64, kPsmZ16)); }},
  };
  for (const Case& c : cases) {
    for (int n = 0; n < 24; ++n) {
      Random r(7000 + static_cast<u64>(n));
      d.Start();
      const Area area = RandomState(r);
      Put(kRegPrmodecont, 1);
      Put(kRegPrim, Prim(6, false, false, false, r.Chance(80), false));
      Put(kRegFrame1, Frame(r.Below(40), 1 + r.Below(4), r.Pick({kPsmCt32, kPsmCt24, kPsmZ32}),
                            r.Chance(30) ? static_cast<u32>(r.Next()) : 0));
      Put(kRegZbuf1, Zbuf(64 + r.Below(32), r.Pick({kPsmZ32, kPsmZ24}), r.Chance(20)));
      Put(kRegTest1, TestBits(r.Chance(60), r.Below(8), r.Below(256), r.Below(4), r.Chance(80), r.Below(4)));
      Put(kRegDthe, 0);
      c.change(r);
      std::vector<Primitive> prims = RandomPrimitives(r, area);
      for (Primitive& p : prims) p.type = r.Chance(50) ? 3 : 6;
      if (c.stacked) {
        // Rectangles inside a buffer four pages wide, but where the case narrows it to
        // one, which they overlap now and then by a few columns.
        const bool narrow = std::string(c.name).ends_with("narrower than them");
        if (!narrow)
          Put(kRegFrame1, Frame(r.Below(40), 4, r.Pick({kPsmCt32, kPsmCt24, kPsmZ32}),
                                r.Chance(30) ? static_cast<u32>(r.Next()) : 0));
        Vertex a = prims[0].v[0], b = prims[0].v[1];
        a.x = 16 * area.x0 + static_cast<std::int32_t>(r.Below(32 * 16)) - 8 * 16;
        b.x = a.x + static_cast<std::int32_t>(r.Below(80 * 16));
        b.y = a.y + static_cast<std::int32_t>(r.Below(80 * 16));
        if (narrow) {
          a.x = 16 * 4 + static_cast<std::int32_t>(r.Below(16));
          b.x = 16 * 64 + static_cast<std::int32_t>(r.Below(8 * 16));
          a.y = static_cast<std::int32_t>(r.Below(64 * 16));
          b.y = a.y + 16 * 40 + static_cast<std::int32_t>(r.Below(60 * 16));
        }
        const int layers = 2 + static_cast<int>(r.Below(r.Chance(20) ? 60 : 12));
        prims.clear();
        for (int k = 0; k < layers; ++k) {
          Primitive p{6, {RandomVertex(r, area, nullptr), RandomVertex(r, area, nullptr), Vertex{}}};
          p.v[0].x = a.x, p.v[0].y = a.y, p.v[1].x = b.x, p.v[1].y = b.y;
          if (r.Chance(5)) p.type = 3;  // another primitive between the layers
          prims.push_back(p);
        }
        if (c.rising) {
          std::vector<u32> z;
          const bool within24 = r.Chance(50);
          for (std::size_t k = 0; k < prims.size(); ++k)
            z.push_back(within24 ? r.Below(1u << 24) : static_cast<u32>(r.Next()));
          std::sort(z.begin(), z.end());
          for (std::size_t k = 0; k < prims.size(); ++k) prims[k].v[1].z = k > 0 && r.Chance(10) ? z[k - 1] : z[k];
        }
      }
      if (!d.Same(std::string(c.name) + ", case " + std::to_string(n), prims)) break;
    }
  }
}

// Untextured rows whose colour varies along them take a kernel of their own, which
// steps the colour and depth lanes as 32-bit sums where the planes stay inside 32 bits
// over the rows' groups and goes back to exact 64-bit lanes where they do not: random
// tests, blends and masks over 32-bit and 24-bit buffers, with depths well inside the
// format, depths over the whole 32 bits (groups reaching past them), and thin
// triangles with steep colours.
TEST(GsDifferential, UntexturedRowsWhoseColourVaries) {
  Differential d;
  struct Case {
    const char* name;
    u32 zMask;
    int spread;  // 1/16 pixel: how far the vertices lie from the first, 0: anywhere
  };
  const Case cases[] = {
      {"depths inside 24 bits", 0xffffff, 0},
      {"depths over 32 bits", 0xffffffff, 0},
      {"thin triangles", 0xffff, 24},
  };
  for (const Case& c : cases) {
    for (int n = 0; n < 24; ++n) {
      Random r(9000 + static_cast<u64>(n));
      d.Start();
      const Area area = RandomState(r);
      Put(kRegPrmodecont, 1);
      Put(kRegPrim, Prim(3, true, false, false, r.Chance(60), false));
      Put(kRegFrame1, Frame(r.Below(40), 1 + r.Below(4), r.Pick({kPsmCt32, kPsmCt24}),
                            r.Chance(30) ? static_cast<u32>(r.Next()) : 0));
      Put(kRegZbuf1, Zbuf(64 + r.Below(32), r.Pick({kPsmZ32, kPsmZ24}), r.Chance(20)));
      Put(kRegTest1, TestBits(r.Chance(40), r.Below(8), r.Below(256), r.Below(4), r.Chance(80), r.Below(4)));
      Put(kRegDthe, 0);
      std::vector<Primitive> prims = RandomPrimitives(r, area);
      for (Primitive& p : prims) {
        p.type = 3;
        for (Vertex& v : p.v) {
          v.z &= c.zMask;
          if (c.spread) {
            v.x = p.v[0].x + static_cast<std::int32_t>(r.Below(2 * c.spread * 16)) - c.spread * 16;
            v.y = p.v[0].y + static_cast<std::int32_t>(r.Below(2 * c.spread * 16)) - c.spread * 16;
          }
        }
      }
      if (!d.Same(std::string(c.name) + ", case " + std::to_string(n), prims)) break;
    }
  }
}

// The kernels built for the pipeline most of a race's pixels take (24-bit frame and
// depth buffers, textures modulating the colour, blended by source alpha, see
// CommonPipeline), over random textures and primitives, and the states one field
// away from it, which take the general kernels. Text: point-sampled UV sprites one
// texel a pixel, repeated or clamped at the texture's edges.
TEST(GsDifferential, ThePipelineOfMostRacePixelsAndItsNeighbours) {
  Differential d;
  struct Case {
    const char* name;
    std::function<void(Random& r)> change;  // after the common state is written
    bool text = false;
    int runs = 24;
  };
  const Case cases[] = {
      {"the common state", [](Random&) {}},
      {"shaded, trilinear from Q over mipmap levels apart from the buffers",
       [](Random& r) {
         Put(kRegPrim, Prim(3, true, true, false, true, false));
         Put(kRegTex1_1, Tex1(0, 1 + r.Below(6), 1, 5, r.Below(2), 0));
         // Levels 1 .. 6 on pages 400 .. 460, each two 64-texel columns wide.
         auto mips = [](u32 page) {
           u64 v = 0;
           for (u32 i = 0; i < 3; ++i) v |= (u64{(page + 10 * i) * 32} | u64{2} << 14) << (20 * i);
           return v;
         };
         Put(kRegMiptbp1_1, mips(400));
         Put(kRegMiptbp2_1, mips(430));
         // The alpha test on or off, failing pixels mostly keeping their depth.
         Put(kRegTest1, TestBits(r.Chance(80), r.Below(8), r.Below(256), r.Chance(85) ? 1 : r.Below(4), true,
                                 2 + r.Below(2)));
       },
       false, 96},
      {"not blended", [](Random& r) { Put(kRegPrim, Prim(3, r.Chance(50), true, false, false, r.Chance(30))); }},
      {"not blended, trilinear from Q",
       [](Random& r) {
         Put(kRegPrim, Prim(3, r.Chance(50), true, false, false, false));
         Put(kRegTex1_1, Tex1(0, 1 + r.Below(2), 1, 5, r.Below(2), 0));
         Put(kRegMiptbp1_1, u64{400 * 32} | u64{2} << 14 | u64{410 * 32} << 20 | u64{2} << 34);
       }},
      {"trilinear at a fixed level of detail",
       [](Random& r) {
         Put(kRegTex1_1, Tex1(1, 1 + r.Below(2), 1, 5, 0, 1 + static_cast<int>(r.Below(31))));
         Put(kRegMiptbp1_1, u64{400 * 32} | u64{2} << 14 | u64{410 * 32} << 20 | u64{2} << 34);
       }},
      {"dithering asked of a 24-bit frame", [](Random&) { Put(kRegDthe, 1); }},
      {"a 32-bit frame", [](Random& r) { Put(kRegFrame1, Frame(Page(r), 2, kPsmCt32)); }},
      {"a 32-bit depth buffer", [](Random& r) { Put(kRegZbuf1, Zbuf(Page(r), kPsmZ32)); }},
      {"depth masked", [](Random& r) { Put(kRegZbuf1, Zbuf(Page(r), kPsmZ24, true)); }},
      {"fog", [](Random& r) { Put(kRegPrim, Prim(3, r.Chance(50), true, true, true, r.Chance(30))); }},
      {"decal", [](Random& r) { Put(kRegTex0_1, Tex0{.tbp = Page(r) * 32, .tbw = 2, .psm = kPsmCt32, .tw = 5, .th = 5, .tfx = 1}.Value()); }},
      {"blended by a fixed factor", [](Random&) { Put(kRegAlpha1, Alpha(0, 1, 2, 1, 0x50)); }},
      {"blended towards zero", [](Random&) { Put(kRegAlpha1, Alpha(0, 2, 0, 1)); }},
      {"PABE", [](Random&) { Put(kRegPabe, 1); }},
      {"FBA", [](Random&) { Put(kRegFba1, 1); }},
      {"colours wrapped, not clamped", [](Random&) { Put(kRegColclamp, 0); }},
      {"the destination alpha test", [](Random&) { Put(kRegTest1, TestBits(false, 0, 0, 0, true, 3, true, true)); }},
      {"text",
       [](Random& r) {
         Put(kRegPrim, Prim(6, false, true, false, true, true));
         Put(kRegTex1_1, Tex1(0, 0, 0, 0, 0, r.Chance(20) ? 16 : 0));
         Put(kRegClamp1, Clamp(r.Below(2), r.Below(2)));
         if (r.Chance(50)) Put(kRegTest1, TestBits(false, 0, 0, 0, true, 1));  // every pixel written
       },
       true},
  };
  for (const Case& c : cases) {
    for (int n = 0; n < c.runs; ++n) {
      Random r(5000 + static_cast<u64>(n));
      d.Start();
      const Area area = RandomState(r);
      Put(kRegPrmodecont, 1);
      Put(kRegPrim, Prim(3, r.Chance(50), true, false, true, r.Chance(30)));
      Put(kRegFrame1, Frame(Page(r), 1 + r.Below(4), kPsmCt24, r.Chance(50) ? 0xff000000u : 0));
      Put(kRegZbuf1, Zbuf(Page(r), kPsmZ24));
      Put(kRegTest1, TestBits(r.Chance(50), r.Below(8), r.Below(256), r.Below(4), true, 2 + r.Below(2)));
      Put(kRegAlpha1, Alpha(0, 1, 0, 1));
      Put(kRegPabe, 0);
      Put(kRegColclamp, 1);
      Put(kRegFba1, 0);
      Put(kRegDthe, 0);
      Tex0 t;
      t.tbp = Page(r) * 32;
      t.tbw = 2;
      t.psm = r.Chance(50) ? kPsmT8 : kPsmCt32;
      t.tw = 2 + r.Below(6);
      t.th = 2 + r.Below(6);
      t.tcc = r.Chance(50);
      t.tfx = 0;
      t.cbp = Page(r) * 32;
      t.cld = 1;
      Put(kRegTex0_1, t.Value());
      Put(kRegTex1_1, Tex1(0, r.Below(5), 1, r.Chance(70) ? 5 : r.Below(6), r.Below(2), 0));
      Put(kRegClamp1, Clamp(0, 0));
      c.change(r);
      std::vector<Primitive> prims = RandomPrimitives(r, area);
      for (Primitive& p : prims) p.type = r.Chance(80) ? 3 : 6;
      if (c.text) {
        for (Primitive& p : prims) {
          p.type = 6;
          p.v[0].u = 4000 + static_cast<std::int32_t>(r.Below(4000));
          p.v[1].u = p.v[0].u + (p.v[1].x - p.v[0].x);
        }
      }
      if (!d.Same(std::string(c.name) + ", case " + std::to_string(n), prims)) break;
    }
  }
}

// Short rows share groups of lanes. Over a buffer one page wide, pixels 32 rows (64
// for 16-bit formats) down and a page to the left are the same buffer words, so a
// triangle whose short first rows lie a page right of its long rows further down must
// still draw them first: blended (each pixel reads what the one before wrote there),
// with and without depth and texture, as the reference draws them pixel by pixel.
TEST(GsDifferential, ShortRowsBeforeLongOnesOverABufferNarrowerThanTheRows) {
  Differential d;
  struct Case {
    const char* name;
    u32 fpsm;
    bool iip, tme, zte;
  };
  const Case cases[] = {
      {"32-bit frame, flat", kPsmCt32, false, false, false},
      {"32-bit frame, shaded, depth", kPsmCt32, true, false, true},
      {"24-bit frame, textured, depth", kPsmCt24, true, true, true},
      {"16-bit frame, shaded", kPsmCt16, true, false, false},
  };
  for (const Case& c : cases) {
    d.Start();
    Put(kRegPrmodecont, 1);
    Put(kRegPrim, Prim(3, c.iip, c.tme, false, true, false));
    Put(kRegFrame1, Frame(0, 1, c.fpsm));
    Put(kRegZbuf1, Zbuf(96, kPsmZ32));
    Put(kRegTest1, TestBits(false, 0, 0, 0, c.zte, 1));
    Put(kRegAlpha1, Alpha(0, 1, 2, 1, 0x50));
    Put(kRegPabe, 0);
    Put(kRegColclamp, 1);
    Put(kRegFba1, 0);
    Put(kRegDthe, 0);
    Put(kRegScanmsk, 0);
    Put(kRegTex0_1, Tex0{.tbp = 64 * 32, .tbw = 1, .psm = kPsmCt32, .tw = 5, .th = 5, .tfx = 0}.Value());
    Put(kRegTex1_1, Tex1(0, 0, 1, 1, 0, 0));
    Put(kRegClamp1, Clamp(0, 0));
    Put(kRegScissor1, Scissor(0, 511, 0, 255));
    std::vector<Primitive> prims;
    // Triangles from a point, widening by a few pixels a row: the left edge goes two
    // to three pixels left a row (through the words of the first rows' pixels 32 and
    // 64 rows down), the right one a fraction of a pixel right.
    for (int n = 0; n < 12; ++n) {
      Vertex top, left, right;
      top.x = 16 * (200 + 3 * n) + n, top.y = 16 * (2 + 5 * n) + 3 * n;
      left.x = top.x - 16 * 160 - 9 * n, left.y = top.y + 16 * 70;
      right.x = top.x + 16 * 20 + 5 * n, right.y = left.y;
      for (Vertex* v : {&top, &left, &right}) {
        v->z = 0x10000u * static_cast<u32>(v->y);
        v->r = static_cast<std::uint8_t>(20 * n + v->y / 16);
        v->g = 0x80;
        v->b = static_cast<std::uint8_t>(v->x / 16);
        v->a = 0x60;
        v->q = 1.0f;
        v->s = static_cast<float>(v->x) / 4096.0f;
        v->t = static_cast<float>(v->y) / 4096.0f;
      }
      prims.push_back({3, {top, left, right}});
    }
    EXPECT_TRUE(d.Same(c.name, prims));
  }
}

// Short perspective-textured rows share groups of eight lanes. A group whose pixels
// all fail the depth test draws nothing, yet its rows' S, T and Q still move on, so
// that a row going on in the next group samples where it would: small triangles whose
// depth rises to the right and down through a depth buffer of one value, so that
// their groups fail wholly, in part or not at all, point-sampled and bilinear.
TEST(GsDifferential, ShortPerspectiveRowsPartlyBehindTheDepthBuffer) {
  Differential d;
  for (const u32 filter : {0u, 1u}) {
    const bool same = d.SameSteps(filter ? "bilinear" : "point-sampled", [&](const Differential::Draw& draw) {
      Put(kRegPrmodecont, 1);
      Put(kRegFrame1, Frame(0, 8, kPsmCt32));
      Put(kRegZbuf1, Zbuf(64, kPsmZ32));
      Put(kRegScissor1, Scissor(0, 511, 0, 255));
      Put(kRegColclamp, 1);
      Put(kRegTest1, TestBits(false, 0, 0, 0, true, 1));
      Put(kRegPrim, Prim(6, false, false, false, false, false));
      Vertex corners[2];
      corners[1].x = 16 * 512, corners[1].y = 16 * 256;
      corners[0].z = corners[1].z = 0x800000u;
      draw(6, corners);
      Put(kRegTest1, TestBits(false, 0, 0, 0, true, 3));
      Put(kRegPrim, Prim(3, true, true, false, false, false));
      Put(kRegTex0_1, Tex0{.tbp = 128 * 32, .tbw = 1, .psm = kPsmCt32, .tw = 5, .th = 5, .tfx = 0}.Value());
      Put(kRegTex1_1, Tex1(0, 0, filter, filter, 0, 0));
      Put(kRegClamp1, Clamp(0, 0));
      for (int n = 0; n < 60; ++n) {
        Vertex v[3];
        const int x = 16 * (12 + 8 * (n % 20)) + 5 * n, y = 16 * (8 + 16 * (n / 20)) + 3 * n;
        v[0].x = x, v[0].y = y;
        v[1].x = x - 16 * 3 - n, v[1].y = y + 16 * 13;
        v[2].x = x + 16 * 3 + n, v[2].y = y + 16 * 12;
        v[0].z = 0x700000u, v[1].z = 0x7c0000u + 0x1000u * static_cast<u32>(n), v[2].z = 0x900000u;
        const float q[3] = {1.0f, 2.5f, 0.4f};
        for (int k = 0; k < 3; ++k) {
          v[k].r = static_cast<std::uint8_t>(40 * k + n), v[k].g = 0x80, v[k].b = 0x60, v[k].a = 0x80;
          v[k].q = q[k];
          v[k].s = static_cast<float>(v[k].x) / 2048.0f * q[k];
          v[k].t = static_cast<float>(v[k].y) / 1024.0f * q[k];
        }
        draw(3, v);
      }
    });
    EXPECT_TRUE(same);
  }
}
