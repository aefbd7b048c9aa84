// The packet builder's packets, byte for byte, and its buffer handling.
#include <gtest/gtest.h>

#include <cstring>

#include "render/queue/gfx_PacketBuilder.h"
#include "render/texture/gfx_TextureRecord.h"
#include "tests/render/RenderTestUtil.h"

namespace {

using render_test::Ad;
using render_test::Qword;

struct PacketCase {
  const char* name;
  void (*build)(gfx_PacketBuilder* b);
  std::vector<Qword> expected;
};

constexpr std::uint32_t kRet = 0x60000000;
constexpr std::uint32_t kGifAdTagHi = 0x10000000;  // NREG 1

const PacketCase kPackets[] = {
    {"register block",
     [](gfx_PacketBuilder* b) {
       b->BeginGsRegs(0);
       b->SetZTest(1);
       b->EndGsRegs();
     },
     {
         {kRet | 4, 0, 0x01000404, 0},      // RET QWC 4; STCYCL 4/4, NOP
         {0, 0, 0, 0x6c02c000},             // padding, NOP, UNPACK V4-32 of 2 unsigned relative
         {0x8001, kGifAdTagHi, 0xe, 0},     // GIF tag: NLOOP 1, EOP, A+D
         Ad(0x30000, 0x47),                 // TEST_1: depth test ALWAYS
         {0x1400077a, 0x01000104, 0, 0},    // MSCAL 1914, STCYCL 1/4, padding
     }},
    {"sprite list",
     [](gfx_PacketBuilder* b) {
       b->BeginGsRegs(1);
       b->SetSpritePrim(1, 1);
       b->AddSprite(0, 0, 16, 16, 0x80ff0000, 0, 0, 15, 15);
       b->SetSpritePrim(0, 0);
       b->AddRect(10, 20, 30, 40, 0x11223344);
       b->EndGsRegs();
     },
     {
         {kRet | 13, 0, 0x01000404, 0},
         {0, 0, 0, 0x6c0bc000},
         {0x800a, kGifAdTagHi, 0xe, 0},
         Ad(0x156, 0x00),         // PRIM: sprite, blended, textured, UV
         Ad(0x8, 0x03),           // UV: half a texel on u only
         Ad(0x80ff0000, 0x01),    // RGBAQ as given
         Ad(0x78007000, 0x05),    // XYZ2 (0, 0) -> (1792, 1920) x 16
         Ad(0x00f000f8, 0x03),    // UV (15, 15)
         Ad(0x78807100, 0x05),    // XYZ2 (16, 16)
         Ad(0x106, 0x00),         // PRIM: sprite, UV
         Ad(0x11223344, 0x01),
         Ad(0x78a070a0, 0x05),    // XYZ2 (10, 20)
         Ad(0x794071e0, 0x05),    // XYZ2 (30, 40)
         {0x1400078e, 0x01000104, 0, 0},  // MSCAL 1934 for the alternate block
     }},
    {"point list",
     [](gfx_PacketBuilder* b) {
       b->BeginDirect();
       b->BeginPoints(2);
       b->AddPoint(0, 0, 0xff102030);
       b->AddPoint(100, 200, 0x80405060);
       b->EndPoints();
       b->EndDirect();
     },
     {
         {kRet | 5, 0, 0, 0x50000005},               // NOP, DIRECT 5
         {0x8002, 0x20004000, 0x51, 0},              // NLOOP 2, EOP, PRE, PRIM 0, NREG 2; RGBAQ, XYZ2
         {0x10, 0x20, 0x30, 0xff},                   // R, G, B, A
         {0x7000, 0x7800, 0, 0},                     // (0 + 1792) << 4, (0 + 3840) << 3
         {0x40, 0x50, 0x60, 0x80},
         {0x7640, 0x7e40, 0, 0},
     }},
    {"one quadword of data",
     [](gfx_PacketBuilder* b) {
       for (int i = 0; i < 6; ++i) b->AddFlush();
     },
     {
         {kRet | 1, 0, 0x11000000, 0x11000000},
         {0x11000000, 0x11000000, 0x11000000, 0x11000000},
     }},
};

TEST(PacketBuilder, PacketsByteForByte) {
  for (const PacketCase& c : kPackets) {
    for (int scratchpad = 0; scratchpad < 2; ++scratchpad) {
      SCOPED_TRACE(std::string(c.name) + (scratchpad ? " (scratchpad)" : ""));
      render_test::RunOk([&c, scratchpad] {
        gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
        b->Begin(scratchpad, 0);
        b->BeginTag();
        c.build(b);
        b->EndTag();
        b->End();
        const gfx_PacketBuilder::Packet p = b->GetPacketSync();
        ASSERT_EQ(p.size, static_cast<int>(16 * c.expected.size()));
        EXPECT_EQ(render_test::Qwords(p.address, static_cast<int>(c.expected.size())), c.expected);
        void* detached = b->Detach();
        EXPECT_EQ(render_test::Qwords(detached, static_cast<int>(c.expected.size())), c.expected);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(detached) & 15, 0u);
        delete[] static_cast<u8*>(detached);
      });
    }
  }
}

