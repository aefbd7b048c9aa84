// The TEX1 level-of-detail tables: K follows the view's field of view in tables 1-6.
#include "render/texture/TextureRegisters.h"

#include <gtest/gtest.h>

#include <string>

#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"

namespace {

class LodTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
    host::ClearConsoleMemory();
    Mem_StartUp();
    TextureManager_ForgetRegisters();
  }
  void TearDown() override { TextureManager_ForgetRegisters(); }

  // The K of an entry's TEX1 word (signed, bits 32-43), checking the word's other bits.
  static int K(int table, int entry) {
    const u64 tex1 = TextureManager_Tex1Entry(table, entry)[2];
    EXPECT_EQ(tex1 & 0xffffffffu, 0x160u | static_cast<u64>(table) << 2) << table << " " << entry;
    const int k = static_cast<int>((tex1 >> 32) & 0xfff);
    return k >= 0x800 ? k - 0x1000 : k;
  }
};

TEST_F(LodTablesTest, KFollowsTheFieldOfViewInTablesOneToSix) {
  // Before the tables exist an update does nothing (and does not crash).
  TextureManager_UpdateLodK(0.3f);
  ASSERT_EQ(TextureManager_Tex1Entry(1, 0), nullptr);
  ASSERT_EQ(TextureManager_BuildTex1Packets(), 1);

  struct Case {
    const char* name;
    float fov;
    int entry;
    int k;  // in tables 1-6
  };
  const Case cases[] = {
      // The start value 0.0 equals the last value: nothing changes, K = the entry.
      {"start value", 0.0f, 0, 0},
      {"start value", 0.0f, 264, 264},
      // d = 0: K = -25 down to entry 25, then -entry.
      {"default view", 0.4636476f, 0, -25},
      {"default view", 0.4636476f, 25, -25},
      {"default view", 0.4636476f, 26, -26},
      {"default view", 0.4636476f, 264, -264},
      // d = trunc(-0.4136476 x 96) = -39: K = -39 - entry, at least -300.
      {"narrow view", 0.05f, 0, -39},
      {"narrow view", 0.05f, 260, -299},
      {"narrow view", 0.05f, 261, -300},
      {"narrow view", 0.05f, 264, -300},
      // d = trunc(0.5363524 x 96) = 51: K = 51 - entry, at most -25.
      {"wide view", 1.0f, 0, -25},
      {"wide view", 1.0f, 76, -25},
      {"wide view", 1.0f, 77, -26},
      {"wide view", 1.0f, 264, -213},
      // d = trunc(-0.0000476 x 96) = 0 (truncation towards zero, not floor).
      {"a hair narrower", 0.4636471f, 30, -30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " entry " + std::to_string(c.entry));
    TextureManager_UpdateLodK(c.fov);
    for (int t = 1; t < kTex1Tables; ++t) EXPECT_EQ(K(t, c.entry), c.k) << "table " << t;
    EXPECT_EQ(K(0, c.entry), c.entry) << "table 0 keeps K = the entry";
  }
}

TEST_F(LodTablesTest, TheSameFieldOfViewAgainRewritesNothing) {
  ASSERT_EQ(TextureManager_BuildTex1Packets(), 1);
  TextureManager_UpdateLodK(0.3f);
  u64* entry = TextureManager_Tex1Entry(2, 40);
  const u64 written = entry[2];
  entry[2] = 0;
  TextureManager_UpdateLodK(0.3f);
  EXPECT_EQ(entry[2], 0u);
  TextureManager_UpdateLodK(0.31f);
  EXPECT_NE(entry[2], 0u);
  TextureManager_UpdateLodK(0.3f);
  EXPECT_EQ(entry[2], written);
  // Building the tables again starts from the start value.
  ASSERT_EQ(TextureManager_BuildTex1Packets(), 1);
  TextureManager_UpdateLodK(0.3f);
  EXPECT_EQ(entry[2], written);
}

}  // namespace
