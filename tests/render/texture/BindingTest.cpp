// The binding walker over small hand-made model lists: register blocks with texture
// references and TEST_1 writes, the TEX1 placeholder, program numbers, the vertex
// streams (negated positions, bounds, alpha) and the lists it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TextureTestMachine.h"
#include "core/memory/mem_Heap.h"
#include "render/texture/Texture.h"
#include "render/texture/TextureManager.h"
#include "render/texture/TextureRegisters.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/texture/gfx_TextureRecord.h"

namespace {

// A list under construction: 32-bit words, tags filled in as quadwords.
struct ListBuilder {
  std::vector<u32> w;
  void Tag(u32 id, u32 qwc, u32 address = 0, u32 vif0 = 0, u32 vif1 = 0) {
    w.push_back(qwc | id << 28);
    w.push_back(address);
    w.push_back(vif0);
    w.push_back(vif1);
  }
  void Q(u32 a, u32 b, u32 c, u32 d) { w.insert(w.end(), {a, b, c, d}); }
  void F(float f) {
    u32 u;
    std::memcpy(&u, &f, 4);
    w.push_back(u);
  }
  // The words after the tag at word index `tag` fill whole quadwords; its QWC is set.
  void Close(std::size_t tag) {
    while ((w.size() - tag) % 4 != 0) w.push_back(0);
    w[tag] = (w[tag] & ~0xffffu) | static_cast<u32>((w.size() - tag) / 4 - 1);
  }
  // A copy in console memory (the walker rewrites it in place).
  u32* Place() const {
    auto* p = static_cast<u32*>(Mem_AllocAligned(static_cast<int>(w.size() * 4), 16));
    std::memcpy(p, w.data(), w.size() * 4);
    return p;
  }
  int Bytes() const { return static_cast<int>(w.size() * 4); }
};

constexpr u32 kRef = 0x87654321;

// A register block with a TEX1 slot, a texture reference (index) and a TEST_1 write, MSCAL 2, a
// TEX1 placeholder (entry 12), a batch of three vertices (GIF tag, colours, texture
// coordinates, positions) and MSCAL 4; END.
ListBuilder ModelList(u32 index) {
  ListBuilder l;
  l.Tag(gfx::kDmaCnt, 0);
  const std::size_t cnt = 0;
  l.w.push_back(0x6c06c032);  // UNPACK V4-32, 6 quadwords, immediate 0xC032
  l.Q(0x8005, 0x10000000, 0xe, 0);        // GIF tag
  l.Q(0xfe0, 0, 0, 0);                    // the TEX1 write MSCAL 2 makes (K = 0xfe0)
  l.Q(index, kRef, 0, 0);                 // texture reference (three quadwords)
  l.Q(0, 0, 0, 0);
  l.Q(0, 0, 0, 0);
  l.Q(0x30001, 0, 0x47, 0);               // TEST_1
  l.w.push_back(0x14000002);              // MSCAL 2
  l.Close(cnt);
  l.Tag(gfx::kDmaRef, 12);                // TEX1 placeholder, entry 12
  const std::size_t batch = l.w.size();
  l.Tag(gfx::kDmaCnt, 0);
  l.w.push_back(0x6c018000);              // GIF tag
  l.Q(3, 0x30000000 | (0x5bu << 15), 0x412, 0);
  l.w.push_back(0x6e03c000);              // colours
  l.Q(0x80402010, 0x80402010, 0x80402010, 0);
  l.w.pop_back();
  l.w.push_back(0x74038000);              // texture coordinates
  for (int i = 0; i < 6; ++i) l.F(0.5f);
  l.w.push_back(0x78038000);              // positions
  for (float f : {1.0f, 2.0f, 3.0f, -4.0f, 5.0f, 6.0f, 7.0f, -8.0f, 9.0f}) l.F(f);
  l.w.push_back(0x14000004);              // MSCAL 4
  l.Close(batch);
  l.Tag(gfx::kDmaEnd, 0);
  return l;
}

std::size_t Find(const ListBuilder& l, u32 word) {
  for (std::size_t i = 0; i < l.w.size(); ++i)
    if (l.w[i] == word) return i;
  return 0;
}

TEST(Binding, AModelListIsBoundInPlace) {
  iso::Tree disc;
  texture::AddDump(disc, "m\\skin", PatternTexture(64, 64, 3));
  const host::RunResult r = RunTextureMachine(disc, [] {
    tm_ModelRecord model{};
    const char* names[] = {"m\\skin"};
    ASSERT_EQ(TextureManager_LoadModelTextures(names, 1, &model, 1), 1);
    model.textureCount = 1;
    model.gifTagBits = 0x400;
    for (Vec4& corner : model.bounds) corner = {0, 0, 0, 1};
    gfx_TextureRecord* t = model.textures[0];
    Texture_PlaceInSlot(t, 5);
    const ListBuilder fresh = ModelList(0);
    u32* list2 = fresh.Place();
    ASSERT_EQ(Track_ParseDmaList(list2, &model, 2, 0, 1, 0x33, 0, fresh.Bytes()), 1);
    const std::size_t unpack = Find(fresh, 0x6c06c032);
    EXPECT_EQ(list2[unpack], 0x6c06c000u);                   // destination 0
    const u32* ref = list2 + unpack + 9;                      // the reference's quadword
    const u64 tex0 = u64{ref[0]} | u64{ref[1]} << 32;
    EXPECT_EQ(tex0 & 0x3fff, static_cast<u64>(t->vramAddress));
    EXPECT_EQ((tex0 >> 14) & 0x3f, 1u);                      // TBW
    EXPECT_EQ((tex0 >> 20) & 0x3f, 0x13u);                   // PSMT8
    EXPECT_EQ((tex0 >> 26) & 15, 6u);                        // TW
    EXPECT_EQ((tex0 >> 37) & 0x3fff, static_cast<u64>(t->paletteAddress));
    EXPECT_EQ(tex0 >> 61, 2u);                               // CLD 2
    EXPECT_EQ(ref[2], 0x06u);
    EXPECT_EQ(ref[6], 0x34u);
    EXPECT_EQ((ref[4] & 0x3fff), static_cast<u32>(t->vramAddress + 16));  // level 1 after level 0
    EXPECT_EQ(ref[10], 0x36u);
    EXPECT_EQ(ref[12], 0x317EBu);                             // TEST_1: depth bits kept, alpha test
    // MSCAL 2 became 1934, and the block's first write a TEX1 with the level count.
    EXPECT_EQ(list2[unpack + 25], 0x14000000u | 1934);
    const u32* tex1 = list2 + unpack + 5;
    EXPECT_EQ(tex1[0], (3u << 2) | 0x160);
    EXPECT_EQ(tex1[1], 0xfe0u);
    EXPECT_EQ(tex1[2], 0x14u);
    // The TEX1 placeholder is a REF of 2 to entry (3, 12).
    const std::size_t placeholder = Find(fresh, 12u | gfx::kDmaRef << 28);
    EXPECT_EQ(list2[placeholder], 2u | gfx::kDmaRef << 28);
    EXPECT_EQ(list2[placeholder + 1], gfx::DmaAddress(TextureManager_Tex1Entry(3, 12)));
    EXPECT_EQ(list2[placeholder + 3], gfx::kVifDirect | 2);
    // The batch: GIF-tag bits, colours' alpha, destinations, negated positions, bounds.
    const std::size_t gif = Find(fresh, 0x6c018000) + 1;
    EXPECT_EQ(list2[gif + 1], (0x30000000u | (0x5bu << 15)) | 0x400);
    EXPECT_EQ(list2[gif + 3], 0x5bu);
    EXPECT_EQ(list2[gif + 5], 0x33402010u);
    EXPECT_EQ(list2[Find(fresh, 0x6e03c000)], 0x6e03c002u);
    const std::size_t pos = Find(fresh, 0x78038000);
    EXPECT_EQ(list2[pos], 0x78038001u);
    float first[3];
    std::memcpy(first, list2 + pos + 1, 12);
    EXPECT_EQ(first[0], -1.0f);
    EXPECT_EQ(first[2], -3.0f);
    EXPECT_EQ(list2[pos + 10], 0x14000000u | 1701);
    EXPECT_EQ(model.bounds[5].x, -7.0f);   // (minX, minY, minZ)
    EXPECT_EQ(model.bounds[5].y, -5.0f);
    EXPECT_EQ(model.bounds[5].z, -9.0f);
    EXPECT_EQ(model.bounds[0].y, 8.0f);    // (minX, maxY, minZ)
    EXPECT_EQ(model.bounds[2].x, 4.0f);    // (maxX, maxY, maxZ)
    EXPECT_EQ(model.bounds[2].y, 8.0f);
    EXPECT_EQ(model.bounds[2].z, 0.0f);    // the bounds grow from the model's corners
    TextureManager_ReleaseModel(&model);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(Binding, TheDefaultImageAndTheListsTheWalkRefuses) {
  const host::RunResult r = RunTextureMachine(iso::Tree{}, [] {
    tm_ModelRecord model{};
    // Index -1: the default image, TEXFLUSH, MIPTBP2 0.
    const ListBuilder none = ModelList(0xffffffff);
    u32* list = none.Place();
    ASSERT_EQ(Track_ParseDmaList(list, &model, 2, 0, 0, 255, 0, none.Bytes()), 1);
    const u32* ref = list + Find(none, 0x6c06c032) + 9;
    EXPECT_EQ(ref[0] & 0x3fff, 6144u);
    EXPECT_EQ(ref[6], 0x3fu);
    EXPECT_EQ(ref[8] | ref[9], 0u);

    struct Case {
      const char* what;
      ListBuilder list;
    };
    std::vector<Case> cases;
    cases.push_back({"index outside the textures", ModelList(3)});
    {
      ListBuilder l = ModelList(0xffffffff);
      l.w[Find(l, 0x14000004)] = 0x14000005;
      cases.push_back({"MSCAL 5", l});
    }
    {
      ListBuilder l = ModelList(0xffffffff);
      l.w.resize(l.w.size() - 4);  // no END
      cases.push_back({"no end", l});
    }
    {
      ListBuilder l;
      l.Tag(gfx::kDmaNext, 0);
      cases.push_back({"NEXT tag", l});
    }
    {
      ListBuilder l;
      l.Tag(gfx::kDmaCnt, 1, 0, 0, 0x6d01c000);  // UNPACK V4-16
      l.Q(0, 0, 0, 0);
      l.Tag(gfx::kDmaEnd, 0);
      cases.push_back({"V4-16", l});
    }
    {
      ListBuilder l;
      l.Tag(gfx::kDmaCnt, 0, 0, 0, 0x6c04c032);  // data past the tag
      l.Tag(gfx::kDmaEnd, 0);
      cases.push_back({"data past the tag", l});
    }
    for (const Case& c : cases) {
      u32* p = c.list.Place();
      EXPECT_EQ(Track_ParseDmaList(p, &model, 2, 0, 0, 255, 0, c.list.Bytes()), 0) << c.what;
    }
    // Two CALLs nested: the second fails instead of losing the way back.
    ListBuilder nested;
    nested.Tag(gfx::kDmaCall, 0);
    nested.Tag(gfx::kDmaEnd, 0);
    nested.Tag(gfx::kDmaCall, 0);
    nested.Tag(gfx::kDmaRet, 0);
    u32* n = nested.Place();
    n[1] = gfx::DmaAddress(n + 8);
    n[9] = gfx::DmaAddress(n + 12);
    EXPECT_EQ(Track_ParseDmaList(n, &model, 2, 0, 0, 255, 0, nested.Bytes()), 0);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(Binding, AManagedModelPlacesItsTexturesAndWalksEverySubList) {
  iso::Tree disc;
  texture::AddDump(disc, "m\\a", PatternTexture(32, 32, 2));
  const host::RunResult r = RunTextureMachine(disc, [] {
    ListBuilder l = ModelList(0);
    l.w[l.w.size() - 4] = gfx::kDmaRet << 28;  // first sub-list ends in RET
    ListBuilder second;
    second.Tag(gfx::kDmaCnt, 0, 0, 0, 0x14000001);  // MSCAL 1
    second.Tag(gfx::kDmaRet, 0);
    l.w.insert(l.w.end(), second.w.begin(), second.w.end());
    u32* list = l.Place();
    tm_ModelRecord model{};
    const char* names[] = {"m\\a"};
    int slot = 151;
    ASSERT_EQ(TextureManager_SetUpModel(&model, list, names, 1, 0, 1, 0, 255, 0, &slot, l.Bytes()), 1);
    EXPECT_EQ(slot, 152);
    EXPECT_EQ(model.textures[0]->slot, 151);
    EXPECT_EQ(model.dmaLists[1], list + l.w.size() - second.w.size());
    EXPECT_EQ(list[l.w.size() - 8 + 3], 0x14000000u | 1914);
    TextureManager_ReleaseModel(&model);
    // A model needing a slot past the table fails its binding.
    ListBuilder again = ModelList(0);
    tm_ModelRecord other{};
    const char* other_names[] = {"m\\a"};
    int full = 153;
    EXPECT_EQ(TextureManager_SetUpModel(&other, again.Place(), other_names, 1, 0, 1, 0, 255, 0, &full, again.Bytes()), 0);
    TextureManager_ReleaseModel(&other);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

}  // namespace
