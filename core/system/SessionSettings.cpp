/*
 * Defines the session settings and restores their first values at each machine start-up.
 */
#include "core/system/SessionSettings.h"

int g_QuickRaceLaps = 5;
int g_DemoRace = 0;
float g_TrackFarZ = 2000.0f;
float g_HelmetDrawThreshold = 50.0f;

void SessionSettings_StartUp() {
  g_QuickRaceLaps = 5;
  g_DemoRace = 0;
  g_TrackFarZ = 2000.0f;
  g_HelmetDrawThreshold = 50.0f;
}
