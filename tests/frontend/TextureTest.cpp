// Frame sets of front-end textures (animations, half rate, the frame clamp, missing
// frames), the texture pack (relocated, uploaded, damaged packs refused) and the flag
// packet files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FrontEndTestMachine.h"
#include "core/memory/mem_Heap.h"
#include "frontend/gadget/fe_FlagPackets.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "render/texture/Texture.h"
#include "render/texture/gfx_TextureRecord.h"
#include "tests/render/texture/TextureTestMachine.h"
#include "tools/frontend/FrontEndDataWriter.h"

namespace {

// The frame of the set that shows now.
int Shown(const fe_Gadget* g) {
  // Shown finds the index by comparing the set's shown pointer with each table entry, so it
  // assumes the gadget is a sprite. It gives -1 when the table is null or holds no match.
  const fe_FrameSet& set = static_cast<const fe_GadgetSprite*>(g)->frames;
  for (int i = 0; i < set.count; ++i)
    if (set.table && set.table[i] == set.shown) return i;
  return -1;
}

TEST(FrontEndTextures, FrameSetsAnimateClampAndStopAtAMissingFrame) {
  // The set's size follows which numbered names exist. ring01 to ring03 give three frames. cut03
  // is absent, so cut stops at two. one01 is alone, so one has one frame. gone01 is absent, so
  // gone has none, even though gone02 and gone03 exist.
  iso::Tree disc;
  for (const char* name : {"ring01", "ring02", "ring03", "cut01", "cut02", "cut04", "gone02", "gone03", "one01"})
    texture::AddDump(disc, std::string("fife\\textures\\") + name, PatternTexture(32, 16, 1));
  RunFrontEnd(disc, [] {
    fe_Gadget* page = fe_NewPage(nullptr, nullptr, 0, 0, 512, 512, 0, "P");
    struct Case {
      const char* name;
      u32 flags;
      int frames;      // the set's count
      const char* shown;  // the frame shown after each draw, from creation on
    };
    // Each character of shown is the frame shown before one draw, so the string's length is the
    // number of draws. Under half rate every frame is held for two draws, so 0,0,1,1,2,2 and back
    // to 0. With ONCE the sprite stays on the last frame once it wraps.
    const Case cases[] = {
        {"ring", FE_GADGET_ANIMATE, 3, "0120120"},
        {"ring", FE_GADGET_ANIMATE | FE_GADGET_ONCE, 3, "0122222"},  // stops where it wrapped
        {"ring", FE_GADGET_ANIMATE | FE_GADGET_HALFRATE, 3, "0011220"},
        {"ring", 0, 3, "0000000"},
        {"cut", FE_GADGET_ANIMATE, 2, "0101010"},  // cut03 is missing: two frames
        {"one", FE_GADGET_ANIMATE, 1, ""},          // one01 alone: a single texture
        {"gone", FE_GADGET_ANIMATE, 0, ""},         // gone01 is missing: no texture
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.flags));
      fe_Gadget* s = fe_NewSprite(page, c.name, 3, 0, 0, 10, 10, c.flags);
      ASSERT_EQ(fe_SendMessage(s, FE_MSG_GET_FRAME_COUNT), c.frames);
      std::string shown;
      // Empty shown strings run no draws, so the one-frame and no-frame sets are only checked by
      // their frame count.
      for (const char* f = c.shown; *f; ++f) {
        // The frame is read before the draw, so the first character is the frame the sprite has on
        // creation.
        shown += static_cast<char>('0' + Shown(s));
        InFrame([&] { fe_SendMessage(s, FE_MSG_DRAW); });
      }
      EXPECT_EQ(shown, c.shown);
      // A one-shot animation clears its ANIMATE flag after wrapping, which is what leaves it on
      // frame 2.
      if (c.flags & FE_GADGET_ONCE) {
        EXPECT_EQ(s->flags & FE_GADGET_ANIMATE, 0u);
      }
      if (c.frames == 1) {
        // The texture was added under a backslash path, yet the record's name uses forward
        // slashes.
        EXPECT_STREQ(static_cast<fe_GadgetSprite*>(s)->frames.shown->name, "fife/textures/one01");
      }
    }
    // Setting a frame clamps it; under half rate the next position is twice the frame.
    fe_Gadget* half = fe_NewSprite(page, "ring", 3, 0, 0, 10, 10, FE_GADGET_HALFRATE);
    // Each row is the frame asked for, the frame expected to show, and the frame GET_FRAME should
    // report. -4 clamps to 0 and 9 clamps to 2, the last of three frames.
    const int sets[][3] = {{2, 2, 2}, {-4, 0, 0}, {9, 2, 2}};
    for (const auto& s : sets) {
      fe_SendMessage(half, FE_MSG_SET_FRAME, s[0]);
      EXPECT_EQ(Shown(half), s[1]) << s[0];
      EXPECT_EQ(fe_SendMessage(half, FE_MSG_GET_FRAME), s[2]) << s[0];
      // Under half rate the position counter runs at twice the frame. After setting frame 2, next
      // is 4.
      EXPECT_EQ(static_cast<fe_GadgetSprite*>(half)->frames.next, 2 * s[1]) << s[0];
    }
    fe_SendMessage(page, FE_MSG_DESTROY);
  });
}

