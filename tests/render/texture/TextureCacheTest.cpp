// The texture cache: shared handles by name (case and extension aside), reference
// counts, round-robin slots and the uploads they cost, dynamic textures, slot faults.
#include <gtest/gtest.h>

#include <string>

#include "TextureTestMachine.h"
#include "render/texture/Texture.h"
#include "render/texture/TextureManager.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"
#include "render/texture/gfx_TextureRecord.h"

namespace {

// Nine 32 x 32 dumps of three levels (c\t0 to c\t8) and one 128 x 128 dump of six levels; the
// ninth small texture is one more than the eight slots the slot test cycles through.
iso::Tree NineTextures() {
  iso::Tree disc;
  for (int i = 0; i < 9; ++i) texture::AddDump(disc, "c\\t" + std::to_string(i), PatternTexture(32, 32, 3));
  texture::AddDump(disc, "c\\big", PatternTexture(128, 128, 6));
  return disc;
}

TEST(TextureCache, SharesByNameWithoutCaseOrExtensionAndCountsReferences) {
  const host::RunResult r = RunTextureMachine(NineTextures(), [] {
    gfx_TextureCache* cache = gfx_TextureCache::Get();
    gfx_Texture* a = cache->Load("c\\t0.tga", -1);
    ASSERT_NE(a, nullptr);
    // Upper case and a ".dmp" extension both find the same handle, so three loads leave one record
    // with a count of 3.
    EXPECT_EQ(cache->Load("C\\T0.TGA", -1), a);
    EXPECT_EQ(cache->Load("c\\t0.dmp", -1), a);
    ASSERT_EQ(cache->Count(), 1);
    EXPECT_EQ(cache->RecordAt(0).refCount, 3);
    EXPECT_EQ(a->GetWidth(), 32);
    EXPECT_EQ(cache->Load("c\\missing.tga", -1), nullptr);
    // A 200-character name is refused without adding a record, so the count stays at 1.
    EXPECT_EQ(cache->Load(std::string(200, 'x').c_str(), -1), nullptr);
    EXPECT_EQ(cache->Count(), 1);

    gfx_Texture* holder = a;
    // For a handle the cache knows, ReleaseRef returns 1 and clears the caller's pointer.
    EXPECT_EQ(cache->ReleaseRef(&holder), 1);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(cache->RecordAt(0).refCount, 2);
    // This pointer points at a local variable, not at any handle; ReleaseRef returns 0 and leaves
    // it untouched.
    gfx_Texture* stranger = reinterpret_cast<gfx_Texture*>(&holder);
    EXPECT_EQ(cache->ReleaseRef(&stranger), 0);
    EXPECT_NE(stranger, nullptr);
    // The two remaining references go here; at 0 the entry and its record are both removed.
    cache->Release(a);
    cache->Release(a);
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_EQ(Texture_FirstRecord(), nullptr);  // the record went with its last handle

    gfx_Texture* d0 = cache->CreateDynamic(64, 32);
    gfx_Texture* d1 = cache->CreateDynamic(64, 32);
    ASSERT_TRUE(d0 && d1);
    // Each dynamic texture gets the next number in its generated name, so two in a row differ by
    // one.
    EXPECT_STREQ(cache->RecordAt(0).name, "dynamic69.tga");
    EXPECT_STREQ(cache->RecordAt(1).name, "dynamic70.tga");
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(TextureCache, TheNinthTextureSharesSlotZeroAndEachDrawUploadsAgain) {
  const host::RunResult r = RunTextureMachine(NineTextures(), [] {
    gfx_TextureCache* cache = gfx_TextureCache::Get();
    gfx_Texture* t[9];
    for (int i = 0; i < 9; ++i) t[i] = cache->Load(("c\\t" + std::to_string(i) + ".tga").c_str(), -1);
    // Slots are handed out as i % 8, so t[8] shares slot 0 with t[0].
    for (int i = 0; i < 9; ++i) EXPECT_EQ(t[i]->GetRecord()->slot, i % 8);
    EXPECT_EQ(t[8]->GetRecord()->paletteAddress, g_TextureSlotAddress[0]);
    EXPECT_EQ(t[8]->GetRecord()->vramAddress, g_TextureSlotAddress[0] + 4);
    int uploads = 0;
    for (int round = 0; round < 4; ++round) {
      gfx_Texture* now = round % 2 ? t[8] : t[0];
      u8* before = gfx_RenderQueue::GetCursor();
      gfx_RenderQueue::SetTexture(now);
      // An upload writes two 16-byte entries and a mere select writes one. Because t[0] and t[8]
      // alternate, slot 0 changes owner every round, so all four rounds upload.
      uploads += (gfx_RenderQueue::GetCursor() - before) / 16 == 2;  // an upload CALL and a select CALL
      EXPECT_EQ(g_TextureSlotOwner[0], now->GetRecord());
    }
    EXPECT_EQ(uploads, 4);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(TextureCache, ASlotThatCannotHoldTheTextureStopsTheGame) {
  struct Case {
    const char* name;
    int slot;
    int mode;
    const char* message;
  };
  for (const Case& c : {Case{"c\\big.tga", 100, 1, "do not fit VRAM slot 100"},
                        Case{"c\\t2.tga", 20, 0, "slot 20 is not reserved"}}) {
    const host::RunResult r = RunTextureMachine(NineTextures(), [&c] {
      // Slot 3 succeeds before the reset, which shows the failure comes from the slot given below.
      ASSERT_NE(gfx_TextureCache::Get()->Load("c\\t1.tga", 3), nullptr);  // a slot that fits
      TextureManager_ResetVram(c.mode);
      gfx_TextureCache::Get()->Load(c.name, c.slot);
      // This is reached only if Load returns; the expected run ends with status 3 before it.
      ADD_FAILURE() << "the slot was used";
    });
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.text.find(c.message), std::string::npos) << r.text;
  }
}

}  // namespace
