// The pause menu's rows by game type, session kind, region, skill, replay and the hidden
// menu; the confirmation's and the notice's answers.
#include <gtest/gtest.h>

#include <vector>

#include "core/system/Options.h"
#include "core/system/Region.h"
#include "hud/menus/menu_RaceMenu.h"

namespace {

// BuildRows fills up to kMaxRows text ids and codes and returns how many rows it wrote; only the
// text ids are compared, the codes are dropped.
std::vector<int> Rows(const menu_RaceState& race, int options, int replay) {
  int texts[menu_RaceMenu::kMaxRows], codes[menu_RaceMenu::kMaxRows];
  const int n = menu_RaceMenu::BuildRows(race, options, replay, texts, codes);
  return std::vector<int>(texts, texts + n);
}

}  // namespace

// Each case sets the region, skill level and hidden-menu flag before building the rows, because
// BuildRows reads these globals as well as the race state and the two flags.
TEST(RaceMenu, RowsFollowTheRaceTheRegionAndTheReplay) {
  struct Case {
    const char* what;
    menu_RaceState race;  // game type, kind, players, replay playing, recorded ticks
    int options, replay, region, skill, hidden;
    std::vector<int> rows;
  };
  // The expected vectors list text ids top to bottom; for example a test session offers row 95
  // only at 121 recorded ticks, not at 120, and a weekend race puts 107 after quit only while the
  // hidden menu is on.
  const Case cases[] = {
      {"single race: no replay or options row whatever the flags", {0, 7, 1, 0, 500}, 1, 1, 0, 0, 0,
       {91, 92, 151, 108, 101}},
      {"time attack, one player", {1, 9, 1, 0, 0}, 1, 1, 0, 0, 0, {91, 92, 101}},
      {"time attack, two players", {1, 10, 2, 0, 0}, 1, 1, 0, 0, 0, {91, 99, 101}},
      {"test session, 120 ticks: no replay", {2, 8, 1, 0, 120}, 1, 1, 0, 0, 0, {91, 92, 104, 100, 101}},
      {"test session, 121 ticks: replay offered", {2, 8, 1, 0, 121}, 0, 1, 0, 0, 0, {91, 92, 95, 104, 101}},
      {"weekend practice: no quit", {3, 2, 1, 0, 0}, 1, 1, 0, 0, 0, {91, 92, 104, 100}},
      {"weekend qualifying", {4, 5, 1, 0, 0}, 0, 0, 0, 0, 0, {91, 92, 104, 151}},
      {"weekend race: quit last before the hidden row", {3, 7, 1, 0, 0}, 1, 0, 0, 0, 1, {91, 92, 151, 100, 101, 107}},
      {"weekend in region 2 at skill 2: no restart", {3, 7, 1, 0, 0}, 0, 0, 2, 2, 0, {91, 151, 101}},
      {"quick race, region 0, one player", {5, 7, 1, 0, 0}, 1, 0, 0, 0, 0, {91, 92, 100, 151, 101}},
      {"quick race, region 0, two players", {5, 7, 2, 0, 0}, 0, 0, 0, 0, 0, {91, 92, 101}},
      {"quick race, region 1", {5, 7, 2, 0, 0}, 0, 0, 1, 0, 0, {91, 92, 151, 101}},
      {"quick race, region 2 at skill 2 keeps restart", {5, 7, 1, 0, 0}, 0, 0, 2, 2, 0, {91, 92, 101}},
      {"a replay playing, region 0", {0, 7, 1, 1, 0}, 1, 1, 0, 0, 0, {91, 101}},
      {"a replay playing, region 1", {0, 7, 1, 1, 0}, 1, 1, 1, 0, 1, {91, 107}},
      {"a replay playing in a quick race shows 96", {5, 7, 1, 1, 0}, 1, 1, 0, 0, 0, {91, 96, 101}},
  };
  // The globals carry over between cases, so every case sets all three instead of relying on the
  // previous one.
  for (const Case& c : cases) {
    g_Region = c.region;
    g_Options.skillLevel = c.skill;
    g_HiddenMenuEnabled = c.hidden;
    EXPECT_EQ(Rows(c.race, c.options, c.replay), c.rows) << c.what;
  }
  // Leaves the globals at region 1, skill 0 and the hidden menu off for any test that runs after
  // this one.
  g_Region = 1;
  g_Options.skillLevel = 0;
  g_HiddenMenuEnabled = 0;
}
