// The garage screen driven by pad events through its own handler table: hold counting
// and auto-repeat, accept before back, back on release, the list, tile and side-menu
// pages, the hidden-mode sequence, and the handler table around a fade.
#include <gtest/gtest.h>

#include "core/system/Options.h"
#include "hud/garage/garage_Host.h"
#include "hud/garage/garage_Screen.h"
#include "hud/gui/hud_InputSink.h"
#include "hud/menus/menu_RaceMenu.h"
#include "tests/hud/GarageFakeCar.h"
#include "tests/hud/HudTestMachine.h"

namespace {

struct FakeHost : garage_Host {
  FakeCar car{7};
  int laps = 60;
  int fuelSends = 0, soundSends = 0, stamps = 0;
  int HasCar() override { return 1; }
  garage_CarSetup CarSetup() override { return car.Setup(); }
  void SetDryCompound(int c) override { car.tyreCompound = c; }
  void SetWetTyres(int w) override { car.tyreChoice = w; }
  void SendTyreChoice(int, int) override {}
  void SendFuelSetting() override { ++fuelSends; }
  void SendSetupToSound() override { ++soundSends; }
  int TeamIndex() override { return 0; }
  int TitleLine(char* text, int size) override {
    std::snprintf(text, static_cast<size_t>(size), "TRACK - TEAM - DRIVER");
    return 1;
  }
  const char* TeamUpperName(int) override { return "TEAM"; }
  int SessionKind() override { return 5; }
  int RaceLaps() override { return laps; }
  float FuelPerLap() override { return 2.5f; }
  int SelectedTrack() override { return 0; }
  int SessionTimeMs() override { return 0; }
  float ClientTime() override { return 0.0f; }
  void StampLastPause() override { ++stamps; }
  void SetServerPaused(int) override {}
  cam_Camera* MakeCamera(void*) override { return nullptr; }
  hud_Fader* Fader() override { return nullptr; }
};

// One pad event on port 0 with the held buttons, then the screen's frame.
// The screen's frame without its picture (the pages' drawing is the goldens' business).
void Draw(garage_Screen& screen) { screen.Update(0); }

void Frame(garage_Screen& screen, u16 held = 0) {
  PadEvent(0, held);
  Draw(screen);
}

// Frames until the list or tile view has faded in.
void Settle(garage_Screen& screen) {
  for (int i = 0; i < 30; ++i) Frame(screen);
}

constexpr u16 kTriangle = 0x1000, kL1 = 0x0400, kL2 = 0x0100, kR1 = 0x0800, kR2 = 0x0200;

}  // namespace

TEST(GarageInput, HeldButtonsRepeatAtTheirPace) {
  RunHudMachine([] {
    FakeHost* host = new FakeHost;
    garage_Screen screen(host);
    screen.Open();
    Settle(screen);
    // Holding down in the list: at once, then on the 17th event and every fourth after.
    const int first = screen.SelectedRow();
    std::vector<int> moves;
    int row = first;
    for (int event = 1; event <= 24; ++event) {
      Frame(screen, kDown);
      if (screen.SelectedRow() != row) moves.push_back(event);
      row = screen.SelectedRow();
    }
    EXPECT_EQ(moves, (std::vector<int>{1, 17, 21}));
    Frame(screen);
    // Open the brake tile (row 4) and hold right: once, then every event from the 17th.
    while (screen.SelectedRow() != 4) {
      Frame(screen, kDown);
      Frame(screen);
    }
    Frame(screen, kCross);
    Frame(screen);
    EXPECT_EQ(screen.State(), 1);
    for (int i = 0; i < 60 && screen.State() != 2; ++i) Frame(screen);
    ASSERT_EQ(screen.State(), 2);
    Frame(screen);
    std::vector<int> steps;
    float front = host->car.brakesFront;
    for (int event = 1; event <= 19; ++event) {
      Frame(screen, kRight);
      if (host->car.brakesFront != front) steps.push_back(event);
      front = host->car.brakesFront;
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 17, 18, 19}));
    // Back restores the whole set-up as it was when the tile opened, on release only.
    host->car.aeroFront = 0.014f;
    Frame(screen, kTriangle);
    EXPECT_EQ(screen.State(), 2) << "back acts on release";
    Frame(screen);
    EXPECT_EQ(screen.State(), 3);
    EXPECT_EQ(host->car.aeroFront, 0.01f);
    EXPECT_FLOAT_EQ(host->car.brakesFront, 3025.0f);
  });
}

