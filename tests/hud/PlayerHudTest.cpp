// The one-player HUD over a still frame: the lap boxes, the gap panels by time, the
// sector split and its blinking, the diagram's lights, the end-of-session banner, and
// the track map's dots and fade. The HUD draws through the renderer; what it showed is
// read back from its record of the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/files/RaceNames.h"
#include "hud/hud_PlayerHud.h"
#include "hud/hud_Resources.h"
#include "hud/hud_TrackMap.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "tests/hud/HudTestMachine.h"
#include "tests/support/StillCamera.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/hud/TrackMaps.h"

namespace {

// Records what the HUD writes back and applies it to the readout, as the client's car
// would before the next frame.
struct Records : hud_PlayerHudRecords {
  hud_PlayerHud::Readout* r = nullptr;
  std::vector<std::string> calls;
  void ClearBestLapStamp() override { calls.push_back("best"); }
  void ClearAheadRecord() override { calls.push_back("ahead cleared"); }
  void ClearBehindRecord() override { calls.push_back("behind cleared"); }
  void SetAheadGap(int gap) override { calls.push_back("ahead gap " + std::to_string(gap)); }
  void SetAheadTime(int) override {}
  void SetBehindGap(int gap) override { calls.push_back("behind gap " + std::to_string(gap)); }
  void EndSectorShow() override { calls.push_back("sector over"); }
  bool Saw(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }
};

// A race car in second place of 10 on lap 3 of 20, 40 s into the race.
hud_PlayerHud::Readout RaceReadout() {
  hud_PlayerHud::Readout r;
  r.raceMs = 40000;
  r.sessionKind = 7;
  r.laps = 20;
  r.drivers = 10;
  r.carsRunning = 10;
  r.racePosition = 1;
  r.lapNumber = 3;
  r.lapStart = 30000;
  r.gear = 3;
  r.fuel = 10.0f;
  return r;
}

// One drawn frame with the HUD in it.
void DrawFrame(hud_PlayerHud&) {
  static testsupport::StillCamera* still = nullptr;
  cam_Manager* cameras = cam_Manager::Get();
  if (cameras->GetCurrent() == nullptr) {
    still = new testsupport::StillCamera;
    cameras->Add(still);
    cameras->Select(still);
  }
  cameras->Update(1.0f / 60.0f);
  cameras->RenderFrame();
  cameras->PostRender();
}

}  // namespace

TEST(PlayerHud, LapBoxesTimersAndHiding) {
  RunHudMachine([] {
    hud_Resources::Get()->Preload();
    {
      hud_PlayerHud hud;
      struct Case {
        int kind, lap, laps;
        int shownLap, shownTotal, totalShown;
      };
      const Case cases[] = {
          {7, 0, 20, 1, 20, 1},    // lap 0 shows 01
          {7, 25, 20, 20, 20, 1},  // over the total: the total
          {7, 5, 20, 5, 20, 1},   {5, 5, 20, 5, 20, 1},  // qualifying shows the total
          {2, 5, 20, 5, 20, 0},                          // practice only the lap
          {7, -1, 20, -1, -1, 1},                        // a negative lap unchanged
      };
      for (const Case& c : cases) {
        hud.m_Readout = RaceReadout();
        hud.m_Readout.sessionKind = c.kind;
        hud.m_Readout.lapNumber = c.lap;
        hud.m_Readout.laps = c.laps;
        DrawFrame(hud);
        const auto& s = hud.LastShown();
        EXPECT_EQ(s.lap, c.shownLap) << c.kind << " " << c.lap;
        EXPECT_EQ(s.total, c.shownTotal);
        EXPECT_EQ(s.totalShown, c.totalShown) << c.kind;
        EXPECT_EQ(s.position, 2);
      }
      // The lap timer: "--.--:---" without a lap start.
      hud.m_Readout = RaceReadout();
      DrawFrame(hud);
      EXPECT_STREQ(hud.LastShown().lapTimer, "00.10:000");
      hud.m_Readout.lapStart = 0;
      DrawFrame(hud);
      EXPECT_STREQ(hud.LastShown().lapTimer, "--.--:---");
      // A hidden HUD, or race flag kind 6, draws nothing.
      hud.m_Readout.hidden = 1;
      DrawFrame(hud);
      EXPECT_EQ(hud.LastShown().drew, 0);
      hud.m_Readout.hidden = 0;
      hud.m_Visible = 0;
      DrawFrame(hud);
      EXPECT_EQ(hud.LastShown().drew, 0);
      hud.m_Visible = 1;
      // The lap delta follows the timer with its sign.
      hud.m_Readout.lapStart = 39000;
      hud.m_Readout.lapDelta = -1500;
      DrawFrame(hud);
      EXPECT_STREQ(hud.LastShown().delta, "00.01:500-");
      hud.m_Readout.lapDelta = 250;
      DrawFrame(hud);
      EXPECT_STREQ(hud.LastShown().delta, "00.00:250+");
      hud.m_Readout.lapStart = 29000;  // over 10 s into the lap: gone
      DrawFrame(hud);
      EXPECT_STREQ(hud.LastShown().delta, "");
    }
    hud_Resources::Get()->ReleaseAll();
  });
}

