// The VU1 programs on the unit itself: the image and its chain, set-ups, exact output
// values, the utility entries and the bounds of a batch. The GS register writes are
// caught at the GIF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "platform/devices/DeviceFault.h"
#include "platform/gif/Gif.h"
#include "render/microcode/vu1_ConstantBlock.h"
#include "render/microcode/vu1_Microcode.h"
#include "render/microcode/vu1_Programs_local.h"
#include "tests/render/microcode/Vu1Frame.h"

namespace {

using namespace vu1test;
using host::vu::VuUnit;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using CB = vu1_ConstantBlock;

constexpr u32 kTop = CB::kBufferBase;
constexpr u32 kOut = kTop + CB::kOutputOffset;

class Recorder : public host::gif::Output {
 public:
  void WriteRegister(std::uint8_t address, std::uint64_t value) override { writes.push_back({address, value}); }
  void WriteHwreg(std::uint64_t) override {}
  std::vector<GsWrite> writes;
};

class Vu1Programs : public ::testing::Test {
 protected:
  void SetUp() override {
    host::vu::ResetVectorUnits();
    host::gif::Reset();
    host::gif::SetOutput(&recorder);
    std::uint64_t code[kVu1_MicrocodeInstructions];
    for (u32 a = 0; a < kVu1_MicrocodeInstructions; ++a) code[a] = vu1_MicrocodeInstruction(a);
    vu.WriteMicro(0, code, kVu1_MicrocodeInstructions);
    const std::vector<Quad> block = ConstantBlock();
    Put(0, block);
  }
  void TearDown() override { host::gif::SetOutput(nullptr); }

  void Put(u32 address, const std::vector<Quad>& q) {
    for (std::size_t i = 0; i < q.size(); ++i) vu.Data(address + static_cast<u32>(i)) = q[i];
  }
  void Start(u32 entry, u32 top = kTop) {
    vu.SetTopForStart(top, 0);
    vu.Start(entry);
  }
  void Continue(u32 top = kTop) {
    vu.SetTopForStart(top, 0);
    vu.Continue();
  }
  std::vector<u64> Writes(std::uint8_t reg) const {
    std::vector<u64> v;
    for (const GsWrite& w : recorder.writes) {
      if (w.reg == reg) v.push_back(w.value);
    }
    return v;
  }