TEST(PacketBuilder, FinishedPacketsStayUntilResetOrDetach) {
  render_test::RunOk([] {
    gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
    auto build = [b](int flushes, int uncached) {
      b->Begin(0, uncached);
      b->BeginTag();
      for (int i = 0; i < flushes; ++i) b->AddFlush();
      b->EndTag();
      b->End();
      return b->GetPacket();
    };
    const auto first = build(2, 0);
    // A finished packet left in the work buffer: the next starts behind it.
    const auto second = build(6, 1);
    EXPECT_EQ(static_cast<u8*>(second.address), static_cast<u8*>(first.address) + first.size);
    // An uncached packet is handed back at its cached address.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second.address) & 0x30000000u, 0u);
    // Reset gives the space back.
    b->Reset();
    const auto third = build(2, 0);
    EXPECT_EQ(third.address, second.address);
    // Detaching copies and gives the space back as well.
    void* copy = b->Detach();
    const auto fourth = build(2, 0);
    EXPECT_EQ(fourth.address, third.address);
    EXPECT_EQ(std::memcmp(copy, fourth.address, 16), 0);
    delete[] static_cast<u8*>(copy);
    // The other half after a frame start.
    b->SwapHalves();
    const auto fifth = build(2, 0);
    EXPECT_EQ(static_cast<u8*>(fifth.address), static_cast<u8*>(first.address) + gfx_PacketBuilder::kHalfSize);
  });
}

TEST(PacketBuilder, PrimitiveTypesAndSpriteRegisterCounts) {
  render_test::RunOk([] {
    gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
    b->Begin(0, 0);
    b->BeginTag();
    b->BeginGsRegs(0);
    b->SetPrim(0, 1, 1, 1);  // fan, blended, textured, anti-aliased
    b->SetPrim(2, 0, 0, 0);  // triangles
    b->SetPrim(7, 1, 1, 1);  // no such type: an all-zero write
    b->SetSpritePrim(0, 0);
    b->AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1);  // untextured: three writes
    b->SetSpritePrim(0, 1);
    b->AddSprite(0, 0, 1, 1, 0, 0, 0, 1, 1);  // textured: five writes
    b->EndGsRegs();
    b->EndTag();
    b->End();
    const u8* p = static_cast<const u8*>(b->GetPacket().address);
    EXPECT_EQ(render_test::Q(p, 1)[3], 0x6c0ec000u);  // 13 writes + the tag
    EXPECT_EQ(render_test::Q(p, 3), Ad(0x1d5, 0));
    EXPECT_EQ(render_test::Q(p, 4), Ad(0x103, 0));
    EXPECT_EQ(render_test::Q(p, 5), Ad(0, 0));
  });
}

struct TextureCase {
  const char* name;
  s32 width, height, levels, vram, palette;
  Qword tex0, miptbp1, miptbp2;
};

