#include "world/weather/wx_Weather.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/maths/Vector.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/SessionSettings.h"
#include "soundclient/snd_Interface.h"
#include "tests/world/WorldTestMachine.h"
#include "world/sky/sky_RainTint.h"
#include "world/sky/sky_Sun.h"
#include "world/weather/wx_Profiles.h"

namespace {

const Vec4 kMin{-500.0f, -10.0f, -500.0f, 1.0f};
const Vec4 kMax{500.0f, 60.0f, 500.0f, 1.0f};

// A race of the given fixed weather setting, started at race time 0.
wx_Weather* StartRace(int setting) {
  g_GameMode = 0;
  g_Options.weather = setting;
  wx_GenerateProfiles(wx_GetProfiles());
  wx_Weather* w = wx_Weather::Get();
  w->Reset();
  w->Start(nullptr, kMin, kMax);
  return w;
}

// The rain level of the last rain record in the sound interface's event queue, -1
// when none is queued.
int QueuedRainLevel() {
  const snd_Interface* s = snd_Interface::Get();
  int level = -1;
  for (int at = 0; at < s->QueueWordCount(); at += 2 + s->QueueWords()[at + 1] / 4)
    if (s->QueueWords()[at] == snd::kSetRainLevel) level = s->QueueWords()[at + 2];
  return level;
}

void RunTo(wx_Weather* w, float seconds, float frame = 1.0f / 60.0f) {
  while (g_TestRaceTime + frame <= seconds + 1e-4f) {
    g_TestRaceTime += frame;
    w->Update();
  }
}

TEST(Weather, ASessionThatStartsWetIsWetAtOnceAndSoakedAfter44Seconds) {
  RunWorldMachine([] {
    wx_Weather* w = StartRace(5);
    EXPECT_EQ(QueuedRainLevel(), 4);  // level 0.875
    EXPECT_EQ(w->GetTint()->IsAdditive(), 1);
    EXPECT_EQ(w->GetSun()->IsShown(), 0);
    w->Update();  // the clock has not moved
    EXPECT_FLOAT_EQ(w->GetWetness(), 76.0f / 120.0f);
    EXPECT_TRUE(w->IsWet());
    RunTo(w, 44.2f);
    EXPECT_EQ(w->GetWetness(), 1.0f);
  });
}

TEST(Weather, RainMidSessionWetsTheTrackAndDriesItAfter) {
  RunWorldMachine([] {
    wx_Weather* w = StartRace(1);
    // The race profile: dry, rain from 0.1 of the 420 s period, dry again from 0.5 (and
    // a last dry step at the period's end, so the timeline does not start over). In
    // half-second frames the rain starts at 42.5 s and stops at 210.5 s; the wetness
    // of a frame follows the time of the frame before.
    auto& race = wx_GetProfiles()->steps[wx_Profiles::kRaceProfile];
    race = {{0.0f, 0.3f, 0.9f, 0}, {0.1f, 0.8f, 0.93f, 1}, {0.5f, 0.3f, 0.9f, 0}, {1.0f, 0.3f, 0.9f, 0}};
    w->Restart();
    struct Check {
      float at, wetness;
      bool wet;
    } checks[] = {{40.0f, 0.0f, false},   {62.0f, 0.0f, false},  {123.0f, 0.5f, true},
                  {183.0f, 1.0f, true},    {241.0f, 0.5f, true},  {270.0f, 1.0f / 60.0f, true},
                  {272.0f, 0.0f, false}};
    for (const Check& c : checks) {
      RunTo(w, c.at, 0.5f);
      EXPECT_NEAR(w->GetWetness(), c.wetness, 0.01f) << "at " << c.at;
      EXPECT_EQ(w->IsWet(), c.wet) << "at " << c.at;
    }
    EXPECT_EQ(w->IsRainFalling(), 0);
  });
}

TEST(Weather, ALevelOfExactly06IsDryAndSoundsStep2) {
  RunWorldMachine([] {
    wx_Weather* w = StartRace(3);
    EXPECT_EQ(w->IsRaining(), 0);
    EXPECT_EQ(w->GetSun()->IsShown(), 1);
    EXPECT_EQ(w->GetRainStep(), 2);
    EXPECT_EQ(QueuedRainLevel(), 2);
  });
}

// One frame of the tint from a restored state: (raining, settled, additive) and the
// band's height and alpha, against what the frame leaves.
TEST(Weather, TheTintMovesByItsStateTable) {
  RunWorldMachine([] {
    wx_Weather* w = StartRace(1);
    struct Row {
      int raining, settled, additive;
      float height;
      int alpha;
      float wantHeight;
      int wantAlpha, wantAdditive, wantSettled;
    } rows[] = {
        {1, 0, 0, 50.0f, 5, 49.875f, 5, 0, 0},     // fading the dry band out
        {1, 0, 0, 1.0f, 5, 1.0f, 4, 0, 0},
        {1, 0, 0, 1.0f, 2, 12.0f, 2, 1, 0},        // to the rain band
        {1, 0, 1, 12.0f, 2, 12.125f, 3, 1, 0},     // fading the rain band in
        {1, 0, 1, 170.0f, 13, 170.0f, 13, 1, 1},   // settled in rain
        {1, 1, 1, 100.0f, 10, 100.125f, 11, 1, 1}, // holding rain
        {1, 1, 0, 100.0f, 10, 100.0f, 10, 0, 1},   // no change
        {0, 1, 1, 100.0f, 13, 99.96875f, 13, 1, 1},// fading the rain band out
        {0, 1, 1, 16.0f, 13, 1.0f, 2, 0, 1},       // to the dry band
        {0, 1, 0, 1.0f, 2, 1.03125f, 3, 0, 1},     // fading the dry band in
        {0, 1, 0, 128.0f, 5, 128.0f, 5, 0, 0},     // settled dry
        {0, 0, 0, 100.0f, 5, 100.03125f, 5, 0, 0}, // holding dry
        {0, 0, 1, 100.0f, 5, 100.0f, 5, 1, 0},     // no change
    };
    for (const Row& r : rows) {
      wx_Snapshot s{};
      w->SaveState(&s);
      s.raining = r.raining;
      s.tintSettled = r.settled;
      s.tintAdditive = r.additive;
      s.tintBandHeight = r.height;
      s.tintAlpha = r.alpha;
      s.tintStep = r.raining ? 0.125f : 0.03125f;
      s.dryBandTarget = 128.0f;
      s.rainBandTarget = 170.0f;
      w->RestoreState(&s);
      w->Update();
      const sky_RainTint* t = w->GetTint();
      const auto where = ::testing::Message() << "row " << r.raining << r.settled << r.additive << " h " << r.height;
      EXPECT_FLOAT_EQ(t->GetBandHeight(), r.wantHeight) << where;
      EXPECT_EQ(t->GetAlpha(), r.wantAlpha) << where;
      EXPECT_EQ(t->IsAdditive(), r.wantAdditive) << where;
      EXPECT_EQ(w->IsTintSettled(), r.wantSettled) << where;
      EXPECT_EQ(w->GetSun()->IsShown(), !r.raining && !r.wantSettled) << where;
    }
  });
}

std::uint32_t Hash(const wx_Snapshot& s) {
  std::uint32_t h = 2166136261u;
  const auto* b = reinterpret_cast<const std::uint8_t*>(&s);
  for (std::size_t i = 0; i < sizeof s; ++i) h = (h ^ b[i]) * 16777619u;
  return h;
}

// The weather after a restore runs on as it did without one.
TEST(Weather, ASnapshotTakenMidRainRestoresTheSameNextFrames) {
  std::vector<std::uint32_t> runs[2];
  for (int run = 0; run < 2; ++run) {
    RunWorldMachine([&runs, run] {
      wx_Weather* w = StartRace(1);
      auto& race = wx_GetProfiles()->steps[wx_Profiles::kRaceProfile];
      race = {{0.0f, 0.3f, 0.9f, 0}, {0.02f, 0.9f, 0.93f, 1}, {0.2f, 0.7f, 0.93f, 1}, {0.3f, 0.2f, 0.9f, 0}};
      w->Restart();
      RunTo(w, 30.0f);
      wx_Snapshot saved{};
      w->SaveState(&saved);
      const float savedAt = g_TestRaceTime;
      if (run == 1) {
        RunTo(w, 50.0f);  // elsewhere meanwhile
        g_TestRaceTime = savedAt;
        w->RestoreState(&saved);
      }
      for (int frame = 0; frame < 600; ++frame) {
        g_TestRaceTime += 1.0f / 60.0f;
        w->Update();
        wx_Snapshot s{};
        w->SaveState(&s);
        runs[run].push_back(Hash(s));
      }
      EXPECT_EQ(w->IsRainFalling(), 1);
    });
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST(Weather, ARestoreRefusesIndicesOutsideTheProfiles) {
  RunWorldMachine([] {
    wx_Weather* w = StartRace(4);
    wx_Snapshot s{};
    w->SaveState(&s);
    s.profileIndex = 99;
    s.stepIndex = -5;
    w->RestoreState(&s);
    EXPECT_EQ(w->GetProfileIndex(), wx_Profiles::kRaceProfile);
    EXPECT_EQ(w->GetStepIndex(), 0);
    w->Update();
    EXPECT_EQ(w->IsRainFalling(), 1);
  });
}

TEST(Weather, AnUpdateBeforeStartWithEmptyProfilesDoesNothing) {
  RunWorldMachine([] {
    wx_Weather* w = wx_Weather::Get();
    g_TestRaceTime = 5.0f;
    w->Update();
    EXPECT_EQ(w->GetWetness(), 0.0f);
    EXPECT_FALSE(w->IsWet());
  });
}

}  // namespace
