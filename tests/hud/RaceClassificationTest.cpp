// The classification page: the time and speed columns (the leader's race time, gaps in
// their three forms, each car's own laps down, DNF and DSQ), the fastest-lap lines of a
// two-player race, and the paging by button presses with the fade-out that reports the
// page seen.
#include "hud/screens/scr_RaceClassification.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "render/device/Renderer.h"
#include "tests/hud/HudTestMachine.h"

namespace {

scr_ClassificationRow Row(const char* driver, int state, int laps, float time, float distance) {
  scr_ClassificationRow row{};
  std::snprintf(row.driver, sizeof row.driver, "%s", driver);
  std::snprintf(row.nation, sizeof row.nation, "%s", "ITA");
  row.state = state;
  row.laps = laps;
  row.raceTime = time;
  row.rawTime = time;
  row.distance = distance;
  return row;
}

}  // namespace

TEST(RaceClassification, TimeAndSpeedColumns) {
  const float leader = 5535.123f;  // the winner's 1 h 32 min 15.123 s
  struct Case {
    int state, laps;
    float time;
    const char* text;
  };
  const Case cases[] = {
      {0, 5, leader, "01h32.15.123"}, {0, 5, 104.5f, "+ 04:500"}, {0, 5, 162.3f, "+ 01.02:300"},
      {0, 5, 100.25f, "+ .250"}, {0, 4, 6000.0f, "1 Lap"},       {0, 3, 6000.0f, "2 Laps"},
      {0, 4, 6100.0f, "1 Lap"},        {1, 2, 0.0f, "DNF"},             {2, -69, 0.0f, "DSQ"},
  };
  for (int i = 0; i < static_cast<int>(sizeof cases / sizeof cases[0]); ++i) {
    const Case& c = cases[i];
    // The gaps behind a leader of 100 s (the leader's own row shows the race time).
    EXPECT_EQ(scr_RaceClassification::TimeColumn(Row("X", c.state, c.laps, c.time, 0.0f), i, 5, 100.0f), c.text)
        << "row " << i;
  }
  // 200 mph: 89.41 m/s.
  const scr_ClassificationRow fast = Row("X", 0, 5, 100.0f, 100.0f * 200.0f / 2.237f);
  EXPECT_EQ(scr_RaceClassification::SpeedColumn(fast, false), "200.000 MPH");
  EXPECT_EQ(scr_RaceClassification::SpeedColumn(fast, true), "320.000 KMH") << "over 300 only once converted";
  EXPECT_EQ(scr_RaceClassification::SpeedColumn(Row("X", 0, 5, 100.0f, 100.0f * 301.0f / 2.237f), false), "");
  EXPECT_EQ(scr_RaceClassification::SpeedColumn(Row("X", 0, 5, 0.0f, 5000.0f), false), "") << "no race time";
  EXPECT_EQ(scr_RaceClassification::SpeedColumn(Row("X", 1, 5, 100.0f, 5000.0f), false), "") << "DNF: no speed";
  EXPECT_STREQ(scr_RaceClassification::FormatLapTime(83456), "1:23.456");
}

namespace {

// Frames of the page: the first few drawn, the rest only stepped (a drawn frame costs
// the picture's whole drawing).
void DrawFrames(scr_RaceClassification& screen, int frames) {
  for (int i = 0; i < frames; ++i) {
    if (i < 2) {
      Renderer::Get()->BeginScene();
      screen.Draw();
      Renderer::Get()->EndScene();
    } else {
      screen.Advance();
    }
  }
}

// Draws until the page waits for a press (at most limit frames); the frames drawn.
int UntilWaiting(scr_RaceClassification& screen, int limit) {
  int frames = 0;
  for (; frames < limit && !screen.Waiting(); ++frames) screen.Advance();
  return frames;
}

std::vector<scr_ClassificationRow> Field(int cars) {
  std::vector<scr_ClassificationRow> rows;
  for (int i = 0; i < cars; ++i) rows.push_back(Row("D. RIVER", 0, 3, 300.0f + static_cast<float>(i), 15000.0f));
  return rows;
}

}  // namespace

TEST(RaceClassification, PagesByButtonAndReportsSeenAfterTheFadeOut) {
  RunHudMachine([] {
    for (int cars : {11, 22}) {
      int seen = 0;
      scr_RaceClassification screen(3, Field(cars), [](void* context) { ++*static_cast<int*>(context); }, &seen);
      // 30 frames of page fade, then a row every 30 frames.
      DrawFrames(screen, 30 + 30 * 10);
      EXPECT_EQ(screen.RowAlpha(9), 1.0f);
      EXPECT_EQ(screen.Waiting(), 0);
      PadEvent(0, 0);
      PadEvent(0, kCross);  // pressed while the page still fades in: forgotten
      const int rest = UntilWaiting(screen, 100);
      EXPECT_LE(rest, cars == 11 ? 32 : 62) << cars << " cars";
      ASSERT_EQ(screen.Waiting(), 1);
      DrawFrames(screen, 5);
      EXPECT_EQ(screen.Page(), 0) << "the press before the page was complete does not turn it";
      PadEvent(0, 0);
      PadEvent(0, kCross);
      DrawFrames(screen, 1);
      if (cars == 11) {
        EXPECT_EQ(screen.Page(), 2) << "with 11 cars the first press leads to the fade-out";
      } else {
        EXPECT_EQ(screen.Page(), 1);
        EXPECT_EQ(screen.RowAlpha(0), 0.0f);
        EXPECT_LE(UntilWaiting(screen, 400), 30 * 10 + 2);
        PadEvent(0, 0);
        PadEvent(0, kCross);
        DrawFrames(screen, 1);
        EXPECT_EQ(screen.Page(), 2);
      }
      EXPECT_EQ(seen, 0);
      DrawFrames(screen, 30);
      EXPECT_EQ(screen.Fade(), 0.0f);
      EXPECT_EQ(seen, 1) << "seen on the frame the page is gone, and every frame after";
      DrawFrames(screen, 2);
      EXPECT_EQ(seen, 3);
      PadEvent(0, 0);
    }
    // No drivers: the empty page waits for a press once it has faded in.
    int seen = 0;
    scr_RaceClassification empty(1, {}, [](void* context) { ++*static_cast<int*>(context); }, &seen, 1, 0);
    DrawFrames(empty, 32);
    EXPECT_EQ(empty.Waiting(), 1);
  });
}

TEST(RaceClassification, FastestLapsOfATwoPlayerRace) {
  RunHudMachine([] {
    std::vector<scr_ClassificationRow> rows = Field(4);
    rows[0].bestLap = 0;  // no lap timed
    rows[1].bestLap = 81000;
    rows[2].bestLap = 82500;
    rows[2].human = 1;
    rows[3].bestLap = 90000;
    rows[3].human = 1;
    scr_RaceClassification two(3, rows, nullptr, nullptr, 2);
    EXPECT_EQ(two.FastestLap(), 81000);
    EXPECT_EQ(two.FastestHumanLap(), 82500);
    DrawFrames(two, 40);
    scr_RaceClassification one(3, rows, nullptr, nullptr, 1);
    EXPECT_EQ(one.FastestLap(), scr_RaceClassification::kNoLap) << "a one-player race has no fastest-lap lines";
    for (scr_ClassificationRow& r : rows) r.human = 0;
    scr_RaceClassification noHuman(3, rows, nullptr, nullptr, 2);
    EXPECT_EQ(noHuman.FastestHumanLap(), scr_RaceClassification::kNoLap);
  });
}
