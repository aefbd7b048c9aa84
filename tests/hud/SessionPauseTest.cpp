// The session pause screen: the timing table's rows, gaps and sector times, the
// highlight of the player's row, the clock, and the buttons from the pad and the wheel
// with their repeat rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input/evt_EventSystem.h"
#include "core/system/Options.h"
#include "hud/screens/scr_SessionPause.h"
#include "render/device/Renderer.h"
#include "soundclient/snd_Interface.h"
#include "tests/hud/HudTestMachine.h"
#include "tests/support/SoundRecords.h"

namespace {

scr_TimingRow Row(int timed, int best, int laps, int human = 0) {
  scr_TimingRow row{};
  row.timed = timed;
  row.bestLap = best;
  row.laps = laps;
  row.human = human;
  row.carNumber = 7;
  std::snprintf(row.driver, sizeof row.driver, "DRV");
  std::snprintf(row.team, sizeof row.team, "TEAM");
  row.sectors[0] = row.sectors[1] = row.sectors[2] = -999;
  return row;
}

struct FakeTiming : scr_TimingSource {
  void TimingRows(std::vector<scr_TimingRow>& out) override { out = rows; }
  float TimeLeft() const override { return left; }
  float BestSector(int k) const override { return best[k]; }
  float Clock() const override { return clock; }
  std::vector<scr_TimingRow> rows;
  float left = 754.5f;
  float best[3] = {30000.0f, 30000.0f, 30000.0f};
  float clock = 100.0f;
};

void DrawFrame(scr_SessionPause& screen) {
  Renderer::Get()->BeginScene();
  screen.Draw();
  Renderer::Get()->EndScene();
}

// The texts laid out at x (right-aligned columns and sector times), top to bottom.
std::vector<std::string> Column(const scr_SessionPause& screen, float x) {
  std::vector<std::string> texts;
  for (const scr_SessionPause::Cell& c : screen.TableCells()) {
    if (c.x == x) texts.push_back(c.text);
  }
  return texts;
}

std::vector<int> FrontEndSounds() {
  std::vector<int> sounds;
  for (const testsupport::SoundRecord& r : testsupport::SoundBatch()) {
    if (r.command == snd::kPlayFrontEnd) sounds.push_back(r.payload[0]);
  }
  return sounds;
}

}  // namespace

TEST(SessionPause, TimingTableGapsSectorsAndThePlayersRow) {
  RunHudMachine([] {
    auto* timing = new FakeTiming;
    scr_TimingRow leader = Row(1, 83456, 5);
    leader.sectors[0] = 28000;
    leader.sectors[1] = 60000;  // exactly a minute: nothing
    leader.sectors[2] = 60001;  // over a minute: shown as it is
    leader.sectorState = 0;
    timing->rows = {leader, Row(1, 83456 + 789, 9, 1), Row(1, 83456 + 12300, 1), Row(1, 83456 + 75500, 0),
                    Row(0, 0, 0), Row(0, 50, 3)};
    scr_SessionPause screen(nullptr, timing);
    screen.SetVisible(1);
    DrawFrame(screen);
    EXPECT_EQ(screen.RefreshPending(), 0);
    EXPECT_EQ(Column(screen, 398.0f),
              (std::vector<std::string>{"TIME", "01:23.456", "+ .789", "+ 12.300", "+ 01:15.500"}))
        << "the untimed rows show no time";
    EXPECT_EQ(Column(screen, 46.0f), (std::vector<std::string>{"POS", "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(Column(screen, 232.0f), (std::vector<std::string>{"28.000"}));
    EXPECT_EQ(Column(screen, 277.0f), std::vector<std::string>{}) << "60000 ms shows nothing";
    EXPECT_EQ(Column(screen, 322.0f), (std::vector<std::string>{"1:00.0"}));
    EXPECT_EQ(timing->rows[0].sectors[2], 60001) << "the server's time stays as it was";
    // The player's row: the stripe at its y on the rebuild, two lower afterwards.
    EXPECT_EQ(screen.HighlightY(), 23 + 17);
    for (const scr_SessionPause::Cell& c : screen.TableCells()) {
      if (c.y == 40.0f) {
        EXPECT_EQ(c.colour, 0xCC000000u) << c.text;
      }
    }
    std::vector<std::string> laps = Column(screen, 452.0f);
    EXPECT_EQ(laps[1], "5");
    EXPECT_STREQ(screen.ClockText(), "12:34");

    // After a skip ahead a rebuilt table shows sector times only in its first row.
    timing->rows[2].sectors[0] = 29000;
    screen.skip = 1;
    screen.Refresh();
    DrawFrame(screen);
    EXPECT_EQ(screen.LeaderOnlySectors(), 1);
    EXPECT_EQ(screen.RefreshPending(), 1) << "the black page keeps the refresh waiting";
    screen.skip = 0;
    DrawFrame(screen);
    EXPECT_EQ(Column(screen, 232.0f), (std::vector<std::string>{"28.000"}));
  });
}

TEST(SessionPause, ThePadActsOncePerPressTheWheelRepeatsAndTheRedLightStillTakesTheChoice) {
  RunHudMachine([] {
    auto* timing = new FakeTiming;
    scr_SessionPause screen(nullptr, timing);
    screen.SetVisible(1);
    DrawFrame(screen);  // installs the screen's handlers
    g_Options.controller[0] = 0;
    timing->clock = 1.5f;
    PadEvent(0, kDown);
    EXPECT_EQ(screen.Cursor(), 0) << "no input within 2 s of opening";
    timing->clock = 100.0f;
    PadEvent(0, 0);
    for (int i = 0; i < 30; ++i) PadEvent(0, kDown);
    EXPECT_EQ(screen.Cursor(), 1) << "a held Down moves once";
    PadEvent(0, 0);
    PadEvent(0, kUp);
    PadEvent(0, 0);
    PadEvent(0, kUp);
    EXPECT_EQ(screen.Cursor(), 4) << "up from the first button wraps to the last";
    PadEvent(0, 0);
    PadEvent(0, kDown);
    PadEvent(0, 0);
    snd_Interface::Get()->ResetQueues();
    screen.driveOutAllowed = 0;
    PadEvent(0, kCross);
    EXPECT_EQ(screen.GetChoice(), 0) << "recorded even with the red light";
    EXPECT_EQ(FrontEndSounds(), std::vector<int>{15});
    screen.ClearChoice();
    PadEvent(0, 0);

    // The wheel: at once, then after sixteen further events, then every fourth.
    g_Options.controller[0] = 1;
    std::vector<int> moves;
    int last = screen.Cursor();
    for (int i = 0; i < 25; ++i) {
      WheelEvent(0, 0x10, 255);
      if (screen.Cursor() != last) moves.push_back(i);
      last = screen.Cursor();
    }
    EXPECT_EQ(moves, (std::vector<int>{0, 16, 20, 24}));
    WheelEvent(0, 0, 255);

    // Buttons hidden: only the last button, and confirm picks it.
    screen.SetButtonsHidden(1);
    screen.driveOutAllowed = 1;
    WheelEvent(0, 0x20, 255);
    EXPECT_EQ(screen.Cursor(), 4);
    EXPECT_EQ(screen.GetChoice(), 4);
    g_Options.controller[0] = 0;
    screen.SetVisible(0);
  });
}
