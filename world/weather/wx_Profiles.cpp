#include "world/weather/wx_Profiles.h"

#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/SessionSettings.h"
#include "world/weather/wx_Random.h"

namespace {

wx_Profiles* s_pProfiles = nullptr;

// The climate class of each track in calendar order (0 melbourn ... 16 suzuka); the
// eighteenth entry belongs to no track.
constexpr s32 kClimate[18] = {0, 1, 0, 1, 0, 2, 1, 1, 2, 0, 3, 2, 0, 1, 1, 0, 1, 0};

// One draw of the weather's source scaled into [0, 1).
float Draw() { return static_cast<float>(wx_Random()) * (1.0f / 2147483648.0f); }

// One of n candidates picked by a draw. mend: a draw within 64 of 2^31 scales to 1.0
// in single precision, and n x 1.0 picked the candidate one past the end; it now picks
// the last.
int Pick(int n) {
  const int k = static_cast<int>(static_cast<float>(n) * Draw());
  return k < n ? k : n - 1;
}

s32 RainFlag(int climate, float level) { return (climate >= 3 && level > 0.725f) || climate >= 4 ? 1 : 0; }

void GenerateChanging(wx_Profiles* profiles) {
  const int track = g_TrackIndex >= 0 && g_TrackIndex < 18 ? g_TrackIndex : 17;
  const int climate = kClimate[track];
  const float base = kWeatherLevels[climate];
  for (auto& steps : profiles->steps) {
    float levels[30];
    for (float& level : levels) {
      level = base + (0.5f - Draw()) * 0.25f;
      if (level < 0.0f || level > 1.0f) level = Draw();
    }
    // Six disturbances, each making one candidate a near-dry level.
    for (int d = 0; d < 6; ++d) {
      const int k = Pick(30);
      float& level = levels[k];
      level = (0.5f - Draw()) * 0.25f;
      float r = Draw();
      if (climate >= 2) r -= 0.2f;
      if (climate <= 1) r += 0.2f;
      if (r < 0.25f) {
        level += 0.2f;
      } else {
        level -= 0.1f;
      }
      if (level < 0.0f) {
        level = 0.25f * Draw();
      } else if (level > 1.0f) {
        level = 0.5f + 0.25f * Draw();
      }
    }
    // Change points: 0, then n fractions made cumulative up to 1.
    const int n = static_cast<int>(100.0f * Draw()) % 25;
    float points[25];
    points[0] = 0.0f;
    float total = 0.0f;
    for (int i = 1; i <= n; ++i) {
      points[i] = Draw();
      total += points[i];
    }
    for (int i = 1; i <= n; ++i) points[i] = points[i] / total + points[i - 1];

    steps.push_back({0.0f, levels[0], kCloudCoverNormal, RainFlag(climate, levels[0])});
    for (int i = 0; i <= n; ++i) {
      if (Draw() >= 0.5f) continue;
      const float level = levels[Pick(30)];
      steps.push_back({points[i], level, level > 0.725f ? kCloudCoverHeavy : kCloudCoverNormal, RainFlag(climate, level)});
    }
  }
}

}  // namespace

wx_Profiles* wx_GetProfiles() {
  if (!s_pProfiles) {
    s_pProfiles = new wx_Profiles;
    for (auto& steps : s_pProfiles->steps) steps.reserve(wx_Profiles::kReservedSteps);
  }
  return s_pProfiles;
}

void wx_ProfilesForgetMachine() { s_pProfiles = nullptr; }

int wx_ForecastClass(float m) { return m >= 0.875f ? 4 : m >= 0.75f ? 3 : m >= 0.6f ? 2 : m >= 0.35f ? 1 : 0; }

void wx_GenerateProfiles(wx_Profiles* profiles) {
  for (auto& steps : profiles->steps) steps.clear();
  int setting = g_Options.weather;
  if (g_GameMode == 1 || g_GameMode == 5) {
    setting = 1;
  } else if (g_DemoRace) {
    setting = Pick(5);  // 0-4: the attract race never has setting 5
  }
  if (setting >= 1 && setting <= 5) {
    static constexpr wx_Step kFixed[5] = {{0.0f, 0.25f, 0.9f, 0},
                                          {0.0f, 0.35f, 0.9f, 0},
                                          {0.0f, 0.6f, 0.9f, 0},
                                          {0.0f, 0.75f, 0.93f, 1},
                                          {0.0f, 0.875f, 0.93f, 1}};
    for (auto& steps : profiles->steps) steps.push_back(kFixed[setting - 1]);
  } else {
    // Any other setting (the options screen offers 0-5) draws changing weather.
    GenerateChanging(profiles);
  }
  for (int i = 0; i < wx_Profiles::kProfileCount; ++i) {
    float sum = 0.0f;
    for (const wx_Step& s : profiles->steps[i]) sum += s.rainLevel;
    const auto count = profiles->steps[i].size();
    profiles->forecast[i] = wx_ForecastClass(sum / static_cast<float>(count));
  }
}

int wx_CurrentProfileIndex() {
  if (g_GameMode == 0 || g_GameMode == 1 || g_GameMode == 2 || g_GameMode == 5) return wx_Profiles::kRaceProfile;
  return g_WeekendSession >= 0 && g_WeekendSession < wx_Profiles::kProfileCount ? g_WeekendSession
                                                                               : wx_Profiles::kRaceProfile;
}

int wx_IsWetAtStart(const wx_Profiles* profiles) {
  const auto& steps = profiles->steps[wx_CurrentProfileIndex()];
  return steps.empty() ? 0 : steps[0].rainFlag;
}
