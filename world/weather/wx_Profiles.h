// The weather of a race decided in advance: seven timelines, the profiles, one per
// weekend session (0-3 free practice, 4 qualifying, 5 warm-up, 6 race). A profile is a
// list of weather steps that the weather controller walks; each has a forecast class
// (0-4) that the race-weekend screen shows as an icon. The same profiles tell the
// server, the client car and the garage whether a session starts wet.
#pragma once

#include <vector>

#include "platform/ee/eetypes.h"

// One step of a timeline.
struct wx_Step {
  float start;       // when it begins, as a fraction of the session period (0 to 1)
  float rainLevel;   // 0 to 1: above 0.6 the sun's glow goes and the rain tint comes
  float cloudCover;  // 0.9 or 0.93
  s32 rainFlag;      // 1 while rain falls (drops drawn, the track gets wet)
};

struct wx_Profiles {
  static constexpr int kProfileCount = 7;
  static constexpr int kRaceProfile = 6;
  static constexpr int kReservedSteps = 72;

  std::vector<wx_Step> steps[kProfileCount];
  s32 forecast[kProfileCount] = {};
};

// The weather unit's level table: the generator's base levels by climate class, and
// entries 1-5 the thresholds of the rain step the sound module hears.
inline constexpr float kWeatherLevels[6] = {0.25f, 0.35f, 0.6f, 0.75f, 0.875f, 0.95f};
inline constexpr float kCloudCoverNormal = 0.9f;
inline constexpr float kCloudCoverHeavy = 0.93f;
// The forecast icons by class; the sixth is never reached.
inline constexpr const char* kForecastNames[6] = {"sunny", "overcast", "cloudy", "darkcld", "rainy", "monsoon"};

// The one profiles object, made on first use with seven empty lists (each with room for
// 72 steps) and classes 0; never destroyed.
wx_Profiles* wx_GetProfiles();
// Empties the seven lists and draws them anew from the weather setting of the options,
// the game mode, the attract-race flag and the climate of g_TrackIndex, every draw from
// the weather's random source; then sets the seven forecast classes.
void wx_GenerateProfiles(wx_Profiles* profiles);
// The profile the session in hand walks: 6 (the race) in game modes 0, 1, 2 and 5, else
// g_WeekendSession (the race profile when that holds no session 0-6).
int wx_CurrentProfileIndex();
// The rain flag of the first step of the profile in use; 0 while that profile is empty.
int wx_IsWetAtStart(const wx_Profiles* profiles);
// The forecast class of a mean rain level.
int wx_ForecastClass(float meanLevel);
// host: forgets the previous machine's profiles. On the world's start-up list.
void wx_ProfilesForgetMachine();
