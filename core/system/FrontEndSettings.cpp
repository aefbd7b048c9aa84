#include "core/system/FrontEndSettings.h"

#include <cstring>

int g_GameMode = 0;
int g_HumanDrivers[16] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
char g_PlayerNames[16][25] = {};
std::uint8_t g_SaveCardPort = 255;
int g_TimeAttackCodeMode = 0;
int g_TimeAttackSetting = 3;

void FrontEndSettings_StartUp() {
  g_GameMode = 0;
  for (int& d : g_HumanDrivers) d = 8;
  std::memset(g_PlayerNames, 0, sizeof g_PlayerNames);
  g_SaveCardPort = 255;
  g_TimeAttackCodeMode = 0;
  g_TimeAttackSetting = 3;
}
