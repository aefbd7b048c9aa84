#include "core/system/FrontEndSettings.h"

#include <cstring>

int g_GameMode = 0;
int g_HumanDrivers[16] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
char g_PlayerNames[16][25] = {};
std::uint8_t g_SaveCardPort = 255;
int g_TimeAttackCodeMode = 0;
int g_TimeAttackSetting = 3;
int g_TrackIndex = 0;
int g_WeekendSession = -1;
int g_NumPlayers = 1;
int g_NumCars = 22;
// Calendar order: Australia, Malaysia, Brazil, San Marino, Spain, Austria, Monaco, Canada,
// Europe, France, Britain, Germany, Hungary, Belgium, Italy, USA, Japan.
const char* const g_TrackNames[kFrontEndTracks] = {
    "melbourn", "malaysia", "brazil", "sanmarin", "spain",    "austria",  "montecar", "canada", "nurburgr",
    "france",   "silverst", "hockenhe", "hungaror", "spa",    "monza",    "indy",     "suzuka"};

void FrontEndSettings_StartUp() {
  g_GameMode = 0;
  for (int& d : g_HumanDrivers) d = 8;
  std::memset(g_PlayerNames, 0, sizeof g_PlayerNames);
  g_SaveCardPort = 255;
  g_TimeAttackCodeMode = 0;
  g_TimeAttackSetting = 3;
  g_TrackIndex = 0;
  g_WeekendSession = -1;
  g_NumPlayers = 1;
  g_NumCars = 22;
}