  VuUnit& vu = host::vu::Vu1();
  Recorder recorder;
};

TEST(Vu1Microcode, ChainLoadsTheWholeImage) {
  // Walk the chain as VIF1 would: the END tag's count covers the body, whose MPG packets
  // load every instruction of the image exactly once.
  const u32* w = vu1_Microcode.data();
  EXPECT_EQ(w[0] >> 28 & 7, 7u);
  const u32 qwc = w[0] & 0xffff;
  ASSERT_EQ(qwc + 1, kVu1_MicrocodeQwords);
  std::vector<int> loaded(kVu1_MicrocodeInstructions, 0);
  for (u32 at = 2; at < 4 * (qwc + 1);) {
    const u32 code = w[at++];
    if (code == 0) continue;
    ASSERT_EQ(code >> 24, 0x4au) << at;
    ASSERT_EQ(at % 2, 0u) << "MPG data must start 8-byte aligned";
    const u32 n = (code >> 16 & 0xff) == 0 ? 256 : code >> 16 & 0xff;
    for (u32 i = 0; i < n; ++i, at += 2) {
      const u32 a = (code & 0xffff) + i;
      ASSERT_LT(a, kVu1_MicrocodeInstructions);
      EXPECT_EQ(w[at] | u64{w[at + 1]} << 32, vu1_MicrocodeInstruction(a));
      ++loaded[a];
    }
  }
  EXPECT_EQ(std::count(loaded.begin(), loaded.end(), 1), static_cast<long>(kVu1_MicrocodeInstructions));
}

TEST(Vu1Microcode, ProgramTableGroupsAreMainMinusThreeAndEight) {
  const int mains[16] = {8, 53, 1097, 1238, 735, 955, 669, 805, 1385, 1385, 1527, 1527, 1474, 1474, 1912, 1912};
  for (int e = 0; e < 16; ++e) {
    EXPECT_EQ(vu1_ProgramTable[e], mains[e]);
    const int k7 = e >= 14;
    EXPECT_EQ(vu1_ProgramTable[16 + e], k7 ? 1912 : mains[e] - 3);
    EXPECT_EQ(vu1_ProgramTable[32 + e], k7 ? 1912 : mains[e] - 8);
  }
}

TEST_F(Vu1Programs, EveryTableEntryStartsAndBatchesGoOnWhereTheProgramStopped) {
  Put(kTop, {I(0x8000, 0, 0, 0)});  // an empty packet for the entries that send one
  for (int e = 0; e < 48; ++e) Start(static_cast<u32>(vu1_ProgramTable[e]));
  for (u32 entry : {1914u, 1934u, 1965u, 1569u, 1701u}) Start(entry);
  // After a selection every batch continues the selected program.
  Start(8);
  EXPECT_EQ(vu.Data(CB::kCurrentProgram).w[0], 8u);
  std::vector<Quad> q{BatchTag(3, 0x0b)};
  for (int i = 0; i < 3; ++i) Unlit(q, 0.1f * static_cast<float>(i), 0, 2, 0x80ffffff);
  Put(kTop, q);
  recorder.writes.clear();
  Continue();
  Continue();
  EXPECT_EQ(Writes(0x04).size(), 6u);
  // An address inside a program that is not an entry is refused.
  EXPECT_THROW(Start(9), host::DeviceFaultError);
}

TEST_F(Vu1Programs, TransformGivesFixedPointAndPerspectiveSt) {
  Start(vu1_ProgramTable[32]);  // world set-up of kind 0
  std::vector<Quad> q{BatchTag(2, 0x1c)};
  Unlit(q, 1.0f, -0.5f, 2.0f, 0x80102030, 3.0f, 0.25f);
  Unlit(q, -2.0f, 1.0f, 4.0f, 0x40506070, 1.0f, 2.0f);
  Put(kTop, q);
  Continue();
  EXPECT_EQ(std::memcmp(&vu.Data(kOut), &q[0], 16), 0);  // the batch's own tag
  struct Expected {
    float s, t, q;
    u32 x, y, z;
  };
  // x = 256 x / z + 2048, y = 128 y / z + 2048, z = 2^23 - 2^22 (2z - 3) / z.
  const Expected e[2] = {{1.5f, 0.125f, 0.5f, (128 + 2048) * 16, (2048 - 32) * 16, 6291456u * 16},
                         {0.25f, 0.5f, 0.25f, (2048 - 128) * 16, (2048 + 32) * 16, 3145728u * 16}};
  for (int i = 0; i < 2; ++i) {
    const Quad& st = vu.Data(kOut + 1 + 3 * i);
    EXPECT_EQ(st.F(0), e[i].s);
    EXPECT_EQ(st.F(1), e[i].t);
    EXPECT_EQ(st.F(2), e[i].q);
    EXPECT_EQ(std::memcmp(&vu.Data(kOut + 2 + 3 * i), &q[2 + 3 * i], 16), 0);  // colour as given
    const Quad& xyz = vu.Data(kOut + 3 + 3 * i);
    EXPECT_EQ(xyz.w[0], e[i].x);
    EXPECT_EQ(xyz.w[1], e[i].y);
    EXPECT_EQ(xyz.w[2], e[i].z);
    EXPECT_EQ(xyz.w[3], 16u);
  }
}

TEST_F(Vu1Programs, ObjectSetUpCombinesTheObjectMatrixAndTurnsTheLights) {
  // O: a quarter turn about z (x -> y, y -> -x) and a move by (0.5, -0.25, 1).
  const std::vector<Quad> object = {F(0, 1, 0, 0), F(-1, 0, 0, 0), F(0, 0, 1, 0), F(0.5f, -0.25f, 1, 1)};
  const auto runKind1 = [&](bool viaObject, float px, float py, float pz, float nx, float ny) {
    Put(4, {F(1, 0, 0, 0), F(0, 0, 0, 0), F(0, 0, 0, 0), F(0, 0, 0, 0), F(1, 1, 1, 0)});  // light along +x
    Put(CB::kMaterial, {I(100, 100, 100, 100)});
    if (viaObject) {
      Put(0, object);
      Start(vu1_ProgramTable[16 + 2]);
    } else {
      Start(vu1_ProgramTable[32 + 2]);
    }
    std::vector<Quad> q{BatchTag(1, 0x1c)};
    Lit(q, px, py, pz, 0x80000000, nx, ny, 0);
    Put(kTop, q);
    Continue();
    Quad out[3];
    for (int i = 0; i < 3; ++i) out[i] = vu.Data(kOut + 1 + i);
    return std::vector<Quad>(out, out + 3);
  };
  // The object-space point (0.25, 0.5, 1) is the world point (0, 0, 2); the object
  // normal (0, -1) turns into the world normal (1, 0), which faces the light.
  const std::vector<Quad> a = runKind1(true, 0.25f, 0.5f, 1.0f, 0, -1.0f);
  const std::vector<Quad> b = runKind1(false, 0.0f, 0.0f, 2.0f, 1.0f, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(&a[i], &b[i], 16), 0) << i;
  EXPECT_EQ(a[1].w[0], 100u);
  // The world set-up leaves the identity as the object matrix.
  EXPECT_EQ(vu.Data(0).F(0), 1.0f);
  EXPECT_EQ(vu.Data(0).F(1), 0.0f);
}

TEST_F(Vu1Programs, ReflectionMapsTheNormalAndDropsTheFarSideInKind2) {
  Put(4, {F(1, 0, 0, 0), F(0, 1, 0, 0), F(0, 0, 1, 0), F(0.5f, 0.0f, 0.5f, 0)});
  for (int kind : {2, 3}) {
    Start(vu1_ProgramTable[32 + 2 * kind]);
    std::vector<Quad> q{BatchTag(2, 0x1c)};
    Lit(q, 0, 0, 2, 0x80ffffff, 0.5f, -1.0f, -0.5f);  // faces the eye
    Lit(q, 0, 0, 2, 0x80ffffff, 0.0f, 0.0f, 0.5f);    // faces away
    Put(kTop, q);
    Continue();
    SCOPED_TRACE(kind);
    // ((n + 1 + offset) × scale) × q with q = 1/2.
    EXPECT_EQ(vu.Data(kOut + 1).F(0), 0.5f);
    EXPECT_EQ(vu.Data(kOut + 1).F(1), 0.0f);
    EXPECT_EQ(vu.Data(kOut + 4).F(0), 0.375f);
    EXPECT_EQ(vu.Data(kOut + 2).w[0], 255u);
    EXPECT_EQ(vu.Data(kOut + 5).w[3], kind == 2 ? 0u : 0x80u);
  }
}

TEST_F(Vu1Programs, StripsFlagTrianglesNearTheOutsideAndShiftColours) {
  for (bool textured : {false, true}) {
    Start(textured ? 1474 - 8 : 1527 - 8);
    std::vector<Quad> q{BatchTag(6, 0x0c, textured ? 3 : 2, textured ? 0x412 : 0x41)};
    const float xs[6] = {0, 0.5f, 0.2f, 9.0f, 0.1f, 0.3f};  // vertex 3 lies outside
    for (int i = 0; i < 6; ++i) {
      q.push_back(F(xs[i], 0, 2, 1));
      q.push_back(I(static_cast<u32>(10 * (i + 1)), 0, 0, 0x80));
      if (textured) q.push_back(F(0, 0, 1, 0));
    }
    Put(kTop, q);
    Continue();
    SCOPED_TRACE(textured);
    const u32 per = textured ? 3 : 2, colour = textured ? 1 : 0;
    const u32 expectedColour[6] = {10, 10, 20, 30, 40, 50};
    for (u32 i = 0; i < 6; ++i) {
      EXPECT_EQ(vu.Data(kOut + 1 + per * i + colour).w[0], expectedColour[i]) << i;
      const bool flagged = i >= 3;  // vertex 3 and the two after it
      EXPECT_EQ(vu.Data(kOut + 2 + per * i + colour).w[3], flagged ? 0x8000u : 16u) << i;
    }
  }
}

TEST_F(Vu1Programs, RegisterBlocksPassThroughAndReturnToTheCurrentProgram) {
  Start(53 - 8);
  const auto block = [](u32 k) {
    return std::vector<Quad>{I(2 | 0x8000, 1u << 28, 0xe, 0), I(0x160, k, 0x14, 0), I(0x46, 0, 0x00, 0)};
  };
  Put(kTop, block(7));
  Start(kVu1_EntryPassThrough);
  EXPECT_EQ(Writes(0x14), std::vector<u64>{0x160 | u64{7} << 32});
  EXPECT_EQ(vu.Data(CB::kCurrentProgram).w[0], 53u);

  // The patch: K = clamp(base - K, minimum, maximum) & mask.
  struct Case {
    u32 k;
    int base, minimum, maximum;
    u32 expected;
  };
  const Case cases[] = {{10, 30, -300, -25, 0xfff & u32(-25)},  // 20 clamped to -25
                        {100, -50, -300, -25, 0xfff & u32(-150)},
                        {400, 20, -300, -25, 0xfff & u32(-300)}};
  for (const Case& c : cases) {
    recorder.writes.clear();
    Put(CB::kPatch, {I(0xfff, u32(c.base), u32(c.minimum), u32(c.maximum))});
    Put(kTop, block(c.k));
    Start(kVu1_EntryRegisterPatch);
    EXPECT_EQ(Writes(0x14), std::vector<u64>{0x160 | u64{c.expected} << 32}) << c.k;
  }
  // The program selected before the block still takes the next batch.
  std::vector<Quad> q{BatchTag(3, 0x0b)};
  for (int i = 0; i < 3; ++i) Unlit(q, 5.0f, 0, 2, 0x80ffffff);  // outside: the clipping program drops it
  Put(kTop, q);
  recorder.writes.clear();
  Continue();
  EXPECT_EQ(Writes(0x0c).size(), 1u);

  // 1965 does nothing and leaves nothing to continue.
  recorder.writes.clear();
  Start(kVu1_EntryNothing);
  EXPECT_TRUE(recorder.writes.empty());
  EXPECT_THROW(Continue(), host::DeviceFaultError);
}

TEST_F(Vu1Programs, FixedStripBreaksTwelveVerticesIntoThreeQuads) {
  std::vector<Quad> q{BatchTag(12, 0x1c)};
  for (int i = 0; i < 12; ++i) Unlit(q, -1.0f + 0.15f * static_cast<float>(i), (i & 1) ? 0.5f : 0.0f, 2, 0x80ffffff);
  for (u32 program : {8u, 53u, 1097u}) {
    SCOPED_TRACE(program);
    Start(program - 8);
    Put(kTop, q);
    std::memset(static_cast<void*>(&vu.Data(kOut)), 0, 16);
    Start(kVu1_EntryFixedStrip);
    if (program == 1097) {  // not kind 0: back to the current program, nothing drawn
      EXPECT_EQ(vu.Data(kOut).w[0], 0u);
      continue;
    }
    for (u32 i = 0; i < 12; ++i) {
      const bool off = i == 4 || i == 5 || i == 8 || i == 9;
      EXPECT_EQ(vu.Data(kOut + 3 + 3 * i).w[3] & 0x8000, off ? 0x8000u : 0u) << i;
    }
  }
}

TEST_F(Vu1Programs, ModelListBatchRunsTheSelectedProgram) {
  Put(4, {F(1, 0, 0, 0), F(0, 0, 0, 0), F(0, 0, 0, 0), F(0.5f, 0.5f, 0.5f, 0)});
  Start(vu1_ProgramTable[32 + 2]);  // kind 1
  std::vector<Quad> q{BatchTag(1, 0x1c)};
  Lit(q, 0, 0, 2, 0x80ffffff, -1, 0, 0);
  Put(kTop, q);
  Start(kVu1_EntryModelList);
  EXPECT_EQ(vu.Data(kOut + 2).w[0], 63u);  // ambient 0.5 × material 127
}

TEST_F(Vu1Programs, BatchesThatDoNotFitAreFaults) {
  struct Case {
    u32 entry;  // selected program
    u32 top;
    u32 count;
  };
  const Case cases[] = {
      {8, kTop, 34},                          // 1 + 3 × 34 quadwords exceed 100
      {1097, kTop, 25},                       // 1 + 4 × 25
      {1385, kTop, 20},                       // 20 sprites need 101 quadwords of output
      {8, kTop + CB::kBufferOffset, 29},      // the upper buffer's output would pass 1023
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Start(c.entry);
    Put(c.top, {BatchTag(c.count, 0x1c)});
    EXPECT_THROW(Continue(c.top), host::DeviceFaultError);
  }
  // The largest batch that fits the upper buffer still runs.
  Start(8);
  Put(kTop + CB::kBufferOffset, {BatchTag(28, 0x1c)});
  EXPECT_NO_THROW(Continue(kTop + CB::kBufferOffset));
  // A jump to a current program that is not an entry.
  vu.Data(CB::kCurrentProgram).w[0] = 700;
  Put(kTop, {I(0x8000, 1u << 28, 0xe, 0)});
  EXPECT_THROW(Start(kVu1_EntryPassThrough), host::DeviceFaultError);
}

}  // namespace