TEST(PacketBuilder, TextureSelectRegisters) {
  const TextureCase cases[] = {
      // A 256 x 256 texture is PSMT8H with TBW 4 whatever its width field says.
      {"256 x 256", 256, 256, 1, 2048, 6300,
       Ad(2048 | 4ull << 14 | 0x1bull << 20 | 8ull << 26 | 8ull << 30 | 1ull << 34 | 6300ull << 37 | 2ull << 61, 0x06),
       {},
       {}},
      // Six levels of 128 x 128: 64, 16, 4, 1, 1 and 1 blocks; the levels below a
      // block take a whole block each, as the upload places them.
      {"128 x 128, six levels", 128, 128, 6, 6212, 6208,
       Ad(6212 | 2ull << 14 | 0x13ull << 20 | 7ull << 26 | 7ull << 30 | 1ull << 34 | 6208ull << 37 | 2ull << 61, 0x06),
       Ad((6212ull + 64) | 1ull << 14 | (6212ull + 80) << 20 | 1ull << 34 | (6212ull + 84) << 40 | 1ull << 54, 0x34),
       Ad((6212ull + 85) | 1ull << 14 | (6212ull + 86) << 20 | 1ull << 34 | (6212ull + 87) << 40 | 1ull << 54, 0x36)},
  };
  for (const TextureCase& c : cases) {
    SCOPED_TRACE(c.name);
    render_test::RunOk([&c] {
      auto* t = new gfx_TextureRecord{};
      t->width = c.width;
      t->height = c.height;
      t->levelCount = c.levels;
      t->vramAddress = c.vram;
      t->paletteAddress = c.palette;
      int lw = 0, lh = 0;
      while ((1 << (lw + 1)) <= c.width) ++lw;
      while ((1 << (lh + 1)) <= c.height) ++lh;
      t->log2Width = lw;
      t->log2Height = lh;
      gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
      b->Begin(0, 0);
      b->BeginTag();
      b->BeginGsRegs(0);
      b->SetTexture(t, 0, 1);
      b->EndGsRegs();
      b->EndTag();
      b->End();
      const u8* p = static_cast<const u8*>(b->GetPacket().address);
      const u64 tex1 = static_cast<u64>(c.levels - 1) << 2 | 0x160 | 0xfc0ull << 32;
      EXPECT_EQ(render_test::Q(p, 3), Ad(tex1, 0x14));
      EXPECT_EQ(render_test::Q(p, 4), c.tex0);
      if (c.levels > 1) {
        EXPECT_EQ(render_test::Q(p, 5), c.miptbp1);
        EXPECT_EQ(render_test::Q(p, 6), c.miptbp2);
      }
      EXPECT_EQ(render_test::Q(p, 7), Ad(1, 0x3f));
      delete t;
    });
  }
}

TEST(PacketBuilder, OverflowStopsBeforeTheBufferEnds) {
  for (int scratchpad = 0; scratchpad < 2; ++scratchpad) {
    SCOPED_TRACE(scratchpad ? "scratchpad" : "work buffer");
    u8* beyond = nullptr;
    const host::RunResult r = render_test::Run([scratchpad, &beyond] {
      gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
      b->Begin(scratchpad, 0);
      b->BeginTag();
      b->End();
      const u8* start = static_cast<const u8*>(b->GetPacketSync().address);
      b->Reset();
      // The first bytes past the half the packet is written in.
      // (The scratchpad packets alternate halves: the next one is written in half 0.)
      beyond = scratchpad ? reinterpret_cast<u8*>(std::uintptr_t{0x70000000} + gfx_PacketBuilder::kScratchpadHalfSize)
                          : const_cast<u8*>(start) + gfx_PacketBuilder::kHalfSize;
      std::memset(beyond, 0x5a, 16);
      b->Begin(scratchpad, 0);
      b->BeginTag();
      for (int i = 0; i < gfx_PacketBuilder::kHalfSize; ++i) b->AddFlush();
    });
    EXPECT_EQ(r.status, host::kExitFatal);
    EXPECT_NE(r.text.find("Packet Buffer Full!"), std::string::npos) << r.text;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(beyond[i], 0x5a) << i;
  }
}

}  // namespace