TEST(PlayerHud, GapPanelsSlideByTimeAndClearTheirRecords) {
  RunHudMachine([] {
    hud_Resources::Get()->Preload();
    {
      hud_PlayerHud hud;
      Records records;
      hud.SetRecords(&records);
      EXPECT_EQ(hud_PlayerHud::BehindDuration(0), 62000);
      EXPECT_EQ(hud_PlayerHud::BehindDuration(10000), 12000);
      EXPECT_EQ(hud_PlayerHud::BehindDuration(10001), 12001);

      // The car behind: by the age s of its record and its gap.
      struct Case {
        int gap, lapsApart, s;
        int x;
        const char* text;
        float alpha;
      };
      const Case cases[] = {
          {3000, 0, 0, 512, "", 0.0f},              // enters from the right edge: not yet
          {3000, 0, 80, 460, "00.03:000", 0.0f},    // half way in, text still clear
          {3000, 0, 400, 407, "00.03:000", 1.0f},   // in place
          {3000, 0, 11900, 446, "00.03:000", 0.0f}, // T = 12,000: sliding out
          {3000, 2, 400, 407, "+2 LAPS", 1.0f},
          {70000, 0, 400, 407, "01.00:000+", 1.0f},  // over a minute; T = 72,000
      };
      for (const Case& c : cases) {
        hud.m_Readout = RaceReadout();
        hud.m_Readout.behind = {"Brevik", "ARCADIA", c.gap, c.lapsApart, 40000 - c.s, 3};
        DrawFrame(hud);
        const auto& shown = hud.LastShown();
        EXPECT_EQ(shown.behindX, c.x == 512 ? -1 : c.x) << c.gap << " at " << c.s;
        EXPECT_STREQ(shown.behindGap, c.text) << c.gap << " at " << c.s;
        if (c.x != 512) {
          EXPECT_FLOAT_EQ(shown.behindAlpha, c.alpha);
        }
      }
      // Past T the record is cleared.
      hud.m_Readout = RaceReadout();
      hud.m_Readout.behind = {"Brevik", "ARCADIA", 3000, 0, 40000 - 12001, 3};
      DrawFrame(hud);
      EXPECT_TRUE(records.Saw("behind cleared"));

      // Gap 0: the panel counts up from this car's line until the car behind crosses;
      // on the same lap the gap becomes the time since the line.
      records.calls.clear();
      hud.m_Readout = RaceReadout();
      hud.m_Readout.behind = {"Brevik", "ARCADIA", 0, 0, 40000 - 400, 2};
      DrawFrame(hud);
      EXPECT_STREQ(hud.LastShown().behindGap, "00.10:000");
      EXPECT_TRUE(records.calls.empty());
      hud.m_Readout.behind = {"Brevik", "ARCADIA", 0, 0, 40000 - 400, 3};
      DrawFrame(hud);
      EXPECT_TRUE(records.Saw("behind gap 10000"));
      hud.m_Readout = RaceReadout();
      hud.m_Readout.behind = {"Brevik", "ARCADIA", 0, 0, 40000 - 60000, 2};
      DrawFrame(hud);
      EXPECT_STREQ(hud.LastShown().behindGap, "01.00:000+");
      EXPECT_TRUE(records.Saw("behind gap 60000"));

      // The car ahead.
      records.calls.clear();
      const Case ahead[] = {
          {1234, 0, 400, 407, "00.01:234", 1.0f}, {1234, 1, 400, 407, "-1 LAPS", 1.0f},
          {1234, 0, 240, 407, "00.01:234", 0.48f}, {1234, 0, 11900, 446, "00.01:234", 0.0f},
          {0, 0, 400, 407, "00.10:000", 1.0f},  // no gap yet: the time since the line
      };
      for (const Case& c : ahead) {
        hud.m_Readout = RaceReadout();
        hud.m_Readout.ahead = {"Castell", "BOREALIS", c.gap, c.lapsApart, 40000 - c.s, 0};
        DrawFrame(hud);
        EXPECT_EQ(hud.LastShown().aheadX, c.x) << c.s;
        EXPECT_STREQ(hud.LastShown().aheadGap, c.text) << c.s;
        EXPECT_NEAR(hud.LastShown().aheadAlpha, c.alpha, 0.001f) << c.s;
      }
      // The gap-0 record after 10 s: a 10 s gap, read as over 10 s.
      hud.m_Readout = RaceReadout();
      hud.m_Readout.ahead = {"Castell", "BOREALIS", 0, 0, 40000 - 10500, 0};
      DrawFrame(hud);
      EXPECT_STREQ(hud.LastShown().aheadGap, "00.10:000+");
      EXPECT_TRUE(records.Saw("ahead gap 10000"));
      hud.m_Readout.ahead = {"Castell", "BOREALIS", 1234, 0, 40000 - 12010, 0};
      DrawFrame(hud);
      EXPECT_TRUE(records.Saw("ahead cleared"));
      // No panel outside a race, nor for a car behind the count still running.
      hud.m_Readout = RaceReadout();
      hud.m_Readout.ahead = {"Castell", "BOREALIS", 1234, 0, 39000, 0};
      hud.m_Readout.carsRunning = 1;
      DrawFrame(hud);
      EXPECT_EQ(hud.LastShown().aheadX, -1);
    }
    hud_Resources::Get()->ReleaseAll();
  });
}

