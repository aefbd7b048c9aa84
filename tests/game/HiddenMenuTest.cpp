// The hidden menu's table and the piece its break actions choose; without a race every
// action does nothing.
#include "game/app/HiddenMenu.h"

#include <gtest/gtest.h>

#include "frontend/card/mc_Manager.h"

TEST(HiddenMenu, TheTableAndThePieceABreakChooses) {
  EXPECT_EQ(g_HiddenMenu.title, 396);
  ASSERT_EQ(g_HiddenMenu.rowCount, 8);
  const int texts[8] = {91, 217, 219, 389, 390, 451, 452, 940};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(g_HiddenMenu.rows[i].text, texts[i]);
    EXPECT_EQ(g_HiddenMenu.rows[i].kind, i == 0 ? menu_ActionRow::kLeave : menu_ActionRow::kAction);
  }
  struct Case {
    int flags, piece;
  };
  const Case cases[] = {{0, -1},   {0x80, -1}, {0x11, 4}, {0x01, 0}, {0x7F, 4}, {0x60, 6},
                        {0x20, 5}, {0x0C, 2},  {0x08, 3}, {0x02, 1}, {0x41, 6}};
  for (const Case& c : cases) EXPECT_EQ(HiddenMenu_PieceToBreak(c.flags), c.piece) << c.flags;
  // No application, no race: nothing happens; the card thread's switch flips.
  for (int i = 1; i < 7; ++i) g_HiddenMenu.rows[i].action(nullptr);
  EXPECT_EQ(mc_Manager::IsPaused(), 0);
  HiddenMenu_ToggleMemoryCardThread(nullptr);
  EXPECT_EQ(mc_Manager::IsPaused(), 1);
  HiddenMenu_ToggleMemoryCardThread(nullptr);
  EXPECT_EQ(mc_Manager::IsPaused(), 0);
}
