// VU1 vertex batches: the packet bytes, and what arrives in VU1 data memory when VIF1
// unpacks them.
#include <gtest/gtest.h>

#include "platform/gslib/libgraph.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/vu/Vu.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "tests/render/RenderTestUtil.h"

namespace {

using render_test::F;
using render_test::Q;
using render_test::Qword;

const gfx_Vertex kPlain[2] = {
    {{1, 2, 3, 9}, 10, 20, 30, 40, 0.25f, 0.5f},
    {{4, 5, 6, 9}, 255, 0, 128, 1, 0.75f, 1.0f},
};

TEST(VertexBatch, PlainBatchBytes) {
  render_test::RunOk([] {
    gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
    b->Begin(0, 0);
    b->BeginTag();
    b->BeginBatch(2, 0);
    for (const gfx_Vertex& v : kPlain) b->AddVertex(v);
    b->EndBatch();
    b->EndTag();
    b->End();
    const std::vector<Qword> expected = {
        {0x60000007, 0, 0, 0x6c018000},                 // RET 7; UNPACK the GIF tag to 0
        {0x8002, 0x300e4000, 0x412, 0x1c},              // NLOOP 2, EOP; PRE, strip 0x1c, NREG 3
        {0x01000103, 0, 0, 0x6e02c002},                 // STCYCL 1/3; colours V4-8 to 2
        {0x281e140a, 0x018000ff, 0x20000000, 0x90909090},
        {0x74028003, F(0.25f), F(0.5f), F(0.75f)},      // texture coordinates V2-32 masked to 3
        {F(1.0f), 0x20000000, 0x40404040, 0x78028001},  // positions V3-32 masked to 1
        {F(1), F(2), F(3), F(4)},
        {F(5), F(6), 0x17000000, 0},                    // MSCNT
    };
    const gfx_PacketBuilder::Packet p = b->GetPacket();
    ASSERT_EQ(p.size, 16 * 8);
    EXPECT_EQ(render_test::Qwords(p.address, 8), expected);
    EXPECT_EQ(b->GetColourOffset(), 3 * 16);
    EXPECT_EQ(b->GetPositionOffset(), 6 * 16);
  });
}

TEST(VertexBatch, SpritePairBytes) {
  render_test::RunOk([] {
    gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
    b->Begin(0, 0);
    b->BeginTag();
    b->BeginBatch3(1);
    b->AddVertexPair({1, 2, 3, 4}, {5, 6, 7, 8});
    b->EndBatch3();
    b->EndTag();
    b->End();
    const std::vector<Qword> expected = {
        {0x60000005, 0, 0x01000404, 0x6c01c000},  // STCYCL 4/4, UNPACK the tag (unsigned)
        {0x8001, 0x50ab4000, 0x43431, 0x56},      // PRE, PRIM 0x156, NREG 5
        {0, 0, 0, 0x6c028001},                    // NOP, padding, UNPACK V4-32 of 2 to 1
        {F(1), F(2), F(3), F(4)},
        {F(5), F(6), F(7), F(8)},
        {0x17000000, 0, 0, 0},                    // MSCNT
    };
    EXPECT_EQ(render_test::Qwords(b->GetPacket().address, 6), expected);
  });
}

// Builds a packet, CALLs it from a frame's chain behind the prologue and runs the chain.
// The batches are left without MSCNT, so no program runs and VU1 memory keeps exactly
// what VIF1 unpacked.
void RunThroughVif(void (*fill)(gfx_PacketBuilder* b)) {
  gfx_RenderQueue::Allocate(4096);
  gfx_RenderQueue::InitEnvironment();
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  b->Begin(0, 0);
  b->BeginTag();
  fill(b);
  b->EndTag();
  b->End();
  gfx_RenderQueue::Call(b->GetPacket().address);
  gfx_RenderQueue::Swap();
  HwWrite32(D1_QWC, 0);
  HwWrite32(D1_TADR, host::EeAddress(gfx_RenderQueue::GetPrologue()));
  HwWrite32(D_STAT, 2);
  HwWrite32(D1_CHCR, 0x145);
  sceGsSyncPath(0, 0);
}

constexpr std::uint32_t kBuffer = 639;  // the prologue's BASE

TEST(VertexBatch, PlainVerticesArriveInterleavedInVu1) {
  render_test::RunOk([] {
    // The most vertices a plain batch can have: 1 + 3 x 66 = 199 of 200 quadwords.
    RunThroughVif([](gfx_PacketBuilder* b) {
      b->BeginBatch(66, 1);
      for (int i = 0; i < 66; ++i)
        b->AddVertex({{float(i), 2, 3, 0}, i, 255, 128, 7, 0.5f, float(i) / 2});
    });
    host::vu::VuUnit& vu = host::vu::Vu1();
    auto data = [&vu](int a) { return Qword{vu.Data(a).w[0], vu.Data(a).w[1], vu.Data(a).w[2], vu.Data(a).w[3]}; };
    EXPECT_EQ(data(kBuffer), (Qword{0x8000 | 66, 0x302e4000, 0x412, 0x5c}));  // blended strip
    for (int i : {0, 1, 65}) {
      SCOPED_TRACE(i);
      EXPECT_EQ(data(kBuffer + 1 + 3 * i), (Qword{F(float(i)), F(2), F(3), F(1)}));   // w from the row
      EXPECT_EQ(data(kBuffer + 2 + 3 * i), (Qword{std::uint32_t(i), 255, 128, 7}));   // R, G, B, A
      EXPECT_EQ(data(kBuffer + 3 + 3 * i), (Qword{F(0.5f), F(float(i) / 2), F(1), 0}));  // q 1.0, w 0
    }
    EXPECT_EQ(data(kBuffer + 1 + 3 * 66), (Qword{0, 0, 0, 0}));  // nothing past 1 + 3n
  });
}

TEST(VertexBatch, LitVerticesCarryNormals) {
  // The masked form (three floats a position and a normal) and the full form (four).
  void (*const forms[2])(gfx_PacketBuilder*) = {
      [](gfx_PacketBuilder* b) {
        b->BeginBatch2(2, 0);
        b->AddVertexLit({{1, 2, 3, 0}, 1, 2, 3, 4, {0.5f, 0.25f, 0, 0}, 0, 1, 0});
        b->AddVertexLit({{4, 5, 6, 0}, 5, 6, 7, 8, {1, 2, 0, 0}, 1, 0, 0});
      },
      [](gfx_PacketBuilder* b) {
        b->BeginBatch2(2, 0);
        b->AddVertexLitXyzw({{1, 2, 3, 0}, 1, 2, 3, 4, {0.5f, 0.25f, 0, 0}, 0, 1, 0});
        b->AddVertexLitXyzw({{4, 5, 6, 0}, 5, 6, 7, 8, {1, 2, 0, 0}, 1, 0, 0});
      },
  };
  for (auto form : forms) {
    render_test::RunOk([form] {
      RunThroughVif(form);
      host::vu::VuUnit& vu = host::vu::Vu1();
      auto data = [&vu](int a) { return Qword{vu.Data(a).w[0], vu.Data(a).w[1], vu.Data(a).w[2], vu.Data(a).w[3]}; };
      EXPECT_EQ(data(kBuffer), (Qword{0x8002, 0x300dc000, 0x412, 0x1b}));  // triangles
      EXPECT_EQ(data(kBuffer + 1), (Qword{F(1), F(2), F(3), F(1)}));
      EXPECT_EQ(data(kBuffer + 4), (Qword{0, F(1), 0, F(1)}));
      EXPECT_EQ(data(kBuffer + 5), (Qword{F(4), F(5), F(6), F(1)}));
      EXPECT_EQ(data(kBuffer + 6), (Qword{5, 6, 7, 8}));
      EXPECT_EQ(data(kBuffer + 7), (Qword{F(1), F(2), F(1), 0}));
      EXPECT_EQ(data(kBuffer + 8), (Qword{F(1), 0, 0, F(1)}));
    });
  }
}

TEST(VertexBatch, LongStripsAreSplitIntoBatchesWithTheirOwnHeaders) {
  render_test::RunOk([] {
    gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
    b->Begin(0, 0);
    b->BeginTag();
    // 5 vertices as a batch of 3 and a batch of 2 (the second repeats the joining
    // vertices as a strip needs them).
    for (int count : {3, 2}) {
      b->BeginBatch(count, 0);
      for (int i = 0; i < count; ++i) b->AddVertex(kPlain[i % 2]);
      b->EndBatch();
      EXPECT_EQ(b->GetBatchKind(), 0);
    }
    b->EndTag();
    b->End();
    // Every UNPACK of each batch announces that batch's count.
    const u8* p = static_cast<const u8*>(b->GetPacket().address);
    const int words = b->GetPacket().size / 4;
    std::vector<std::uint32_t> nums, loops;
    for (int i = 1; i < words; ++i) {  // past the tag's own word
      std::uint32_t w;
      std::memcpy(&w, p + 4 * i, 4);
      const std::uint32_t cmd = (w >> 24) & 0x7f;
      if (cmd >= 0x60 && cmd != 0x6c) nums.push_back((w >> 16) & 0xff);  // the vertex streams
      if (w == 0x6c018000) {
        std::memcpy(&w, p + 4 * (i + 1), 4);
        loops.push_back(w & 0x7fff);
      }
    }
    EXPECT_EQ(nums, (std::vector<std::uint32_t>{3, 3, 3, 2, 2, 2}));
    EXPECT_EQ(loops, (std::vector<std::uint32_t>{3, 2}));
  });
}

}  // namespace