TEST(PlayerHud, SectorSplitBlinksWhenFasterAndTheBannerEndsPractice) {
  RunHudMachine([] {
    hud_Resources::Get()->Preload();
    {
      char text[32];
      struct Case {
        int d;
        const char* text;
      };
      const Case texts[] = {{1500, "+ 01.500"}, {-250, "- 0.250"}, {0, " "}, {65432, "+ 01:05.432"}, {-61000, "- 01:01.000"}};
      for (const Case& c : texts) {
        hud_PlayerHud::SectorText(text, sizeof text, c.d);
        EXPECT_STREQ(text, c.text);
      }
      hud_PlayerHud::SectorBestText(text, sizeof text, 25123);
      EXPECT_STREQ(text, "25.123");

      hud_PlayerHud hud;
      Records records;
      hud.SetRecords(&records);
      // 1.5 s slower: steady.
      hud.m_Readout = RaceReadout();
      hud.m_Readout.sectorShow = 1;
      hud.m_Readout.sectorArrival = 39000;
      hud.m_Readout.sectorTime = 26623;
      hud.m_Readout.sectorBest = 25123;
      for (int frame = 0; frame < 8; ++frame) {
        DrawFrame(hud);
        ASSERT_EQ(hud.LastShown().sectorDiffShown, 1) << frame;
      }
      EXPECT_STREQ(hud.LastShown().sectorDiff, "+ 01.500");
      EXPECT_STREQ(hud.LastShown().sectorBest, "25.123");
      // 0.25 s faster: 30 frames on, 12 off.
      hud.m_Readout.sectorTime = 24873;
      std::string pattern;
      for (int frame = 0; frame < 84; ++frame) {
        DrawFrame(hud);
        pattern += hud.LastShown().sectorDiffShown ? '1' : '0';
      }
      const std::string cycle = std::string(30, '1') + std::string(12, '0');
      EXPECT_EQ(pattern, cycle + cycle);
      // A gap panel hides it; after 7 s it ends.
      hud.m_Readout.ahead = {"Castell", "BOREALIS", 1234, 0, 39000, 0};
      DrawFrame(hud);
      EXPECT_EQ(hud.LastShown().sectorShown, 0);
      hud.m_Readout.ahead = {};
      hud.m_Readout.raceMs = 46000;
      DrawFrame(hud);
      EXPECT_EQ(hud.LastShown().sectorShown, 0);
      EXPECT_TRUE(records.Saw("sector over"));

      // Practice with 3.5 s left: the banner, the picture still clear; 0.5 s: half dark.
      hud.m_Readout = RaceReadout();
      hud.m_Readout.sessionKind = 2;
      hud.m_Readout.remainingTime = 3.5f;
      DrawFrame(hud);
      EXPECT_EQ(hud.LastShown().banner, 933);
      EXPECT_EQ(hud.LastShown().darkAlpha, 0);
      hud.m_Readout.remainingTime = 0.5f;
      DrawFrame(hud);
      EXPECT_EQ(hud.LastShown().darkAlpha, 127);
      hud.m_Readout.sessionKind = 7;
      DrawFrame(hud);
      EXPECT_EQ(hud.LastShown().banner, 0);

      // The damage lights: a lost front wing (0x10) and failure 5.
      hud.m_Readout = RaceReadout();
      hud.m_Readout.partState = 0x2F;
      hud.m_Readout.failure[4] = 1;
      DrawFrame(hud);
      const u32 on = hud_Rgba(127, 0, 0, 191), off = hud_Rgba(0, 0, 0, 63);
      for (int i = 0; i < 15; ++i) EXPECT_EQ(hud.LastShown().lights[i], i == 0 || i == 5 ? on : off) << i;
      // The tint is the pit signal, every channel halved; no diagram in time attack.
      hud.m_Readout.pitSignal = hud_Rgba(0, 255, 0, 63);
      DrawFrame(hud);
      EXPECT_EQ(hud.Tint(), hud_Rgba(0, 127, 0, 31));
      hud.m_Readout.timeAttack = 1;
      hud.m_Readout.sessionKind = 9;
      DrawFrame(hud);
      EXPECT_EQ(hud.LastShown().diagram, 0);
    }
    hud_Resources::Get()->ReleaseAll();
  });
}

