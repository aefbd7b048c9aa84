#include "core/system/SessionSettings.h"

int g_WeekendSession = -1;
int g_QuickRaceLaps = 5;
int g_DemoRace = 0;
int g_TrackIndex = 0;
float g_TrackFarZ = 2000.0f;

void SessionSettings_StartUp() {
  g_WeekendSession = -1;
  g_QuickRaceLaps = 5;
  g_DemoRace = 0;
  g_TrackIndex = 0;
  g_TrackFarZ = 2000.0f;
}
