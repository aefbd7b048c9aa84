// The championship season's functions over the season's tables and the description
// records of the championship's drivers and teams.
#include "game/app/champ_Season.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/input/inp_PadManager.h"
#include "core/maths/crt_Random.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Region.h"
#include "core/system/SeasonTables.h"
#include "frontend/runtime/fe_Screens.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_SetupState.h"
#include "game/app/Game_StartUp.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/info_TeamList.h"
#include "tests/frontend/FrontEndPages.h"
#include "tests/server/race/RaceDataDisc.h"

namespace {

// The grid RandomGrid must give for the generator's state: keys truncated, equal keys in
// g_SeasonDrivers order, the player 5000 back.
std::vector<int> ExpectedGrid(std::uint32_t seed) {
  crt::srand(seed);
  std::vector<std::pair<int, int>> keyed;  // (truncated key, name index)
  for (int index : g_SeasonDrivers) {
    const float r1 = static_cast<float>(crt::rand()) * (1.0f / 2147483648.0f);
    const float r2 = static_cast<float>(crt::rand()) * (1.0f / 2147483648.0f);
    float key = (r1 + r2) * 0.5f * 12.0f + static_cast<float>(champ_Season::Driver(index)->garageno);
    if (index == g_PlayerDriver) key += 5000.0f;
    keyed.push_back({static_cast<int>(key), index});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int> grid;
  for (const auto& k : keyed) grid.push_back(k.second);
  return grid;
}

TEST(ChampSeason, RandomGridAndGridFromQualifying) {
  const host::RunResult r = RunWithRaceData({}, [] {
    // Equal garage numbers make many equal truncated keys: they keep season order.
    for (int i = 0; i < 22; i += 2) champ_Season::Driver(i)->garageno = 3;
    for (std::uint32_t seed : {1u, 77u, 123456u}) {
      g_PlayerDriver = static_cast<int>(seed % 22);
      const std::vector<int> expected = ExpectedGrid(seed);
      crt::srand(seed);
      champ_Season::RandomGrid();
      EXPECT_EQ(std::vector<int>(g_GridOrder, g_GridOrder + 22), expected) << seed;
      EXPECT_EQ(g_GridOrder[21], g_PlayerDriver) << "the player starts last";
    }
    // From qualifying: slot i to the first driver (season order) placed i + 1; two
    // drivers placed 1: the first in season order takes pole, the other keeps its
    // place; slots nobody claims keep their entries.
    const int before2 = g_GridOrder[2];
    for (int i = 0; i < 22; ++i) champ_Season::Driver(i)->gridPlace = -1;
    champ_Season::Driver(g_SeasonDrivers[5])->gridPlace = 1;
    champ_Season::Driver(g_SeasonDrivers[3])->gridPlace = 1;
    champ_Season::Driver(g_SeasonDrivers[0])->gridPlace = 2;
    champ_Season::SetGrid(0);
    EXPECT_EQ(g_QualifyingDone, 1);
    EXPECT_EQ(g_GridOrder[0], g_SeasonDrivers[3]);
    EXPECT_EQ(g_GridOrder[1], g_SeasonDrivers[0]);
    EXPECT_EQ(g_GridOrder[2], before2);
    EXPECT_EQ(champ_Season::Driver(g_SeasonDrivers[3])->gridPlace, -1);
    EXPECT_EQ(champ_Season::Driver(g_SeasonDrivers[5])->gridPlace, 1);
    champ_Season::SetGrid(1);
    EXPECT_EQ(g_QualifyingDone, 0);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(ChampSeason, TopSixStandingsAndResets) {
  const host::RunResult r = RunWithRaceData({}, [] {
    for (int i = 0; i < 22; ++i) {
      info_Driver* d = champ_Season::Driver(i);
      d->lastRacePoints = 0;
      d->seasonPoints = 0;
    }
    // Three scorers: places 4-6 keep what they held.
    const int old[6] = {g_LastRaceTop6[0], g_LastRaceTop6[1], g_LastRaceTop6[2],
                        g_LastRaceTop6[3], g_LastRaceTop6[4], g_LastRaceTop6[5]};
    champ_Season::Driver(g_SeasonDrivers[7])->lastRacePoints = 10;
    champ_Season::Driver(g_SeasonDrivers[2])->lastRacePoints = 6;
    champ_Season::Driver(g_SeasonDrivers[9])->lastRacePoints = 4;
    champ_Season::LastRaceTopSix();
    EXPECT_EQ(g_LastRaceTop6[0], g_SeasonDrivers[7]);
    EXPECT_EQ(g_LastRaceTop6[1], g_SeasonDrivers[2]);
    EXPECT_EQ(g_LastRaceTop6[2], g_SeasonDrivers[9]);
    for (int p = 3; p < 6; ++p) EXPECT_EQ(g_LastRaceTop6[p], old[p]) << p;

    // Ties: drivers in season order, teams in their previous standings order.
    champ_Season::Driver(g_SeasonDrivers[4])->seasonPoints = 10;
    champ_Season::Driver(g_SeasonDrivers[1])->seasonPoints = 10;
    champ_Season::Driver(g_SeasonDrivers[6])->seasonPoints = 12;
    champ_Season::SortDriverStandings();
    EXPECT_EQ(g_DriverStandings[0].index, g_SeasonDrivers[6]);
    EXPECT_EQ(g_DriverStandings[1].index, g_SeasonDrivers[1]);
    EXPECT_EQ(g_DriverStandings[2].index, g_SeasonDrivers[4]);
    EXPECT_EQ(g_DriverStandings[2].points, 10);
    EXPECT_EQ(g_DriverStandings[3].index, g_SeasonDrivers[0]);
    for (int i = 0; i < 11; ++i) {
      g_TeamStandings[i] = {10 - i, 0};
      champ_Season::Team(i)->teamSeasonPoints = 0;
    }
    champ_Season::Team(3)->teamSeasonPoints = 5;
    champ_Season::Team(8)->teamSeasonPoints = 5;
    champ_Season::SortTeamStandings();
    EXPECT_EQ(g_TeamStandings[0].index, 8);
    EXPECT_EQ(g_TeamStandings[1].index, 3);
    EXPECT_EQ(g_TeamStandings[2].index, 10);

    // A single weekend keeps the season points; a championship race's reset clears them.
    champ_Season::ResetWeekend();
    EXPECT_EQ(champ_Season::Driver(g_SeasonDrivers[6])->seasonPoints, 12);
    EXPECT_EQ(champ_Season::Driver(g_SeasonDrivers[7])->lastRacePoints, 0);
    EXPECT_EQ(champ_Season::Team(3)->teamSeasonPoints, 5);
    EXPECT_EQ(champ_Season::Team(3)->teamOrder, 1);
    champ_Season::ResetAfterRace();
    EXPECT_EQ(champ_Season::Driver(g_SeasonDrivers[6])->seasonPoints, 0);
    EXPECT_EQ(champ_Season::Team(3)->teamSeasonPoints, 0);
    // The standings' points come back into the records.
    champ_Season::RestoreStandings();
    EXPECT_EQ(champ_Season::Driver(g_SeasonDrivers[6])->seasonPoints, 12);
    EXPECT_EQ(champ_Season::Team(8)->teamSeasonPoints, 5);
    EXPECT_EQ(g_QualifyingDone, 0);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// One frame of the front end's screen logic with the button mask held, as its tick runs
// it (the screen's handler, then the main menu's update); a press is one frame held and
// one released.
void Frame(u32 mask) {
  g_FePrevButtons = g_FeButtons;
  g_FeButtons = mask;
  if (g_ScreenHandler) {
    const fe_ScreenHandler handler = g_ScreenHandler;
    handler(0);
    if (g_ScreenHandler != handler) g_FePrevButtons = g_FeButtons;
  }
  fe_UpdateMainMenu();
}
void Press(u32 mask) {
  Frame(mask);
  Frame(0);
}

// A championship season chosen as the player does: MAIN's ring to RACE, along its row to
// the season, accept.
void ChooseSeasonOnTheRaceScreen() {
  ASSERT_EQ(fe_GoToScreen(FE_SCREEN_MAIN), 1);
  g_RingCursor = 3;  // RACE
  Press(FE_BUTTON_CROSS);
  ASSERT_EQ(fe_CurrentScreenId(), FE_SCREEN_RACE);
  // While RACE shows, g_GameMode is its cursor; the season is position 2.
  for (int i = 0; i < 5 && g_GameMode != 2; ++i) Press(FE_BUTTON_RIGHT);
  Press(FE_BUTTON_CROSS);
  ASSERT_EQ(fe_CurrentScreenId(), FE_SCREEN_TEAMSELECT);
  ASSERT_EQ(g_GameMode, 4);
}

// A season's race as the game scores it: the server adds each scorer's points to his and
// his team's records, then the mode runner sorts the standings from the records.
void ScoreRace(const std::vector<std::pair<int, int>>& scorers) {
  for (const auto& [row, points] : scorers) {
    info_Driver* driver = champ_Season::Driver(g_SeasonDrivers[row]);
    ASSERT_NE(driver, nullptr);
    driver->seasonPoints += points;
    if (info_Team* team = info_TeamList::Get()->TeamOfDriver(driver)) team->teamSeasonPoints += points;
  }
  champ_Season::SortTeamStandings();
  champ_Season::SortDriverStandings();
}

// Two championships in one run, each chosen on the RACE screen with the game's hooks in
// place: the second one's records and standings start from nothing, so its first race
// alone makes its standings, and it has not been qualified for.
TEST(ChampSeason, ASecondSeasonInOneRunStartsFromNoPoints) {
  // The front end's data beside the championship's descriptions.
  iso::Tree disc;
  strings::AddLanguageFiles(disc);
  fedata::AddFrontEndData(disc, std::vector<fedata::Outline>(17, fedata::Outline{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}));
  wad::PackWriter pack;
  descriptions::AddDescriptions(pack, [](int) { return descriptions::TrackFigures{}; });
  descriptions::AddSetups(pack);
  mkdisc::AddPackArchive(disc, pack);
  RunFrontEnd(disc, [] {
    Game_StartUp();  // the game's own hooks, the front end's among them
    fe_RegisterGadgets();
    g_Region = 0;
    fe_ResetTextureMemory();
    loc_StringTable::Get()->LoadFile("Resource\\Languages.txt");
    ASSERT_EQ(FEGFont::Init(), 1);
    ASSERT_EQ(fe_LoadTexturePack(), 1);
    const char* failed = nullptr;
    ASSERT_EQ(fe_BuildPages(&failed), 1) << failed;
    inp_PadManager* pads = inp_PadManager::Get();
    bool ready = false;
    for (int i = 0; i < 2000 && !ready; ++i) ready = pads->Update(0) == 1;
    ASSERT_TRUE(ready);
    // The championship's records come from the pack, mounted once the front end's fonts
    // and pictures are in.
    con_Console::Get()->Init();
    fs_FileSystem::Get().AddArchive(mkdisc::kPackArchiveName);

    ChooseSeasonOnTheRaceScreen();
    ScoreRace({{3, 10}, {0, 6}, {5, 4}});
    ScoreRace({{3, 10}, {7, 6}, {0, 4}});
    g_QualifyingDone = 1;
    ASSERT_EQ(g_DriverStandings[0].index, g_SeasonDrivers[3]);
    ASSERT_EQ(g_DriverStandings[0].points, 20);

    ChooseSeasonOnTheRaceScreen();
    EXPECT_EQ(g_QualifyingDone, 0) << "the new season has not started";
    for (int i = 0; i < 22; ++i) EXPECT_EQ(champ_Season::Driver(g_SeasonDrivers[i])->seasonPoints, 0) << "driver " << i;
    for (int i = 0; i < 11; ++i) EXPECT_EQ(champ_Season::Team(i)->teamSeasonPoints, 0) << "team " << i;
    ScoreRace({{8, 10}});
    EXPECT_EQ(g_DriverStandings[0].index, g_SeasonDrivers[8]);
    EXPECT_EQ(g_DriverStandings[0].points, 10);
    for (int i = 1; i < 22; ++i) EXPECT_EQ(g_DriverStandings[i].points, 0) << "row " << i;
    EXPECT_EQ(g_TeamStandings[0].points, 10);
    for (int i = 1; i < 11; ++i) EXPECT_EQ(g_TeamStandings[i].points, 0) << "row " << i;
    fe_ReleasePages();
    fe_FreeFonts();
    fe_UnloadTexturePack();
  }, "0 pad 0 attach 7\n");
}

}  // namespace
