// The split-screen HUD's halves (gear names, laps, the leader marker, finished cars) and
// the pit board (requests, the choice and fuel pages, the targets, the latch and the
// stop timer), drawn through the renderer.
#include <gtest/gtest.h>

#include <cstring>

#include "hud/hud_PitBoard.h"
#include "hud/hud_Resources.h"
#include "hud/hud_SplitHud.h"
#include "tests/hud/HudTestMachine.h"

TEST(SplitHud, HalvesShowTheirCarsAndTheMarkerFollowsTheLead) {
  RunHudMachine([] {
    hud_Resources::Get()->Preload();
    {
      struct Case {
        int gear;
        const char* name;
      };
      const Case gears[] = {{-1, "R"}, {0, "N"}, {3, "3"}, {7, "7"}, {8, ""}, {-2, ""}};
      for (const Case& c : gears) EXPECT_STREQ(hud_SplitHud::GearName(c.gear), c.name) << c.gear;
      EXPECT_EQ(hud_SplitHud::LapShown(0, 20), 1);
      EXPECT_EQ(hud_SplitHud::LapShown(25, 20), 20);
      EXPECT_EQ(hud_SplitHud::LapShown(5, 20), 5);

      hud_SplitHud hud(20, 10);
      hud.m_Now = 40000;
      hud.m_Cars[0] = {0, 3, 2, 30000, 0, 0, 0, 3, 9000.0f, 1500.0f, 30.0f, 0, 0, 2500};
      hud.m_Cars[1] = {0, 1, 2, 31000, 0, 83456, 0, -1, 14000.0f, 1500.0f, 35.0f, 0, 0, 1200};
      hud.Draw();
      const auto& s = hud.LastShown();
      EXPECT_EQ(s.half[0], 1);
      EXPECT_EQ(s.half[1], 1);
      EXPECT_EQ(s.markerTop, 0);  // car 2 leads
      EXPECT_STREQ(s.gear[0], "3");
      EXPECT_STREQ(s.gear[1], "R");
      EXPECT_STREQ(s.laps[0], "2/20");
      EXPECT_STREQ(s.lapTime[0], "00.10:000");
      EXPECT_STREQ(s.gap, "00.02:500");  // car 1 is behind: its gap
      EXPECT_EQ(s.shiftLight[0], 0);
      EXPECT_EQ(s.shiftLight[1], 1);  // above 1500 x 9.549296 - 1000
      EXPECT_EQ(s.bestShown[1], 1);
      // The positions swap: the marker moves; a finished car's half goes.
      hud.m_Cars[0].racePosition = 0;
      hud.m_Cars[1].finished = 1;
      hud.Draw();
      EXPECT_EQ(hud.LastShown().markerTop, 1);
      EXPECT_EQ(hud.LastShown().half[1], 0);
      EXPECT_STREQ(hud.LastShown().gap, "00.01:200");  // car 2 is behind now
      // The result banner over a half whose session is over, not over a finished car's.
      hud.m_Cars[0].sessionState = 1;
      hud.m_Cars[1].sessionState = 1;
      hud.Draw();
      EXPECT_EQ(hud.LastShown().banner[0], 1);
      EXPECT_EQ(hud.LastShown().banner[1], 0);
      hud.m_Visible = 0;
      hud.Draw();
      EXPECT_EQ(hud.LastShown().drew, 0);
    }
    hud_Resources::Get()->ReleaseAll();
  });
}

