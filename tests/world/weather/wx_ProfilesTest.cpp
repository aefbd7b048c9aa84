/*
 * Tests weather profile generation. Fixed settings must give one step per profile with the
 * expected level, rain flag and forecast for each game mode. Changing weather over many weekends
 * must keep its step lists bounded and ordered, keep rain to one climate and give the same bytes
 * from the same seed. The attract race must never draw setting 5.
 */
#include "world/weather/wx_Profiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/SessionSettings.h"
#include "tests/world/WorldTestMachine.h"
#include "world/weather/wx_Random.h"

namespace {

TEST(WeatherProfiles, FixedSettingsByModeAndTheirForecasts) {
  RunWorldMachine([] {
    wx_Profiles* p = wx_GetProfiles();
    struct Case {
      int mode, setting;
      float level;
      int flag, forecast;
    } cases[] = {
        {0, 1, 0.25f, 0, 0}, {0, 3, 0.6f, 0, 2}, {3, 4, 0.75f, 1, 3}, {4, 5, 0.875f, 1, 4},
        // The time attack and the quick race always get setting 1, whatever the options.
        {1, 5, 0.25f, 0, 0}, {5, 0, 0.25f, 0, 0},
    };
    for (const Case& c : cases) {
      g_GameMode = c.mode;
      g_Options.weather = c.setting;
      // The session index is set the same for every case, so only the mode and the setting differ
      // between rows.
      g_WeekendSession = 2;
      wx_GenerateProfiles(p);
      for (int i = 0; i < wx_Profiles::kProfileCount; ++i) {
        ASSERT_EQ(p->steps[i].size(), 1u) << "mode " << c.mode << " setting " << c.setting;
        EXPECT_FLOAT_EQ(p->steps[i][0].rainLevel, c.level);
        EXPECT_EQ(p->steps[i][0].rainFlag, c.flag);
        EXPECT_EQ(p->forecast[i], c.forecast);
      }
      // With one fixed step per profile, whether the session starts wet follows that step's rain
      // flag.
      EXPECT_EQ(wx_IsWetAtStart(p), c.flag);
    }
  });
}

TEST(WeatherProfiles, ChangingWeatherFollowsTheClimateAndRepeatsFromASeed) {
  RunWorldMachine([] {
    wx_Profiles* p = wx_GetProfiles();
    g_GameMode = 3;
    g_Options.weather = 0;
    // FNV-1a over the raw bytes of every step list and forecast, so any change in what the seed
    // produces, or in the order of the draws, changes the final value.
    std::uint32_t hash = 2166136261u;
    auto mix = [&hash](const void* bytes, std::size_t size) {
      const auto* b = static_cast<const std::uint8_t*>(bytes);
      for (std::size_t i = 0; i < size; ++i) hash = (hash ^ b[i]) * 16777619u;
    };
    // A stored seed with no draws taken, so the whole run of weekends draws the same numbers every
    // time.
    wx_RandomRestore(2001, 0);
    int rainSteps[4] = {}, steps[4] = {};
    // 170 weekends visit each of the 17 tracks ten times.
    for (int weekend = 0; weekend < 170; ++weekend) {
      g_TrackIndex = weekend % 17;
      wx_GenerateProfiles(p);
      // Only track 10 has climate 3, so every rain step counted must come from that track.
      const int climate[17] = {0, 1, 0, 1, 0, 2, 1, 1, 2, 0, 3, 2, 0, 1, 1, 0, 1};
      const int c = climate[g_TrackIndex];
      for (int i = 0; i < wx_Profiles::kProfileCount; ++i) {
        const auto& list = p->steps[i];
        ASSERT_GE(list.size(), 1u);
        // Every profile holds from 1 to 26 steps.
        ASSERT_LE(list.size(), 26u);
        EXPECT_EQ(list[0].start, 0.0f);
        for (std::size_t k = 1; k < list.size(); ++k) {
          EXPECT_GE(list[k].start, list[k - 1].start);
          // Step starts are fractions of the period; the small margin allows for rounding at the
          // end.
          EXPECT_LE(list[k].start, 1.0001f);
        }
        for (const wx_Step& s : list) {
          ++steps[c];
          rainSteps[c] += s.rainFlag;
          // The dry climates 0 and 1 must stay below level 0.6, the level that first sounds step 2
          // elsewhere.
          if (c <= 1) {
            EXPECT_LT(s.rainLevel, 0.6f);
          }
        }
        mix(list.data(), list.size() * sizeof(wx_Step));
        mix(&p->forecast[i], sizeof p->forecast[i]);
      }
    }
    // Rain falls only on climate 3; climates 0-2 never wet the track.
    EXPECT_EQ(rainSteps[0] + rainSteps[1] + rainSteps[2], 0);
    EXPECT_GT(rainSteps[3], 0);
    EXPECT_EQ(hash, 1023163850u);
  });
}

TEST(WeatherProfiles, TheAttractRaceNeverDrawsSettingFive) {
  RunWorldMachine([] {
    wx_Profiles* p = wx_GetProfiles();
    g_GameMode = 0;
    // The demo race asks for setting 5; the test checks that it is never what gets drawn.
    g_DemoRace = 1;
    g_Options.weather = 5;
    wx_RandomRestore(77, 0);
    int changing = 0;
    for (int race = 0; race < 200; ++race) {
      wx_GenerateProfiles(p);
      const auto& race6 = p->steps[wx_Profiles::kRaceProfile];
      // Setting 5 is the one fixed step at 0.875 with rain.
      const bool five = race6.size() == 1 && race6[0].rainLevel == 0.875f && race6[0].rainFlag == 1 &&
                        p->steps[0].size() == 1 && p->steps[0][0].rainLevel == 0.875f;
      EXPECT_FALSE(five) << "race " << race;
      // A race counts as changing when either profile has more than one step or the two first
      // steps differ, which a fixed setting never produces.
      changing += race6.size() != 1 || p->steps[0].size() != 1 || race6[0].start != p->steps[0][0].start ||
                  race6[0].rainLevel != p->steps[0][0].rainLevel;
    }
    EXPECT_GT(changing, 0);  // setting 0 was drawn too
  });
}

}  // namespace
