/*
 * Defines the season tables and resets them at each machine start-up from g_DefaultGridOrder, so a
 * fresh machine begins with the default grid and no points.
 */
#include "core/system/SeasonTables.h"

#include <cstring>

#include "core/system/FrontEndSettings.h"

int g_GridOrder[22] = {};
int g_LastRaceTop6[6] = {};
SeasonStanding g_DriverStandings[22] = {};
SeasonStanding g_TeamStandings[11] = {};
int g_QualifyingDone = 0;

void SeasonTables_StartUp() {
  std::memcpy(g_GridOrder, g_DefaultGridOrder, sizeof g_GridOrder);
  for (int i = 0; i < 6; ++i) g_LastRaceTop6[i] = g_DefaultGridOrder[i];
  // Drivers start in grid order and teams in name-index order 0 to 10, each with 0 points.
  for (int i = 0; i < 22; ++i) g_DriverStandings[i] = {g_DefaultGridOrder[i], 0};
  for (int i = 0; i < 11; ++i) g_TeamStandings[i] = {i, 0};
  g_QualifyingDone = 0;
}
