#include "sonra/commentary/SndCarRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

SndCarRecord Fresh() {
  SndCarRecord r;
  SndCarRecord_Init(&r);
  return r;
}

struct LapCase {
  const char* name;
  std::vector<int> laps;  // lap times of laps 1, 2, ...
  bool lastInPit;
  int outcome;            // of the last lap
  int trend;
};

// The outcome of each lap against the best and the slowest earlier lap, and the trend
// over the last four laps once there are four.
TEST(SndCarRecord, LapOutcomesAndTrends) {
  const LapCase cases[] = {
      {"first lap is a best lap", {90000}, false, kSndLapBest, kSndTrendNone},
      {"a faster second lap", {90000, 89000}, false, kSndLapBest, kSndTrendNone},
      {"slower than every earlier lap", {90000, 89000, 91000}, false, kSndLapSlowest, kSndTrendNone},
      {"the slowest of four by 3.5 s", {90000, 89000, 91000, 92500}, false, kSndLapSlowest, kSndTrendSlowest},
      {"spread of 1 s is no trend", {90000, 90400, 89900, 90200}, false, kSndLapNothing, kSndTrendNone},
      {"the fastest of four", {93000, 92000, 94000, 91000}, false, kSndLapBest, kSndTrendFastest},
      {"in between, spread over 1 s", {90000, 92000, 94000, 93000}, false, kSndLapNothing, kSndTrendMixed},
      {"slowest while in the pit lane", {90000, 89000, 91000, 95000}, true, kSndLapSlowestInPit, kSndTrendSlowest},
      {"20,001 ms over the slowest", {90000, 89000, 91000, 111001}, false, kSndLapFarSlower, kSndTrendFarSlower},
      {"20,000 ms over the slowest", {90000, 89000, 91000, 111000}, false, kSndLapSlowest, kSndTrendSlowest},
  };
  for (const LapCase& c : cases) {
    SCOPED_TRACE(c.name);
    SndCarRecord r = Fresh();
    for (std::size_t i = 0; i < c.laps.size(); ++i) {
      if (i + 1 == c.laps.size() && c.lastInPit) SndCarRecord_PitLaneEnter(&r, 0);
      ASSERT_TRUE(SndCarRecord_LapTime(&r, static_cast<int>(i) + 1, c.laps[i]));
    }
    EXPECT_EQ(r.lapOutcome, c.outcome);
    EXPECT_EQ(r.lapTrend, c.trend);
    EXPECT_EQ(r.laps, static_cast<int>(c.laps.size()));
    EXPECT_EQ(r.lapInPit, c.lastInPit ? 1 : 0);
  }
}

// A lap counter of -1 (the game's counter 0) is refused before it touches the ring;
// lap 0 only stores the count.
TEST(SndCarRecord, LapCounterBelowZeroIsRefused) {
  SndCarRecord r = Fresh();
  ASSERT_TRUE(SndCarRecord_LapTime(&r, 1, 90000));
  const SndCarRecord before = r;
  EXPECT_FALSE(SndCarRecord_LapTime(&r, -1, 80000));
  EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
  EXPECT_TRUE(SndCarRecord_LapTime(&r, 0, 80000));
  EXPECT_EQ(r.laps, 0);
  EXPECT_EQ(r.bestLap, 90000);
}

// Lost status bits push events into the ring: a lost wheel (bits 0-1) kind 0x50000, any
// other part kind 0x60000 only once a race; arriving in the box repairs the car.
TEST(SndCarRecord, StatusPushesEventsAndTheBoxRepairs) {
  SndCarRecord r = Fresh();
  SndCarRecord_Status(&r, 127 & ~1);
  EXPECT_EQ(r.events[0].kind, 0x50000);
  EXPECT_EQ(r.events[0].parameter, 256);
  EXPECT_EQ(r.statusLost, 1);
  EXPECT_EQ(r.cannotRun, 0);
  SndCarRecord_Status(&r, 127 & ~1 & ~16);
  EXPECT_EQ(r.events[1].kind, 0x60000);
  SndCarRecord_Status(&r, 127 & ~1 & ~16 & ~32);
  EXPECT_EQ(r.eventIndex, 2) << "a second kind-0x60000 event in one race is not pushed";
  SndCarRecord_Status(&r, 127 & ~3);
  EXPECT_EQ(r.cannotRun, 1) << "both bits 0 and 1 gone";
  EXPECT_TRUE(SndCarRecord_IsOut(&r));
  EXPECT_EQ(SndCarRecord_MissingParts(&r), 3);
  r.soundZone = 2;
  SndCarRecord_PitBoxArrive(&r);
  EXPECT_EQ(r.status, 127);
  EXPECT_EQ(r.cannotRun, 0);
  EXPECT_EQ(r.soundZone, 0);
  EXPECT_EQ(r.pitState, 4);
  // The ring is four entries long and wraps.
  for (int i = 0; i < 5; ++i) SndCarState_PushEvent(&r, 0x10000, i << 8);
  EXPECT_EQ(r.events[(r.eventIndex + 3) & 3].parameter, 4 << 8);
}