TEST(TrackMap, DotsLieWhereTheRowPutsThemAndFadeWithTheFlag) {
  RunHudMachine([] {
    // france: rotation 180, x scale 8.125: a car at x 90 has its dot at 436, 274.
    hud_TrackMap france(7, 1);
    france.ToScreen(90.0f, 0.0f);
    EXPECT_EQ(france.DotX(), 436);
    EXPECT_EQ(france.DotY(), 274);
    hud_TrackMap australia(0, 0);
    australia.ToScreen(180.0f, -144.0f);
    EXPECT_EQ(australia.DotX(), 10 - 4 + 447);
    EXPECT_EQ(australia.DotY(), 10 + 274);
    // introNo outside the table: no map, nothing drawn.
    hud_TrackMap none(17, 1);
    EXPECT_EQ(none.HasRow(), 0);
    hud_MapFrame frame;
    frame.player = {1, 0.0f, 0.0f, 1, 0};
    none.Draw(frame);
    EXPECT_EQ(none.LastMapAlpha(), -1);

    // Which dots: leader red unless the player leads, ahead yellow from third place,
    // behind green unless it wraps to the leader or is out; the player's blue always.
    struct Case {
      int others, me, behindPosition, behindOut;
      std::vector<unsigned> dots;
    };
    const unsigned L = hud_TrackMap::kLeaderRgb, A = hud_TrackMap::kAheadRgb, B = hud_TrackMap::kBehindRgb,
                   P = hud_TrackMap::kPlayerRgb;
    const Case cases[] = {
        {1, 0, 1, 0, {B, P}},        {1, 1, 2, 0, {L, B, P}}, {1, 4, 5, 0, {L, A, B, P}},
        {1, 9, 0, 0, {L, A, P}},     // the last car: behind wraps to the leader
        {1, 4, 5, 1, {L, A, P}},     // the car behind is out
        {0, 4, 5, 0, {P}},           // practice, time attack, test: the player only
    };
    for (const Case& c : cases) {
      hud_TrackMap map(7, c.others);
      hud_MapFrame f;
      f.player = {1, 10.0f, 10.0f, c.me, 0};
      f.leader = {1, 20.0f, 0.0f, 0, 0};
      f.ahead = {1, 30.0f, 0.0f, c.me - 1, 0};
      f.behind = {1, 40.0f, 0.0f, c.behindPosition, c.behindOut};
      map.Draw(f);
      ASSERT_EQ(map.LastDotCount(), static_cast<int>(c.dots.size())) << c.me;
      for (int i = 0; i < map.LastDotCount(); ++i) {
        EXPECT_EQ(map.LastDotColour(i) & 0xFFFFFFu, c.dots[static_cast<std::size_t>(i)]) << c.me << " dot " << i;
        EXPECT_EQ(map.LastDotColour(i) >> 24, 204u);
      }
    }
    // The fade with the flag indicator's slide.
    hud_MapFrame f;
    f.player = {1, 0.0f, 0.0f, 0, 0};
    france.Draw(f);
    EXPECT_EQ(france.LastMapAlpha(), 127);
    f.flag = 0;
    f.slide = 34;
    france.Draw(f);
    EXPECT_EQ(france.LastMapAlpha(), 63);
    EXPECT_EQ(france.LastDotColour(0) >> 24, 102u);
    EXPECT_EQ(france.Faded(), 1);
    f.slide = 68;
    france.Draw(f);
    EXPECT_EQ(france.LastMapAlpha(), -1);
    EXPECT_EQ(france.LastDotCount(), 0);
    f.flag = -1;
    france.Draw(f);
    EXPECT_EQ(france.LastMapAlpha(), 127);
    EXPECT_EQ(france.Faded(), 0);
  });
}