// The second argument after the height is the number of mip levels in the pattern texture.
fedata::PackEntry Entry(const char* name, int width, int height, int levels) {
  return {name, PatternTexture(width, height, levels)};
}

TEST(FrontEndTextures, ThePackIsFoundByNameAndUploadsItsLevels) {
  // "band" is lower than a video-memory page: its picture covers 56 blocks, and its
  // palette must lie after all of them.
  const std::vector<fedata::PackEntry> entries = {Entry("packa", 64, 32, 2), Entry("packb", 16, 16, 1),
                                                  Entry("wide", 512, 64, 1), Entry("band", 256, 32, 1)};
  const fedata::Bytes pack = fedata::TexturePackBytes(entries);
  iso::Tree disc;
  disc.AddFile("fife\\FeData\\fetex", pack);
  RunFrontEnd(disc, [&] {
    ASSERT_EQ(fe_LoadTexturePack(), 1);
    EXPECT_EQ(fe_TexturePackLoaded(), 1);
    for (const fedata::PackEntry& e : entries) {
      SCOPED_TRACE(e.name);
      gfx_TextureRecord* r = fe_LoadTexture(e.name.c_str());
      ASSERT_NE(r, nullptr);
      // A negative count marks a record owned by the pack, so the release below leaves it loaded.
      EXPECT_LT(r->refCount, 0);  // the pack's: never released
      ASSERT_EQ(r->levelCount, static_cast<s32>(e.texture.levels.size()));
      InFrame([&] { fe_UploadTexture(r); });
      fe_SyncGraphics();
      // The levels sit one after another in video memory. Each level starts where the last ended,
      // found by adding Texture_LevelBlocks for the previous level.
      s32 block = r->vramAddress;
      for (const texture::Level& l : e.texture.levels) {
        // The buffer width is the level width in 64-texel units, rounded up. 16 wide gives 1 and
        // 512 wide gives 8.
        EXPECT_EQ(DifferingTexels(l, 0x13, static_cast<std::uint32_t>(block), static_cast<std::uint32_t>((l.width + 63) / 64)), 0);
        block += Texture_LevelBlocks(l.width, l.height);
      }
      EXPECT_EQ(DifferingPaletteEntries(e.texture.palette, static_cast<std::uint32_t>(r->paletteAddress)), 0);
      fe_ReleaseTexture(r);
    }
    fe_UnloadTexturePack();
    EXPECT_EQ(fe_TexturePackLoaded(), 0);
  });
}

TEST(FrontEndTextures, DamagedPacksKeepTheEntriesBeforeTheDamage) {
  const fedata::Bytes good = fedata::TexturePackBytes({Entry("first", 32, 32, 1), Entry("second", 64, 64, 2)});
  // This works out to 2832 bytes, and level0 to 3344. Every damage below falls inside or after the
  // second entry, so the first entry stays intact.
  const std::size_t second = 512 + 48 + (32 * 32 + 1024 + 224);  // where the second entry starts
  const std::size_t level0 = second + 512;
  struct Case {
    const char* what;
    std::function<void(fedata::Bytes&)> damage;
  };
  // sizeof v follows the argument's type. A plain int writes 4 bytes, s16 writes 2 and u64 writes
  // 8.
  auto put = [](fedata::Bytes& b, std::size_t at, auto v) { std::memcpy(b.data() + at, &v, sizeof v); };
  // Each case damages only the second entry or the end of the pack. The check should therefore
  // count just the first entry, return 1, and set a fault text.
  const Case cases[] = {
      {"level count 0", [&](fedata::Bytes& b) { put(b, second + offsetof(gfx_TextureRecord, levelCount), 0); }},
      {"level count 7", [&](fedata::Bytes& b) { put(b, second + offsetof(gfx_TextureRecord, levelCount), 7); }},
      {"cut short", [&](fedata::Bytes& b) { b.resize(b.size() - 40); }},
      {"cut in the record", [&](fedata::Bytes& b) { b.resize(second + 100); }},
      {"packet size", [&](fedata::Bytes& b) { put(b, level0 + offsetof(gfx_TextureLevel, packetSize), 100000); }},
      {"width", [&](fedata::Bytes& b) { put(b, level0 + offsetof(gfx_TextureLevel, width), s16{4096}); }},
      {"pixel pointer", [&](fedata::Bytes& b) { put(b, level0 + offsetof(gfx_TextureLevel, pixels), u64{16}); }},
      {"name", [&](fedata::Bytes& b) { b[second + offsetof(gfx_TextureRecord, name)] = 'x'; }},
      {"no name end", [&](fedata::Bytes& b) {
         // This fills 242 bytes with 'n', starting 14 bytes into the second entry's name field.
         std::memset(b.data() + second + offsetof(gfx_TextureRecord, name) + 14, 'n', 242);
       }},
  };
  RunFrontEnd([&] {
    const char* fault = nullptr;
    // An undamaged pack reports both entries and leaves the fault pointer null.
    EXPECT_EQ(fe_CheckTexturePack(good.data(), static_cast<int>(good.size()), &fault), 2);
    EXPECT_EQ(fault, nullptr);
    for (const Case& c : cases) {
      // Each case starts from a fresh copy, so damage from one case never carries into the next.
      fedata::Bytes bad = good;
      c.damage(bad);
      EXPECT_EQ(fe_CheckTexturePack(bad.data(), static_cast<int>(bad.size()), &fault), 1) << c.what;
      EXPECT_NE(fault, nullptr) << c.what;
    }
    // A damaged pack links what comes before the damage.
    fedata::Bytes bad = good;
    bad.resize(bad.size() - 40);
    // The truncated pack is copied into a 16-byte aligned heap buffer before linking. Linking
    // reports one entry, so "first" can be looked up by name.
    auto* buffer = static_cast<u8*>(Mem_AllocAligned(static_cast<int>(bad.size()), 16));
    std::memcpy(buffer, bad.data(), bad.size());
    EXPECT_EQ(fe_LinkTexturePack(buffer, static_cast<int>(bad.size())), 1);
    EXPECT_NE(fe_LoadTexture("first"), nullptr);
    fe_UnloadTexturePack();
  });
}