TEST(PitBoard, RequestsChoicesFuelAndTheTimer) {
  RunHudMachine([] {
    hud_Resources::Get()->Preload();
    {
      // Targets: planned stops at 20 and 40, lap 25 of 60: 15; no plan: 35; with 18 laps
      // of fuel aboard: 18.
      const int plan[3] = {2, 20, 40};
      hud_PitBoard::Request q;
      q.kind = 5;
      q.lapNumber = 25;
      q.laps = 60;
      q.fuelPerLap = 2.0f;
      q.fuel = 4.0f;
      q.pitPlan = plan;
      EXPECT_FLOAT_EQ(hud_PitBoard::TargetLaps(q), 15.0f);
      q.pitPlan = nullptr;
      EXPECT_FLOAT_EQ(hud_PitBoard::TargetLaps(q), 35.0f);
      q.pitPlan = plan;
      q.fuel = 36.0f;
      EXPECT_FLOAT_EQ(hud_PitBoard::TargetLaps(q), 18.0f);
      q.lapNumber = 10;  // before the first stop
      q.fuel = 4.0f;
      EXPECT_FLOAT_EQ(hud_PitBoard::TargetLaps(q), 10.0f);
      EXPECT_FLOAT_EQ(hud_PitBoard::CarriedLaps(5.0f, 0.0f), 40.0f);  // no fuel use
      EXPECT_EQ(hud_PitBoard::RequestText(5), 836);
      EXPECT_EQ(hud_PitBoard::OpeningState(2), 3);
      EXPECT_EQ(hud_PitBoard::OpeningState(9), 2);
      EXPECT_EQ(hud_PitBoard::RequestText(9), 0);

      hud_PitBoard board;
      board.m_Frame.fuel = 4.0f;  // 2 laps
      board.m_Frame.clientTime = 10.0f;
      board.Draw();
      EXPECT_EQ(board.Drew(), 0);  // hidden
      q.kind = 5;
      q.lapNumber = 25;
      board.Begin(q);
      EXPECT_EQ(board.State(), 2);
      // A button held when the board opens does nothing until released.
      board.Pad(0.0f, 1.0f, 0.0f);
      EXPECT_EQ(board.Choice(), 0);
      board.Pad(0.0f, 0.0f, 0.0f);
      board.Pad(0.0f, 1.0f, 0.0f);
      EXPECT_EQ(board.Choice(), 1);
      board.Pad(0.0f, 1.0f, 0.0f);  // held: latched
      EXPECT_EQ(board.Choice(), 1);
      board.Pad(0.0f, 0.0f, 0.0f);
      board.Pad(0.0f, 1.0f, 0.0f);
      board.Pad(0.0f, 0.0f, 0.0f);
      board.Pad(0.0f, 1.0f, 0.0f);  // up from 2: nothing, latch clear
      EXPECT_EQ(board.Choice(), 2);
      EXPECT_EQ(board.Latched(), 0);
      board.Draw();
      EXPECT_EQ(board.Drew(), 1);
      // Select: the fuel page; up and down a lap a frame between the carried fuel and 40.
      board.Pad(1.0f, 0.0f, 0.0f);
      EXPECT_EQ(board.State(), 3);
      EXPECT_FLOAT_EQ(board.SelectedFuel(), 15.0f);
      for (int i = 0; i < 30; ++i) board.Pad(0.0f, 1.0f, 0.0f);
      EXPECT_FLOAT_EQ(board.SelectedFuel(), 40.0f);
      for (int i = 0; i < 50; ++i) board.Pad(0.0f, 0.0f, 1.0f);
      EXPECT_FLOAT_EQ(board.SelectedFuel(), 2.0f);
      EXPECT_EQ(board.IsFuelDone(), 1);
      board.Pad(0.0f, 1.0f, 0.0f);
      EXPECT_EQ(board.IsFuelDone(), 0);
      // The timer: dashes until the stop starts, counting, frozen at its end.
      board.Draw();
      EXPECT_STREQ(board.TimerText(), "--.--:---");
      board.StartTimer();
      board.m_Frame.clientTime = 12.5f;
      board.Draw();
      EXPECT_STREQ(board.TimerText(), "00.02:500");
      board.StopTimer();
      board.m_Frame.clientTime = 20.0f;
      board.Draw();
      EXPECT_STREQ(board.TimerText(), "00.02:500");
      // After the chequered flag the board is not drawn, even while active.
      board.m_Frame.chequered = 1;
      board.Draw();
      EXPECT_EQ(board.Drew(), 0);
      board.m_Frame.chequered = 0;
      // A request of kind 2 opens on the fuel page.
      q.kind = 2;
      board.Begin(q);
      EXPECT_EQ(board.State(), 3);
      board.Hide();
      EXPECT_EQ(board.Active(), 0);
      board.Draw();
      EXPECT_EQ(board.Drew(), 0);
    }
    hud_Resources::Get()->ReleaseAll();
  });
}
