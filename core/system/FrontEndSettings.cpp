/*
 * Defines the front-end settings with their starting values. FrontEndSettings_StartUp writes the
 * same values back, so a new machine begins as the program did.
 */
#include "core/system/FrontEndSettings.h"

#include <cstring>

#include "core/files/RaceNames.h"

int g_GameMode = 0;
// Every local player starts as driver-name index 8, the same index that g_PlayerDriver starts
// with.
int g_HumanDrivers[16] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
char g_PlayerNames[16][25] = {};
std::uint8_t g_SaveCardPort = 255;
int g_TimeAttackCodeMode = 0;
int g_TimeAttackSetting = 3;
int g_TrackIndex = 0;
int g_WeekendSession = -1;
int g_NumPlayers = 1;
int g_NumCars = 22;
int g_PlayerDriver = 8;
int g_ModeTrack[kFeGameModes] = {};
int g_WeekendWord = -1;
int g_SeasonSeed = 0;
// Both driver orders start as copies of g_DefaultGridOrder, and StartUp copies that array back
// instead of repeating the list.
int g_SeasonDrivers[22] = {8, 15, 9, 14, 6, 2, 7, 13, 3, 12, 21, 10, 20, 18, 19, 0, 11, 16, 1, 4, 5, 17};
int g_QuickRaceField[22] = {8, 15, 9, 14, 6, 2, 7, 13, 3, 12, 21, 10, 20, 18, 19, 0, 11, 16, 1, 4, 5, 17};
int g_GarageBeforeRace = 0;
const int g_DefaultGridOrder[22] = {8, 15, 9, 14, 6, 2, 7, 13, 3, 12, 21, 10, 20, 18, 19, 0, 11, 16, 1, 4, 5, 17};
// Taken from the name tables in RaceNames.h, so index d here is entry d of names::kDrivers.
const char* const g_DriverNames[22] = {
    names::kDrivers[0].name,  names::kDrivers[1].name,  names::kDrivers[2].name,  names::kDrivers[3].name,
    names::kDrivers[4].name,  names::kDrivers[5].name,  names::kDrivers[6].name,  names::kDrivers[7].name,
    names::kDrivers[8].name,  names::kDrivers[9].name,  names::kDrivers[10].name, names::kDrivers[11].name,
    names::kDrivers[12].name, names::kDrivers[13].name, names::kDrivers[14].name, names::kDrivers[15].name,
    names::kDrivers[16].name, names::kDrivers[17].name, names::kDrivers[18].name, names::kDrivers[19].name,
    names::kDrivers[20].name, names::kDrivers[21].name};
const char* const g_TeamNames[11] = {names::kTeams[0], names::kTeams[1], names::kTeams[2], names::kTeams[3],
                                     names::kTeams[4], names::kTeams[5], names::kTeams[6], names::kTeams[7],
                                     names::kTeams[8], names::kTeams[9], names::kTeams[10]};
// Calendar order: Australia, Malaysia, Brazil, San Marino, Spain, Austria, Monaco, Canada,
// Europe, France, Britain, Germany, Hungary, Belgium, Italy, USA, Japan.
const char* const g_TrackNames[kFrontEndTracks] = {
    "melbourn", "malaysia", "brazil", "sanmarin", "spain",    "austria",  "montecar", "canada", "nurburgr",
    "france",   "silverst", "hockenhe", "hungaror", "spa",    "monza",    "indy",     "suzuka"};

void FrontEndSettings_StartUp() {
  g_GameMode = 0;
  for (int& d : g_HumanDrivers) d = 8;
  // Clears all 16 names of 25 bytes, so every name reads as empty.
  std::memset(g_PlayerNames, 0, sizeof g_PlayerNames);
  g_SaveCardPort = 255;
  g_TimeAttackCodeMode = 0;
  g_TimeAttackSetting = 3;
  g_TrackIndex = 0;
  g_WeekendSession = -1;
  g_NumPlayers = 1;
  g_NumCars = 22;
  g_PlayerDriver = 8;
  // The length copied is the size of the destination, 22 ints, which matches g_DefaultGridOrder.
  std::memcpy(g_SeasonDrivers, g_DefaultGridOrder, sizeof g_SeasonDrivers);
  std::memcpy(g_QuickRaceField, g_DefaultGridOrder, sizeof g_QuickRaceField);
  g_GarageBeforeRace = 0;
  // Every game mode's track cursor returns to 0.
  for (int& t : g_ModeTrack) t = 0;
  g_WeekendWord = -1;
  g_SeasonSeed = 0;
}
