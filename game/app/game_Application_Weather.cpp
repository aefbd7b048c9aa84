// The weather command: a race's weather run on its own race clock and shown.
#include <cstdio>
#include <cstdlib>

#include "core/maths/Vector.h"
#include "core/system/Options.h"
#include "game/app/game_Application.h"
#include "world/sky/sky_Clouds.h"
#include "world/sky/sky_Dome.h"
#include "world/sky/sky_RainTint.h"
#include "world/sky/sky_Sun.h"
#include "world/weather/wx_Profiles.h"
#include "world/weather/wx_Weather.h"

namespace {

float s_CommandClock = 0.0f;

}  // namespace

int game_Application::CmdWeather(int argc, char** argv) {
  char* end = nullptr;
  const long setting = argc >= 2 ? std::strtol(argv[1], &end, 10) : -1;
  const bool settingOk = argc >= 2 && end != argv[1] && *end == '\0' && setting >= 0 && setting <= 5;
  long seconds = 0;
  bool secondsOk = true;
  if (argc == 3) {
    seconds = std::strtol(argv[2], &end, 10);
    secondsOk = end != argv[2] && *end == '\0' && seconds >= 0 && seconds <= 3600;
  }
  if (!settingOk || !secondsOk || argc > 3) {
    std::printf("usage: weather SETTING [SECONDS] (setting 0 changing, 1-5 fixed; 0 to 3600 seconds)\n");
    return 0;
  }
  g_Options.weather = static_cast<int>(setting);
  wx_Profiles* profiles = wx_GetProfiles();
  wx_GenerateProfiles(profiles);
  // The weather runs on a clock of the command's own, from 0, a frame at a time.
  s_CommandClock = 0.0f;
  wx_Weather::SetRaceClock([] { return s_CommandClock; });
  wx_Weather* weather = wx_Weather::Get();
  weather->Reset();
  weather->Start(nullptr, nullptr, Vec4{-1000.0f, 0.0f, -1000.0f, 1.0f}, Vec4{1000.0f, 80.0f, 1000.0f, 1.0f});
  for (long frame = 0; frame < seconds * 60; ++frame) {
    s_CommandClock = static_cast<float>(frame + 1) / 60.0f;
    weather->Update();
  }
  const int p = weather->GetProfileIndex();
  const sky_RainTint* tint = weather->GetTint();
  std::printf("Weather setting %ld after %ld s: profile %d (%d steps, forecast \"%s\"), rain step %d%s%s\n", setting,
              seconds, p, static_cast<int>(profiles->steps[p].size()), kForecastNames[profiles->forecast[p]],
              weather->GetRainStep(), weather->IsRaining() ? ", raining" : "",
              weather->IsRainFalling() ? ", rain falling" : "");
  std::printf("  wetness %.3f%s; tint %s alpha %d band %.2f; sun %s; clouds darkness %.3f\n",
              static_cast<double>(weather->GetWetness()), weather->IsWet() ? " (wet)" : "",
              tint->IsAdditive() ? "additive" : "blended", tint->GetAlpha(), static_cast<double>(tint->GetBandHeight()),
              weather->GetSun()->IsShown() ? "shown" : "hidden", static_cast<double>(weather->GetClouds()->GetDarkness()));
  wx_Weather::Destroy();
  wx_Weather::SetRaceClock([] { return g_GameApp != nullptr ? g_GameApp->RaceTime() : 0.0f; });
  return 0;
}