TEST(GarageInput, AcceptComesBeforeBackAndAHeldButtonIsNoFreshPress) {
  RunHudMachine([] {
    FakeHost* host = new FakeHost;
    garage_Screen screen(host);
    // Cross held while the garage opens chooses nothing until pressed again.
    screen.Open();
    for (int i = 0; i < 30; ++i) Frame(screen, kCross);
    EXPECT_EQ(screen.State(), 0);
    Frame(screen);
    // Accept and back in one event: accept opens the tile; back, released while the
    // list fades, does nothing.
    Frame(screen, kCross | kTriangle);
    EXPECT_EQ(screen.State(), 1);
    Frame(screen);
    EXPECT_EQ(screen.State(), 1);
    for (int i = 0; i < 60 && screen.State() != 2; ++i) Frame(screen);
    ASSERT_EQ(screen.State(), 2);
    Settle(screen);
    // Accept keeps the change and goes back to the list.
    Frame(screen, kCross);
    Frame(screen);
    EXPECT_EQ(screen.State(), 3);
    EXPECT_GE(host->soundSends, 1);
    for (int i = 0; i < 60 && screen.State() != 0; ++i) Frame(screen);
    Settle(screen);
    // Right goes to the side menu; its first item closes the screen after 60 frames,
    // during which accept does nothing.
    Frame(screen, kRight);
    Frame(screen);
    EXPECT_EQ(screen.InputMode(), 0);
    Frame(screen, kCross);
    EXPECT_EQ(screen.CloseCountdown(), 59);
    int draws = 1;
    while (screen.IsOpen() && draws < 100) {
      Frame(screen, draws % 2 != 0 ? kCross : 0);
      ++draws;
    }
    EXPECT_EQ(draws, 60);
    EXPECT_EQ(host->stamps, 1);
  });
}

TEST(GarageInput, TheHiddenSequenceMatchesEighteenKeysAndRestartsOnAWrongOne) {
  garage_ResetPadSequence();
  auto enter = [](const char* keys) {
    int matched = 0;
    for (const char* k = keys; *k != '\0'; ++k) matched = garage_MatchPadSequence(*k);
    return matched;
  };
  EXPECT_EQ(enter("441144224411442244"), 1);
  EXPECT_EQ(enter("4411442244114422"), 0);
  // A wrong key restarts; a wrong key equal to the first character is no first press.
  EXPECT_EQ(enter("4" "441144224411442244"), 0);
  garage_ResetPadSequence();
  EXPECT_EQ(enter("44114422441" "3" "441144224411442244"), 1);
  garage_ResetPadSequence();

  // On the pad, in the middle of a tile view: R2 R2 L1 L1 R2 R2 L2 L2 ...
  RunHudMachine([] {
    g_HiddenMenuEnabled = 0;
    FakeHost* host = new FakeHost;
    garage_Screen screen(host);
    screen.Open();
    Settle(screen);
    Frame(screen, kCross);
    Frame(screen);
    for (int i = 0; i < 60 && screen.State() != 2; ++i) Frame(screen);
    const u16 keys[4] = {kL1, kL2, kR1, kR2};
    for (const char* k = "441144224411442244"; *k != '\0'; ++k) {
      Frame(screen, keys[*k - '1']);
      Frame(screen);
    }
    EXPECT_EQ(g_HiddenMenuEnabled, 1);
    g_HiddenMenuEnabled = 0;
  });
}

TEST(GarageInput, PadEventsReachTheGarageDuringAndAfterAFade) {
  RunHudMachine([] {
    FakeHost* host = new FakeHost;
    garage_Screen screen(host);
    screen.Open();
    Settle(screen);
    // An input sink (a fader's) takes the GUI's table over while it exists; the garage
    // puts its own back at each of its frames, so the events of the next frame reach it.
    {
      hud_InputSink sink;
      Draw(screen);
      const int row = screen.SelectedRow();
      Frame(screen, kDown);
      EXPECT_NE(screen.SelectedRow(), row) << "during the fade";
      Frame(screen);
    }
    // The sink's end put the defaults back; the garage's next frame takes over again.
    Draw(screen);
    const int row = screen.SelectedRow();
    Frame(screen, kDown);
    EXPECT_NE(screen.SelectedRow(), row) << "right after the fade";
    Frame(screen);
    screen.Close();
    const int closedRow = screen.SelectedRow();
    PadEvent(0, kDown);
    EXPECT_EQ(screen.SelectedRow(), closedRow) << "the defaults after close";
  });
}