TEST(FrontEndTextures, FlagFilesAreCheckedAndNumberedInCreationOrder) {
  // This file's geometry matches gadget a below. Its default packet count is the 16 checked later.
  const fedata::Bytes good = fedata::FlagFileBytes({.x = -10, .y = 24, .width = 532, .height = 35});
  iso::Tree disc;
  texture::AddDump(disc, "fife\\textures\\cloth", PatternTexture(64, 64, 1));
  disc.AddFile("fife\\FEData\\flag0", good);
  fedata::Bytes second = fedata::FlagFileBytes({.x = 0, .y = 0, .width = 180, .height = 140, .packets = 5});
  disc.AddFile("fife\\FEData\\flag1", second);
  RunFrontEnd(disc, [&] {
    // A null result means the file was accepted; any fault text means it was refused.
    EXPECT_EQ(fe_CheckFlagPackets(good.data(), static_cast<int>(good.size())), nullptr);
    struct Case {
      const char* what;
      u32 count, qwords;
      std::size_t size;
    };
    // count is the 32-bit word at offset 0 and qwords the word at offset 4. In the wrapping case,
    // 2^31 × 0xa0000000 × 16 equals 5 × 2^64, which is 0 in 64-bit arithmetic.
    const Case cases[] = {
        {"no packets", 0, 0, good.size()},
        {"count x size past the end", 0x10000000, 0, good.size()},
        {"size past the end", 0, 0x7fffffff, good.size()},
        {"count x size x 16 wrapping to 0 in 64 bits", 0x80000000, 0xa0000000, good.size()},
        {"a packet cut short", 0, 0, good.size() - 16},
        {"a header only", 0, 0, 12},
        {"packets of another size", 0, 50, good.size()},
    };
    for (const Case& c : cases) {
      fedata::Bytes bad = good;
      // A zero count must still be written for "no packets", since good already holds a nonzero
      // count. qwords is written only when nonzero.
      if (c.count || !std::strcmp(c.what, "no packets")) std::memcpy(bad.data(), &c.count, 4);
      if (c.qwords) std::memcpy(bad.data() + 4, &c.qwords, 4);
      bad.resize(c.size);
      EXPECT_NE(fe_CheckFlagPackets(bad.data(), static_cast<int>(bad.size())), nullptr) << c.what;
    }
    // After a reset, the first flag gadget reads flag0, the second flag1; one without a
    // file still counts.
    fe_ResetTextureMemory();
    fe_Gadget* page = fe_NewPage(nullptr, nullptr, 0, 0, 512, 512, 0, "P");
    fe_Gadget* a = fe_NewFlag(page, "cloth", 1, -10, 24, 532, 35, 0);
    fe_Gadget* b = fe_NewFlag(page, "cloth", 1, 0, 0, 180, 140, 0);
    fe_Gadget* c = fe_NewFlag(page, "cloth", 1, 0, 0, 10, 10, 0);
    // Gadget c has no flag2 file, yet it still advances the counter to 3 and ends up with no
    // packets.
    EXPECT_EQ(g_FlagCounter, 3);
    EXPECT_EQ(static_cast<fe_GadgetFlag*>(a)->packetCount, 16);
    EXPECT_EQ(static_cast<fe_GadgetFlag*>(b)->packetCount, 5);
    EXPECT_EQ(static_cast<fe_GadgetFlag*>(c)->packetCount, 0);
    // Each draw moves the animation on by one packet.
    for (int i = 1; i <= 6; ++i) {
      InFrame([&] { fe_SendMessage(page, FE_MSG_DRAW); });
      // Gadget b has five packets, so its cursor wraps: draws 1 to 4 give 1 to 4, the fifth gives
      // 0 and the sixth gives 1.
      EXPECT_EQ(static_cast<fe_GadgetFlag*>(b)->cursor, i % 5);
    }
    fe_SendMessage(page, FE_MSG_DESTROY);
  });
}

}  // namespace