namespace {

// The four-at-once conversion saturates every lane as the one-at-a-time conversion does,
// at the edges of the range, for infinities and for NaN of either sign.
TEST(Vu1Arithmetic, FourLaneConversionMatchesOneLaneAtATime) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {0.0f,          -0.0f,        0.75f,         -0.75f,       1.5e9f,       -1.5e9f,
                          2147483648.0f, -2147483648.0f, 2147483520.0f, -2147483904.0f, 3e9f, -3e9f,
                          inf,           -inf,         nan,           -nan,         123.9375f,    -4095.5f};
  for (std::size_t i = 0; i < std::size(values); i += 2) {
    const vu1::Vec4 v{values[i], values[i + 1], values[(i + 2) % std::size(values)], values[(i + 5) % std::size(values)]};
    const vu1::Quad q = vu1::SaturatingInts(v);
    const float lanes[4] = {v.x, v.y, v.z, v.w};
    for (int lane = 0; lane < 4; ++lane) {
      EXPECT_EQ(q.w[lane], static_cast<std::uint32_t>(vu1::SaturatingInt(lanes[lane]))) << "value " << lanes[lane];
    }
  }
}

}  // namespace

namespace {

// The lighting pass, four lanes at once, gives every colour bit for bit as the formula
// worked one lane at a time: clamps at 0 and 1, NaN and -0 normals, saturation.
TEST(Vu1Arithmetic, FourLaneLightingMatchesOneLaneAtATime) {
  host::vu::ResetVectorUnits();
  VuUnit& vu = host::vu::Vu1();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto set = [](Quad& q, vu1::Vec4 v) { q = vu1::ToQuad(v); };
  set(vu.Regs().vf[5], {0.9f, -0.3f, 0.2f, 0.0f});
  set(vu.Regs().vf[6], {-0.4f, 0.8f, 0.1f, 0.5f});
  set(vu.Regs().vf[7], {0.1f, 0.2f, -0.95f, 0.25f});
  set(vu.Regs().vf[8], {0.2f, 0.25f, 0.3f, 0.0f});  // ambient
  const vu1::Vec4 lights[4] = {{0.8f, 0.7f, 0.6f, 0}, {0.3f, 0.3f, 0.9f, 0}, {1.5f, 0.1f, 0.0f, 0}, {0.2f, 0.6f, 0.2f, 0}};
  for (u32 k = 0; k < 4; ++k) set(vu.Data(CB::kLightColours + k), lights[k]);
  Quad& material = vu.Data(CB::kMaterial);
  const std::int32_t m[4] = {200, 128, 255, 7};
  for (int e = 0; e < 4; ++e) material.w[e] = static_cast<u32>(m[e]);
  const vu1::Vec4 normals[] = {{0, 0, 0, 0},        {1, 0, 0, 0},         {-1, 0, 0, 0},      {0.6f, 0.8f, 0, 0},
                               {-0.0f, -0.0f, -1, 0}, {nan, 0.5f, 0.5f, 0}, {0, -nan, -nan, 0}, {1e30f, 1e30f, -1e30f, 0},
                               {0.3f, -0.7f, 0.65f, 0}, {-0.2f, 0.1f, 0.97f, 0}};
  const u32 top = kTop, n = static_cast<u32>(std::size(normals));
  for (u32 i = 0; i < n; ++i) {
    set(vu.Data(top + 1 + 4 * i + 3), normals[i]);
    vu.Data(top + 1 + 4 * i + 1).w[3] = 0x80 + i;  // alpha is left as it is
  }
  vu1::LightBatch(vu, vu1::Batch{top, top + 100, n});
  const vu1::Vec4 r5 = vu1::ToVec(vu.Regs().vf[5]), r6 = vu1::ToVec(vu.Regs().vf[6]), r7 = vu1::ToVec(vu.Regs().vf[7]);
  for (u32 i = 0; i < n; ++i) {
    const vu1::Vec4 nv = normals[i];
    vu1::Vec4 in = (r5 * nv.x + r6 * nv.y) + r7 * nv.z;
    in = {std::max(in.x, 0.0f), std::max(in.y, 0.0f), std::max(in.z, 0.0f), std::max(in.w, 0.0f)};
    vu1::Vec4 c = (((vu1::ToVec(vu.Regs().vf[8]) + lights[0] * in.x) + lights[1] * in.y) + lights[2] * in.z) +
                  lights[3] * in.w;
    c = {std::min(c.x, 1.0f), std::min(c.y, 1.0f), std::min(c.z, 1.0f), std::min(c.w, 1.0f)};
    const Quad want = vu1::ToInt0(c * vu1::ToFloat0(material));
    const Quad& got = vu.Data(top + 1 + 4 * i + 1);
    for (int e = 0; e < 3; ++e) EXPECT_EQ(got.w[e], want.w[e]) << "vertex " << i << " lane " << e;
    EXPECT_EQ(got.w[3], 0x80 + i) << "vertex " << i;
  }
}

}  // namespace