// Each circuit's map is painted into the row of its own introNo, not the row at its
// place in the championship's order.
TEST(TrackMap, EachCircuitsMapGoesToTheRowOfItsIntroNumber) {
  struct Case {
    int circuit;  // championship order
    int row;
  };
  const Case cases[] = {{0, 14}, {8, 0}, {6, 7}, {11, 10}, {16, 11}, {-1, -1}, {17, -1}};
  for (const Case& c : cases) EXPECT_EQ(hudfiles::TrackMapRow(c.circuit), c.row) << c.circuit;
  EXPECT_STREQ(hud_kMapTable[hudfiles::TrackMapRow(8)].name, "australia");
}

// Every generated circuit lies inside its map: the dot of every racing-line point is
// inside the map's box (383, 210)-(511, 338), and it sits on the track the map paints.
class TrackMapOfCircuit : public ::testing::TestWithParam<int> {};

TEST_P(TrackMapOfCircuit, KeepsEveryRacingLineDotInsideTheMapOnTheTrack) {
  const circuit::Circuit c = circuit::Generate(GetParam());
  const int row = hudfiles::TrackMapRow(GetParam());
  ASSERT_GE(row, 0);
  const host::image::Image picture = hudfiles::PaintTrackMap(row, c);
  auto painted = [&](int u, int v) {
    for (int dv = -1; dv <= 1; ++dv) {
      for (int du = -1; du <= 1; ++du) {
        const int x = u + du, y = v + dv;
        if (x >= 0 && x < 128 && y >= 0 && y < 128 && (picture.rgba[static_cast<std::size_t>(y * 128 + x)] >> 24) != 0)
          return true;
      }
    }
    return false;
  };
  RunHudMachine([&] {
    hud_TrackMap map(row, 0);
    int outside = 0, offTrack = 0;
    for (const circuit::Point& p : c.Find("racingline")->points) {
      map.ToScreen(p.x, p.z);
      const int x = map.DotX(), y = map.DotY();
      if (x - 4 < 383 || x + 4 > 511 || y - 4 < 210 || y + 4 > 338) ++outside;
      if (!painted(x - 383, y - 210)) ++offTrack;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(offTrack, 0);
  });
}

INSTANTIATE_TEST_SUITE_P(Championship, TrackMapOfCircuit, ::testing::Range(0, names::kCircuitCount),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(names::kCircuits[param.param]);
                         });