// The engine loudness follows the throttle by at most 64 an update; a down-shift holds
// the target at 3696 for 15 updates (renewed by a second one), an up-shift at 2296 for 10.
TEST(SndCarRecord, LoudnessFollowsThrottleAndShiftHolds) {
  SndCarRecord r = Fresh();
  snd_CarState s{};
  s.carNumber = 3;
  s.gear = 5;
  s.throttle = 1024;
  SndCarState_Apply(&r, s);  // first gear seen: an up-shift from 0
  EXPECT_EQ(r.upShiftHold, 9);
  EXPECT_EQ(r.loudness, 2296);
  for (int i = 0; i < 9; ++i) SndCarState_Apply(&r, s);
  EXPECT_EQ(r.loudness, 2296);
  SndCarState_Apply(&r, s);
  EXPECT_EQ(r.loudness, 2296 + 64) << "target 2296 + 1800 once the hold is over";
  s.gear = 4;
  SndCarState_Apply(&r, s);
  s.gear = 3;
  for (int i = 0; i < 5; ++i) SndCarState_Apply(&r, s);
  SndCarState_Apply(&r, s);
  s.gear = 2;
  SndCarState_Apply(&r, s);  // the second down-shift starts a fresh hold of 15
  EXPECT_EQ(r.downShiftHold, 14);
  int held = 0;
  s.throttle = 0;
  while (r.downShiftHold > 0) {
    SndCarState_Apply(&r, s);
    ++held;
  }
  EXPECT_EQ(held, 14);
  EXPECT_GT(r.loudness, 2296);
  for (int i = 0; i < 40; ++i) SndCarState_Apply(&r, s);
  EXPECT_EQ(r.loudness, 2296);
}

// The engine speed ring averages the last eight speeds (4000 at rest); the wheels'
// surface classes come from their codes, an unknown code leaving the wheel as it was.
TEST(SndCarRecord, CarStateAveragesSpeedAndClassifiesWheels) {
  SndCarRecord r = Fresh();
  snd_CarState s{};
  s.engineRpm = 12000;
  const std::uint8_t surfaces[4] = {5, 20, 30, 12};
  for (int k = 0; k < 4; ++k) s.surface[k] = surfaces[k];
  SndCarState_Apply(&r, s);
  EXPECT_EQ(r.rpmAverage, (7 * 4000 + 12000) / 8);
  EXPECT_EQ(r.wheelClass[0], 0);
  EXPECT_EQ(r.wheelClass[1], 1);
  EXPECT_EQ(r.wheelOff[1], 1);
  EXPECT_EQ(r.wheelClass[2], 2);
  EXPECT_EQ(r.wheelClass[3], 3);
  EXPECT_EQ(r.wheelOff[3], 0);
  s.surface[1] = 200;  // no class: kept
  for (int i = 0; i < 7; ++i) SndCarState_Apply(&r, s);
  EXPECT_EQ(r.rpmAverage, 12000);
  EXPECT_EQ(r.wheelClass[1], 1);
}

// Pit history, planned stops and the distance the shorter way round the lap.
TEST(SndCarRecord, PitHistoryPlannedStopsAndDistance) {
  SndCarRecord r = Fresh();
  const std::int32_t info[5] = {2, 10, 25, 0, 0};
  SndCarRecord_SetInfo(&r, info);
  ASSERT_TRUE(SndCarRecord_LapTime(&r, 9, 90000));
  EXPECT_EQ(SndCarRecord_PlannedStop(&r), 1);
  SndCarRecord_PitLaneEnter(&r, 7);
  SndCarRecord_PitStopStart(&r);
  SndCarRecord_PitStopTime(&r, 8);
  SndCarRecord_PitLaneExit(&r, 600);
  EXPECT_EQ(r.pitState, 0);
  EXPECT_EQ(r.pitCount, 1);
  EXPECT_EQ(r.pitHistory[0].entryValue, 7);
  EXPECT_EQ(r.pitHistory[0].exitTime, 600);
  EXPECT_EQ(r.pitHistory[0].stopTime, 8);
  EXPECT_EQ(r.pitHistory[0].laps, 9);

  SndCarRecord a = Fresh();
  SndCarRecord b = Fresh();
  a.state.lapDistance = 10;
  b.state.lapDistance = 990;
  EXPECT_EQ(SndCarRecord_Distance(&a, &b, 1000), 20);
  b.state.lapDistance = 400;
  EXPECT_EQ(SndCarRecord_Distance(&a, &b, 1000), 390);
}

}  // namespace
