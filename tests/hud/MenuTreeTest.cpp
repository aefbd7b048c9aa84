// The menu-tree runner: rows leave, descend or act; an action's menu is run again; the
// one-player time attack runs no tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/menus/menu_RunTree.h"
#include "tests/hud/HudTestMachine.h"

namespace {

std::vector<int>* g_Picks = nullptr;    // the chooser's answers, front first
std::vector<std::string>* g_Seen = nullptr;  // "title:text,text,..." per menu run
int g_Actions = 0;

// Stands in for a real menu. It logs the title and item texts, then returns the next scripted
// pick, or 0 once the script runs out.
int Choose(int title, const int* texts, int count) {
  std::string seen = std::to_string(title) + ":";
  for (int i = 0; i < count; ++i) seen += (i ? "," : "") + std::to_string(texts[i]);
  g_Seen->push_back(seen);
  if (g_Picks->empty()) return 0;
  const int pick = g_Picks->front();
  g_Picks->erase(g_Picks->begin());
  return pick;
}

void Act(game_Application*) { ++g_Actions; }

}  // namespace

TEST(MenuTree, RowsLeaveDescendOrActAndTheTimeAttackRunsNone) {
  RunHudMachine([] {
    const menu_ActionRow subRows[] = {{91, menu_ActionRow::kLeave, nullptr, nullptr},
                                      {300, menu_ActionRow::kAction, nullptr, &Act}};
    const menu_Descriptor sub = {301, 2, subRows};
    const menu_ActionRow rows[] = {{91, menu_ActionRow::kLeave, nullptr, nullptr},
                                   {200, menu_ActionRow::kSubMenu, &sub, nullptr},
                                   {201, menu_ActionRow::kAction, nullptr, &Act},
                                   {202, 7, nullptr, nullptr}};
    const menu_Descriptor root = {396, 4, rows};
    // Root picks 2 (action), 3 (the kind-7 row) and 2 again each rerun the root. Pick 1 enters the
    // sub-menu, where 1 acts and reruns it and 0 leaves. The tree then ends without a fifth root
    // menu, after three actions.
    std::vector<int> picks = {2, 3, 2, 1, 1, 0};
    std::vector<std::string> seen;
    g_Picks = &picks;
    g_Seen = &seen;
    g_Actions = 0;
    menu_SetTreeChooser(&Choose);
    menu_RunTree(&root, nullptr, 7);
    EXPECT_EQ(g_Actions, 3);
    const std::string top = "396:91,200,201,202";
    EXPECT_EQ(seen, (std::vector<std::string>{top, top, top, top, "301:91,300", "301:91,300"}));
    // Kind 9 returns before any menu.
    seen.clear();
    picks = {2};
    menu_RunTree(&root, nullptr, 9);
    EXPECT_TRUE(seen.empty());
    // Clears the chooser and the globals so later tests cannot reach this test's local vectors.
    menu_SetTreeChooser(nullptr);
    g_Picks = nullptr;
    g_Seen = nullptr;
  });
}
