/*
 * Keeps the championship's grid and standings by moving values between the season tables
 * (g_GridOrder, g_DriverStandings, g_TeamStandings, g_LastRaceTop6) and the driver and team
 * records. Every lookup goes through Driver or Team, which return null for an index out of range
 * or a name not in the lists, and each caller then skips that entry or counts it as 0 points.
 * Orderings come from std::multimap, so equal keys keep the order in which they were inserted. The
 * grid round-trips through the records' gridPlace: RestoreRecords writes it and SetGrid consumes
 * it.
 */
#include "game/app/champ_Season.h"

#include <functional>
#include <map>

#include "core/maths/crt_Random.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/SeasonTables.h"
#include "game/app/game_Application.h"
#include "server/race/info_Driver.h"
#include "server/race/info_DriverList.h"
#include "server/race/info_Team.h"
#include "server/race/info_TeamList.h"

namespace champ_Season {

namespace {

constexpr int kDrivers = 22;
constexpr int kTeams = 11;
constexpr int kPlacePoints[6] = {10, 6, 4, 3, 2, 1};

}  // namespace

info_Driver* Driver(int nameIndex) {
  if (nameIndex < 0 || nameIndex >= kDrivers) return nullptr;
  return info_DriverList::Get()->Find(g_DriverNames[nameIndex]);
}

info_Team* Team(int nameIndex) {
  if (nameIndex < 0 || nameIndex >= kTeams) return nullptr;
  return info_TeamList::Get()->Find(g_TeamNames[nameIndex]);
}

void RandomGrid() {
  // The multimap keeps equal keys in insertion order.
  std::multimap<int, int> grid;
  for (int i = 0; i < kDrivers; ++i) {
    const int index = g_SeasonDrivers[i];
    // For example, r1 = 0.5 and r2 = 0.25 give a mean of 0.375, so the spread below is 4.5. With
    // garage number 3 the key is 7.5, which truncates to 7.
    const float r1 = static_cast<float>(crt::rand()) * (1.0f / 2147483648.0f);
    const float r2 = static_cast<float>(crt::rand()) * (1.0f / 2147483648.0f);
    const info_Driver* driver = Driver(index);
    float key = (r1 + r2) * 0.5f * 12.0f + static_cast<float>(driver != nullptr ? driver->garageno : 0);
    // The player's key is pushed 5000 higher, which sorts the player behind drivers with ordinary
    // keys.
    if (index == g_PlayerDriver) key += 5000.0f;
    // Truncation merges close keys: 7.5 and 7.9 both become 7 and then keep their g_SeasonDrivers
    // order.
    grid.insert({static_cast<int>(key), index});
  }
  int slot = 0;
  for (const auto& [key, index] : grid) g_GridOrder[slot++] = index;
}

void SetGrid(int random) {
  if (random == 1) {
    RandomGrid();
    if (g_GameApp != nullptr) g_GameApp->SetGridFromQualifying(0);
    g_QualifyingDone = 0;
    return;
  }
  g_QualifyingDone = 1;
  if (g_GameApp != nullptr) g_GameApp->SetGridFromQualifying(1);
  for (int slot = 0; slot < kDrivers; ++slot) {
    for (int i = 0; i < kDrivers; ++i) {
      info_Driver* driver = Driver(g_SeasonDrivers[i]);
      if (driver == nullptr || driver->gridPlace != slot + 1) continue;
      g_GridOrder[slot] = g_SeasonDrivers[i];
      // Clearing the place here means that after a qualifying grid, each matched driver's
      // gridPlace is -1 until RestoreRecords writes it again.
      driver->gridPlace = -1;
      break;
    }
  }
}

void LastRaceTopSix() {
  for (int place = 0; place < 6; ++place) {
    for (int i = 0; i < kDrivers; ++i) {
      const info_Driver* driver = Driver(g_SeasonDrivers[i]);
      // There is no break, so the last driver with a place's points overwrites earlier ones.
      if (driver != nullptr && driver->lastRacePoints == kPlacePoints[place]) g_LastRaceTop6[place] = g_SeasonDrivers[i];
    }
  }
}

void SortDriverStandings() {
  // std::greater sorts highest first, and equal points stay in insertion order.
  std::multimap<int, int, std::greater<int>> standings;
  for (int i = 0; i < kDrivers; ++i) {
    const info_Driver* driver = Driver(g_SeasonDrivers[i]);
    standings.insert({driver != nullptr ? driver->seasonPoints : 0, g_SeasonDrivers[i]});
  }
  int row = 0;
  for (const auto& [points, index] : standings) g_DriverStandings[row++] = {index, points};
}

void SortTeamStandings() {
  std::multimap<int, int, std::greater<int>> standings;
  for (int i = 0; i < kTeams; ++i) {
    const info_Team* team = Team(g_TeamStandings[i].index);
    standings.insert({team != nullptr ? team->teamSeasonPoints : 0, g_TeamStandings[i].index});
  }
  int row = 0;
  // Rewriting g_TeamStandings in place is fine because the multimap already holds copies of every
  // row.
  for (const auto& [points, index] : standings) g_TeamStandings[row++] = {index, points};
}

namespace {

void ResetRecords(bool seasonToo) {
  for (int i = 0; i < kDrivers; ++i) {
    info_Driver* driver = Driver(g_SeasonDrivers[i]);
    if (driver == nullptr) continue;
    driver->gridPlace = -1;
    if (seasonToo) driver->seasonPoints = 0;
    driver->lastRacePoints = 0;
    driver->pitBoxHeld = 0;
    driver->pitBoxHeldAlt = 0;
    driver->pitLaps.clear();
  }
  for (int i = 0; i < kTeams; ++i) {
    info_Team* team = Team(g_TeamStandings[i].index);
    if (team == nullptr) continue;
    if (seasonToo) {
      team->teamSeasonPoints = 0;
      team->teamWeekendPoints = 0;
    }
    team->teamLastDriverPoints = 0;
    team->teamOrder = 1;
    team->teamOrderAlt = 1;
  }
}

void RestoreRecords() {
  for (const SeasonStanding& row : g_DriverStandings) {
    if (info_Driver* driver = Driver(row.index)) driver->seasonPoints = row.points;
  }
  for (const SeasonStanding& row : g_TeamStandings) {
    if (info_Team* team = Team(row.index)) team->teamSeasonPoints = row.points;
  }
  for (int slot = 0; slot < kDrivers; ++slot) {
    // Grid places are 1-based, matching the slot + 1 that SetGrid searches for.
    if (info_Driver* driver = Driver(g_GridOrder[slot])) driver->gridPlace = slot + 1;
  }
}

}  // namespace

void ResetAfterRace() { ResetRecords(true); }

void ResetWeekend() { ResetRecords(false); }

void RestoreDriverStandings() {
  RestoreRecords();
  // With qualifying done, SetGrid(0) reads back the places just written from g_GridOrder. The
  // driver in slot 3 has place 4 and lands in slot 3 again, so the grid is rebuilt unchanged.
  SetGrid(g_QualifyingDone == 0 ? 1 : 0);
}

void RestoreStandings() {
  RestoreRecords();
  // The grid places stay as written and no grid is built here.
  g_QualifyingDone = 0;
}

}  // namespace champ_Season
