// The render queue's chain, byte for byte: the prologue, program selection, uploads,
// texture residency, lists, scissor, and the overflow check.
#include <gtest/gtest.h>

#include <cstring>

#include "core/maths/Matrix44.h"
#include "render/texture/TextureManager.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureRecord.h"
#include "tests/render/RenderTestUtil.h"

namespace {

using render_test::Ad;
using render_test::Addr;
using render_test::F;
using render_test::Q;
using render_test::Qword;

// DMA tag IDs placed in bits 28 to 30 of the tag's first word. The quadword count is ORed into the
// low bits, so kNext | 35 is a NEXT tag followed by 35 quadwords.
constexpr std::uint32_t kCnt = 0x10000000, kNext = 0x20000000, kCall = 0x50000000, kEnd = 0x70000000;
// VIF MSCAL code in the top byte, ORed with a microprogram entry address. For example, kMscal |
// 1914 gives 0x1400077a, the register-block end seen in the packet builder tests.
constexpr std::uint32_t kMscal = 0x14000000;

// Allocates the chain and the environment (which uploads the GIF tag table to VU1).
void SetUpQueue(int size = 4096) {
  // The size is in bytes. The overflow test passes 256, room for exactly 16 one-quadword CALL
  // entries.
  gfx_RenderQueue::Allocate(size);
  gfx_RenderQueue::InitEnvironment();
}

const u8* Start() { return gfx_RenderQueue::GetChainStart(); }
// Bytes appended since the chain start, so six CALL entries read as 6 * 16 = 96.
int Used() { return static_cast<int>(gfx_RenderQueue::GetCursor() - gfx_RenderQueue::GetChainStart()); }

TEST(RenderQueue, PrologueUploadsTheConstantBlockAndRunsTheClosedChain) {
  render_test::RunOk([] {
    SetUpQueue();
    // Taken before Swap, which moves the chain start to the other buffer; afterwards Start() no
    // longer names the chain that was closed.
    const u8* closed = Start();
    gfx_RenderQueue::Flush();
    gfx_RenderQueue::Swap();
    // The closed chain ends with END.
    EXPECT_EQ(Q(closed, 1), (Qword{kEnd, 0, 0, 0}));
    const u8* p = gfx_RenderQueue::GetPrologue();
    // The prologue's NEXT tag points at the closed chain and carries 35 quadwords. The UNPACK
    // (0x1f = 31 rows) covers rows 1 to 31, and quadwords 32 to 35 hold the STROW/STCOL codes and
    // their data.
    EXPECT_EQ(Q(p, 0), (Qword{kNext | 35, Addr(closed), 0x01000404, 0x6c1f0000}));
    const Qword expected[31] = {
        {F(1), 0, 0, 0}, {0, F(1), 0, 0}, {0, 0, F(1), 0}, {0, 0, 0, F(1)},
        {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
        {127, 127, 127, 127},
        {},
        {F(-1.0f), F(1.0f), 0, 0},
        {1024, 1024, F(4095.0f), F(10.0f)},
        {0x8000, 0x2040c000, 0x41, 0},  // EOP; PRE, PRIM 0x81, NREG 2; RGBAQ, XYZF2
        {128, 128, 128, 128},
        {F(0.1f), F(0.1f), F(0.1f), F(1.0f)},
    };
    // Each row is checked separately so that a failure reports its index.
    for (int i = 0; i < 31; ++i) EXPECT_EQ(Q(p, 1 + i), expected[i]) << "row " << i;
    EXPECT_EQ(Q(p, 32), (Qword{0x0300027f, 0x020000c8, 0, 0x30000000}));  // BASE 639, OFFSET 200, NOP, STROW
    EXPECT_EQ(Q(p, 33), (Qword{F(1), F(1), F(1), F(1)}));
    EXPECT_EQ(Q(p, 34), (Qword{0x31000000, 0, 0, 0}));                    // STCOL 0 x 4
    EXPECT_EQ(Q(p, 35), (Qword{0, 0, 0, 0}));                             // three NOPs
    // Swapping again points the prologue at the other buffer.
    const u8* second = Start();
    gfx_RenderQueue::Swap();
    // Word 1 of a NEXT tag is its address field. Only that field is rewritten, so the prologue
    // itself stays where it was.
    EXPECT_EQ(Q(p, 0)[1], Addr(second));
  });
}

// Main entries of each kind for variants 0 and 1.
constexpr std::uint32_t kMain[8][2] = {{8, 53},     {1097, 1238}, {735, 955},   {669, 805},
                                       {1385, 1385}, {1527, 1527}, {1474, 1474}, {1912, 1912}};

TEST(RenderQueue, ProgramSelectionForEveryKindAndVariant) {
  render_test::RunOk([] {
    SetUpQueue();
    Matrix44 m = Matrix44::kIdentity;
    m.m[0][1] = 2.0f;
    // An off-diagonal 2 and a translation with w 3, so the expected rows show which entries are
    // copied, which are negated, and that w is replaced by 1.0.
    m.m[3][0] = 5.0f, m.m[3][1] = -6.0f, m.m[3][2] = 7.0f, m.m[3][3] = 3.0f;
    for (int kind = 0; kind < 8; ++kind) {
      for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(::testing::Message() << "kind " << kind << " variant " << variant);
        const std::uint32_t main = kMain[kind][variant];
        // Kind 7 uses one entry for everything. The other kinds sit at fixed distances below main:
        // for kind 1 variant 1, main 1238 gives set-up 1235 and select 1230.
        const std::uint32_t setUp = kind == 7 ? main : main - 3;
        const std::uint32_t select = kind == 7 ? main : main - 8;
        // A bare selection: the world set-up entry, then the main entry.
        const u8* at = gfx_RenderQueue::GetCursor();
        gfx_RenderQueue::SetMicroProgram(kind, variant);
        // A NEXT tag with no quadwords that jumps to the very next quadword. The selection travels
        // only in the tag's two VIF words, so it costs 16 bytes.
        EXPECT_EQ(Q(at, 0), (Qword{kNext, Addr(at + 16), kMscal | select, kMscal | main}));
        // A matrix upload: translation negated, w 1.0; the object set-up entry.
        at = gfx_RenderQueue::GetCursor();
        gfx_RenderQueue::SetTransform(m, kind, variant);
        // One tag plus 5 quadwords is 6 * 16 = 96 bytes. The UNPACK carries the 4 matrix rows, and
        // the fifth quadword holds the MSCALs and STCYCL.
        EXPECT_EQ(Q(at, 0), (Qword{kNext | 5, Addr(at + 96), 0x01000404, 0x6c040000}));
        EXPECT_EQ(Q(at, 1), (Qword{F(1), F(2), 0, 0}));
        EXPECT_EQ(Q(at, 4), (Qword{F(-5), F(6), F(-7), F(1)}));
        EXPECT_EQ(Q(at, 5), (Qword{kMscal | setUp, kMscal | main, 0x01000103, 0}));
        // The recorded kind and variant are what CallProgramPacket compares against later.
        EXPECT_EQ(gfx_RenderQueue::GetCurrentKind(), kind);
        EXPECT_EQ(gfx_RenderQueue::GetCurrentVariant(), variant);
      }
    }
  });
}

TEST(RenderQueue, LightAndBlendUploads) {
  render_test::RunOk([] {
    SetUpQueue();
    Matrix44 dirs = Matrix44::kZero, cols = Matrix44::kZero, second = Matrix44::kIdentity;
    dirs.m[0][0] = 0.5f;
    cols.m[0][0] = 0.25f;
    second.m[3][0] = 9.0f;
    const u8* at = gfx_RenderQueue::GetCursor();
    gfx_RenderQueue::SetTransformAndLights(Matrix44::kIdentity, dirs, cols, 1, 1);
    // 14 quadwords in all (224 bytes). The UNPACK of 12 rows carries the matrix and then the
    // directions at quadword 5 and the colours at quadword 9.
    EXPECT_EQ(Q(at, 0), (Qword{kNext | 13, Addr(at + 224), 0x01000404, 0x6c0c0000}));
    EXPECT_EQ(Q(at, 5), (Qword{F(0.5f), 0, 0, 0}));
    EXPECT_EQ(Q(at, 9), (Qword{F(0.25f), 0, 0, 0}));
    EXPECT_EQ(Q(at, 13), (Qword{kMscal | 1235, kMscal | 1238, 0x01000104, 0}));

    at = gfx_RenderQueue::GetCursor();
    gfx_RenderQueue::SetLights(dirs, cols, 1, 0);
    // The UNPACK starts at address 4 (0x6c080004), past the matrix rows, and carries 8 rows. The
    // call then uses the select entry of kind 1 variant 0: 1097 - 8 = 1089.
    EXPECT_EQ(Q(at, 0), (Qword{kNext | 9, Addr(at + 160), 0x01000404, 0x6c080004}));
    EXPECT_EQ(Q(at, 9), (Qword{kMscal | 1089, kMscal | 1097, 0x01000104, 0}));

    at = gfx_RenderQueue::GetCursor();
    gfx_RenderQueue::SetTransformFixedBlend(Matrix44::kIdentity, second, 3, 0, 0x40);
    EXPECT_EQ(Q(at, 0), (Qword{kNext | 14, Addr(at + 240), 0x01000404, 0x6c080000}));
    EXPECT_EQ(Q(at, 8), (Qword{F(9), 0, F(0.5f), 0}));
    // Kind 3 variant 0 set-up and main entries (669 - 3 = 666). A second UNPACK follows for the
    // GIF A+D block.
    EXPECT_EQ(Q(at, 9), (Qword{kMscal | 666, kMscal | 669, 0, 0x6c048000}));
    EXPECT_EQ(Q(at, 10), Ad(0x1000000000008003ull, 0xe));
    // ALPHA_1 with the fixed value 0x40 in bits 32 and up, taken from the last argument.
    EXPECT_EQ(Q(at, 11), Ad(0x40ull << 32 | 0x64, 0x42));
    EXPECT_EQ(Q(at, 12), Ad(4, 0x08));
    EXPECT_EQ(Q(at, 13), Ad(0x51001, 0x47));
    // The block ends with the same MSCAL 1914 that ends a register block.
    EXPECT_EQ(Q(at, 14), (Qword{kMscal | 1914, 0x01000103, 0, 0}));

    at = gfx_RenderQueue::GetCursor();
    gfx_RenderQueue::SetBlendMode(0x20, 2);
    EXPECT_EQ(Q(at, 2), Ad(0x20ull << 32 | 0x68, 0x42));
    at = gfx_RenderQueue::GetCursor();
    gfx_RenderQueue::SetBlendMode(0, 3);
    // Mode 3 appends only this empty NEXT tag, without the ALPHA_1 write that mode 2 produces.
    EXPECT_EQ(Q(at, 0), (Qword{kNext, Addr(at + 16), 0x01000104, 0}));
  });
}

TEST(RenderQueue, ProgramPacketsFollowTheCurrentProgram) {
  render_test::RunOk([] {
    SetUpQueue();
    // Only the packet's address enters the chain, so 16 bytes of storage are enough.
    u8* packet = new u8[16];
    // Before any selection nothing is appended.
    gfx_RenderQueue::CallProgramPacket(packet, 1);
    // With no program selected yet, CallProgramPacket appends nothing at all.
    EXPECT_EQ(Used(), 0);
    gfx_RenderQueue::SetMicroProgram(1, 0);
    const u8* at = gfx_RenderQueue::GetCursor();
    gfx_RenderQueue::CallProgramPacket(packet, 0);
    gfx_RenderQueue::CallProgramPacket(packet, 1);  // a variant change restarts the program
    gfx_RenderQueue::CallProgramPacket(packet, 1);
    EXPECT_EQ(Q(at, 0), (Qword{kCall, Addr(packet), 0, 0}));
    // The variant differs from the one selected (0), so the CALL also restarts kind 1 at its
    // variant 1 main entry (1238). The third call matches and is plain again.
    EXPECT_EQ(Q(at, 1), (Qword{kCall, Addr(packet), kMscal | 1238, kMscal | 1238}));
    EXPECT_EQ(Q(at, 2), (Qword{kCall, Addr(packet), 0, 0}));
    delete[] packet;
  });
}

// A managed record on a slot, with a select packet built for it.
gfx_Texture* MakeManagedTexture(int slot) {
  auto* record = new gfx_TextureRecord{};
  record->managed = 1;
  record->width = record->height = 16;
  record->log2Width = record->log2Height = 4;
  record->levelCount = 1;
  record->refCount = 1;
  // Refcount 1 because the record is handed to the gfx_Texture.
  return new gfx_Texture(record, slot);
}

TEST(RenderQueue, TexturesAreUploadedOnlyWhenTheirSlotWasTakenOver) {
  render_test::RunOk([] {
    SetUpQueue();
    TextureManager_ResetVram(1);
    gfx_Texture* a = MakeManagedTexture(3);
    gfx_Texture* b = MakeManagedTexture(3);
    EXPECT_EQ(a->GetRecord()->paletteAddress, g_TextureSlotAddress[3]);
    // The palette takes the slot's first blocks and the texels start 4 blocks later.
    EXPECT_EQ(a->GetRecord()->vramAddress, g_TextureSlotAddress[3] + 4);

    const u8* at = gfx_RenderQueue::GetCursor();
    gfx_RenderQueue::SetTexture(a);  // upload, select
    gfx_RenderQueue::SetTexture(a);  // the current handle: nothing
    gfx_RenderQueue::SetTexture(b);  // b takes the slot: upload, select
    gfx_RenderQueue::SetTexture(a);  // a again: upload, select
    // Three uploads, each followed by a select: 6 entries. The repeated SetTexture(a) adds
    // nothing.
    EXPECT_EQ(Used(), 6 * 16);
    // An upload is a CALL of the record's own address; a select CALLs the texture's select packet.
    EXPECT_EQ(Q(at, 0), (Qword{kCall, Addr(a->GetRecord()), 0, 0}));
    EXPECT_EQ(Q(at, 1), (Qword{kCall, Addr(a->GetSelectPacket()), 0, 0}));
    EXPECT_EQ(Q(at, 2), (Qword{kCall, Addr(b->GetRecord()), 0, 0}));
    EXPECT_EQ(Q(at, 4), (Qword{kCall, Addr(a->GetRecord()), 0, 0}));
    // The last upload leaves a as the slot's owner.
    EXPECT_EQ(g_TextureSlotOwner[3], a->GetRecord());
    // Null only forgets the current handle; then a is selected again without upload.
    gfx_RenderQueue::SetTexture(nullptr);
    EXPECT_EQ(gfx_RenderQueue::GetCurrentTexture(), nullptr);
    at = gfx_RenderQueue::GetCursor();
    gfx_RenderQueue::SetTexture(a);
    EXPECT_EQ(gfx_RenderQueue::GetCursor() - at, 16);
    EXPECT_EQ(Q(at, 0), (Qword{kCall, Addr(a->GetSelectPacket()), 0, 0}));
  });
}

TEST(RenderQueue, ListsCallTheirPacketsAndTheClosingOne) {
  render_test::RunOk([] {
    SetUpQueue();
    TextureManager_ResetVram(1);
    u8* packets[3] = {new u8[16], new u8[16], new u8[16]};
    gfx_TextureRecord* textures[2] = {new gfx_TextureRecord{}, new gfx_TextureRecord{}};
    textures[0]->managed = 1;
    // Only textures[0] is managed, so it is the only record that can be uploaded.
    textures[0]->slot = 5;
    // count 1, all flag set: packet 0 (its texture uploaded first), then packet 1.
    const void* const list1Packets[2] = {packets[0], packets[1]};
    const u8* at = gfx_RenderQueue::GetCursor();
    gfx_RenderQueue::CallList({1, 1, textures, list1Packets}, 0);
    EXPECT_EQ(Used(), 3 * 16);
    EXPECT_EQ(Q(at, 0), (Qword{kCall, Addr(textures[0]), 0, 0}));
    EXPECT_EQ(Q(at, 1), (Qword{kCall, Addr(packets[0]), 0, 0}));
    EXPECT_EQ(Q(at, 2), (Qword{kCall, Addr(packets[1]), 0, 0}));
    // count 2 without the all flag: packet 0 and the closing packet 2; the texture is
    // resident now.
    const void* const list2Packets[3] = {packets[0], packets[1], packets[2]};
    at = gfx_RenderQueue::GetCursor();
    gfx_RenderQueue::CallList({2, 0, textures, list2Packets}, 0);
    // Neither texture adds a CALL: textures[0] already owns slot 5, and textures[1] is not
    // managed.
    EXPECT_EQ(gfx_RenderQueue::GetCursor() - at, 2 * 16);
    EXPECT_EQ(Q(at, 1), (Qword{kCall, Addr(packets[2]), 0, 0}));
    // count 0 (a part without textures): its one packet, and nothing past it.
    gfx_TextureRecord* none[1] = {nullptr};
    const void* const list0Packets[1] = {packets[0]};
    at = gfx_RenderQueue::GetCursor();
    gfx_RenderQueue::CallList({0, 1, none, list0Packets}, 0);
    EXPECT_EQ(gfx_RenderQueue::GetCursor() - at, 16);
    EXPECT_EQ(Q(at, 0), (Qword{kCall, Addr(packets[0]), 0, 0}));
  });
}

TEST(RenderQueue, ScissorIsClampedToTheScreen) {
  struct Case {
    int x, y, w, h;
    std::uint64_t scissor;
  };
  const Case cases[] = {
      {0, 0, 512, 512, 512ull << 16 | 256ull << 48},                  // the upper bound is x + w
      {-10, -20, 600, 700, 512ull << 16 | 256ull << 48},              // clamped to 0 and 512
      {100, 50, 200, 100, 100 | 300ull << 16 | 25ull << 32 | 75ull << 48},
  };
  render_test::RunOk([&cases] {
    SetUpQueue();
    for (const Case& c : cases) {
      const u8* at = gfx_RenderQueue::GetCursor();
      gfx_RenderQueue::SetScissor(c.x, c.y, c.w, c.h);
      // A CNT tag carrying three quadwords inline: the GIF tag, SCISSOR_1 and the closing MSCAL.
      EXPECT_EQ(Q(at, 0), (Qword{kCnt | 3, 0, 0x01000404, 0x6c028000}));
      EXPECT_EQ(Q(at, 1), Ad(0x1000000000008001ull, 0xe));
      EXPECT_EQ(Q(at, 2), Ad(c.scissor, 0x40)) << c.x << " " << c.y;
      EXPECT_EQ(Q(at, 3), (Qword{kMscal | 1914, 0x01000104, 0, 0}));
    }
  });
}

TEST(RenderQueue, StatePacketsAndMarks) {
  render_test::RunOk([] {
    SetUpQueue();
    gfx_RenderQueue::InitStatePackets();
    // default: CLAMP_1 0, the alpha block (ALPHA_1 0x44, PABE, TEXA, FBA_1), TEST_1.
    const void* def = gfx_RenderQueue::GetStatePacket(2);
    EXPECT_EQ(Q(def, 3), Ad(0, 0x08));
    EXPECT_EQ(Q(def, 4), Ad(0x44, 0x42));
    EXPECT_EQ(Q(def, 8), Ad(0x10 | 0x1000 | 0x10000 | 3 << 17, 0x47));
    EXPECT_EQ(Q(gfx_RenderQueue::GetStatePacket(1), 3), Ad(0x70000, 0x47));
    EXPECT_EQ(Q(gfx_RenderQueue::GetStatePacket(0), 7), Ad(0x30000, 0x47));
    const u8* at = gfx_RenderQueue::GetCursor();
    gfx_RenderQueue::Mark(0x5010);
    // A CNT tag with no quadwords. Its VIF word is the MARK code 0x07 with the given value in the
    // low 16 bits.
    EXPECT_EQ(Q(at, 0), (Qword{kCnt, 0, 0x07005010, 0x80000000}));
    gfx_RenderQueue::ReleaseStatePackets();
    // After release, the packet table holds null.
    EXPECT_EQ(gfx_RenderQueue::GetStatePacket(0), nullptr);
  });
}

TEST(RenderQueue, AChainThatWouldOverflowStopsBeforeItsEnd) {
  u8* sentinel = nullptr;
  const host::RunResult r = render_test::Run([&sentinel] {
    SetUpQueue(256);
    u8* packet = new u8[16];
    // Exactly full: accepted, and closed within the buffer's own memory.
    for (int i = 0; i < 16; ++i) gfx_RenderQueue::Call(packet);
    const u8* full = Start();
    gfx_RenderQueue::Swap();
    EXPECT_EQ(Q(full, 16), (Qword{kEnd, 0, 0, 0}));
    // One quadword more stops the game before it is written.
    sentinel = gfx_RenderQueue::GetChainStart() + 256;
    std::memset(sentinel, 0x5a, 16);
    for (int i = 0; i < 17; ++i) gfx_RenderQueue::Call(packet);
  });
  EXPECT_EQ(r.status, host::kExitFatal);
  EXPECT_NE(r.text.find("Master DMA Buffer Full!"), std::string::npos) << r.text;
  ASSERT_NE(sentinel, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(sentinel[i], 0x5a) << i;
}

}  // namespace
