// The pause loop's actions as a player reaches them on the drawn machine of the race
// pictures: a quick race on the demo disc's Melbourne, driven from pad 0 or from wheel 0
// (the options' steering-wheel word 1), whose pause menu the device opens and works by
// what the game shows. A device pulled out mid-race pauses the game and its menu waits
// for it; the options row runs the options menu and the notice; the instant replay of
// the player's own driving starts, and stops again with the car back where it was and
// its driver record as it was; a restart starts the race and the TV director afresh;
// quit ends the session; and in a time attack taken in turns the end-of-turn row ends
// the turn.
//
// The devices are worked from the pad library's cue hook, at every call of the library
// on the game's thread: a step function looks at the menu on the screen and returns the
// button to hold; while no menu shows, the throttle can be held (cross on the pad, the
// accelerator pedal on the wheel) so that the player's car drives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/system/Options.h"
#include "game/app/game_Application.h"
#include "game/app/menu_Options.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/gui/gui_Layer.h"
#include "hud/menus/menu_RaceMenu.h"
#include "platform/host/Host.h"
#include "platform/machine/EeGameCode.h"
#include "platform/inputscript/InputScript.h"
#include "platform/lgdev/LgDevHost.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadHost.h"
#include "render/camera/cam_Manager.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_Rules.h"
#include "server/race/sv_RaceState.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/ta_RunRecord.h"
#include "server/race/vantrasv_Server.h"
#include "tests/game/DemoRaceMachine.h"
#include "tv/camera/cam_RaceDirector.h"
#include "tv/director/tv_Director.h"

namespace {

// What the step function holds: Start, down or cross, on the pad or on the wheel.
enum Button { kNone, kStart, kDown, kCross };

bool s_Wheel = false;   // the wheel works the game, not pad 0
int s_WheelDevice = 0;  // the kit's number of the wheel plugged in

std::uint64_t Now() { return host::FieldCount(); }

// Pad 0 or the wheel plugged in again, or pulled out.
void Plug(bool in) {
  host::HostCodeScope scope;
  if (s_Wheel && in) s_WheelDevice = host::lgdev::AttachDevice(18, 2);
  if (s_Wheel && !in) host::lgdev::RemoveDevice(s_WheelDevice);
  if (!s_Wheel && in) host::pad::AttachPad(0, 7);
  if (!s_Wheel && !in) host::pad::RemovePad(0);
}

void Hold(Button b, bool throttle) {
  if (s_Wheel) {
    static constexpr std::uint32_t kBits[4] = {0, 0x100000, 0x10, 0x10000};
    host::lgdev::SetButtons(s_WheelDevice, kBits[b]);
    // The pedals' byte rests at 128; the accelerator is below it.
    host::lgdev::SetRecordByte(s_WheelDevice, 2, throttle ? 0 : 128);
  } else {
    static constexpr std::uint16_t kBits[4] = {0, 0x0008, 0x0040, 0x4000};
    host::pad::SetButtons(0, static_cast<std::uint16_t>(kBits[b] | (throttle ? kBits[kCross] : 0)));
  }
}

// The player's car as the replay's save and restore must keep it: the driver record's
// state, mode and phase, and where the car stands.
struct CarState {
  int state = 0, mode = 0, phase = 0;
  float x = 0.0f, z = 0.0f;
};

CarState PlayerCarState() {
  CarState s;
  vantrasv_CarDynamics* car = g_GameApp->Server()->GetControlledCar(0);
  const ai_Tracking* record = car->Tracking();
  s.state = record->state;
  s.mode = record->mode;
  s.phase = record->phase;
  s.x = car->Position().x;
  s.z = car->Position().z;
  return s;
}

// A tap: held for six fields, then six with nothing held (the wheel's state reaches the
// game a field or two after it is set).
struct Tap {
  Button button = kNone;
  std::uint64_t from = 0;
  bool Busy(std::uint64_t now) const { return button != kNone && now < from + 12; }
  Button Held(std::uint64_t now) const { return now < from + 6 ? button : kNone; }
};
Tap s_Tap;

Button StartTap(Button b) {
  s_Tap = {b, Now()};
  return b;
}

menu_ListMenu* ShownMenu() { return dynamic_cast<menu_ListMenu*>(cam_Manager::Get()->GetCurrent()); }

// The case in hand: the pause menu's row to choose (its text id) and what showed.
struct Goal {
  int row = -1;               // -1: nothing to open
  bool pressStart = true;     // Start opens the pause menu (not for a pulled device)
  bool pulled = false;        // the device is out until its menu has stood for a second
  std::uint64_t menuSince = 0;
  bool menuWithoutDevice = false;
  bool chosen = false;        // the row was chosen
  bool confirm = false, options = false, notice = false;
  int captionsHidden = -1;    // the TV director's hidden word while the menus were up
  std::vector<int> rows;      // the pause menu's rows when it opened
  // The player's car when the pause menu opened (the game stands still from then on)
  // and when the notice showed.
  CarState atMenu, atNotice;
};
bool s_Drive = false;  // the throttle is held while no menu shows
Goal s_Goal;

Button Step() {
  const std::uint64_t now = Now();
  if (s_Tap.Busy(now)) return s_Tap.Held(now);
  menu_ListMenu* menu = ShownMenu();
  game_Application* app = g_GameApp;
  if (menu == nullptr) {
    // Start opens the pause menu (again and again until the game lets it: half a
    // second after the last pause).
    if (s_Goal.row >= 0 && s_Goal.pressStart && !s_Goal.chosen && app->Paused() == 0) return StartTap(kStart);
    return kNone;
  }
  if (menu->Phase() != 5) return kNone;
  if (s_Goal.pulled) {
    if (s_Goal.menuSince == 0) s_Goal.menuSince = now;
    if (now < s_Goal.menuSince + 60) return kNone;
    s_Goal.menuWithoutDevice = true;
    s_Goal.pulled = false;
    Plug(true);
    return kNone;
  }
  if (cl_GameClient* client = app->Client()) {
    if (tv_Director* director = client->TvDirector()) s_Goal.captionsHidden = director->Hidden();
  }
  int wanted = 0;
  const bool raceMenu = dynamic_cast<menu_RaceMenu*>(menu) != nullptr;
  if (raceMenu) {
    if (s_Goal.rows.empty()) {
      s_Goal.rows.assign(menu->ItemTexts(), menu->ItemTexts() + menu->Count());
      s_Goal.atMenu = PlayerCarState();
    }
    while (wanted < menu->Count() && menu->ItemTexts()[wanted] != s_Goal.row) ++wanted;
    if (wanted == menu->Count()) wanted = 0;  // a row the menu lacks: resume (the rows are checked)
  } else if (dynamic_cast<menu_Confirm*>(menu) != nullptr) {
    s_Goal.confirm = true;
    wanted = 1;  // yes
  } else if (dynamic_cast<menu_Options*>(menu) != nullptr) {
    s_Goal.options = true;  // its first row goes back
  } else if (dynamic_cast<menu_Notice*>(menu) != nullptr) {
    if (!s_Goal.notice) s_Goal.atNotice = PlayerCarState();
    s_Goal.notice = true;
  }
  if (menu->Layer()->Focus() != menu->Item(wanted)) return StartTap(kDown);
  if (raceMenu) s_Goal.chosen = true;
  return StartTap(kCross);
}

void Cue() {
  host::script::ApplyDueCues();
  host::HostCodeScope scope;
  const Button b = Step();
  Hold(b, s_Drive && b == kNone && !s_Tap.Busy(Now()) && ShownMenu() == nullptr);
}

// Ticks until the case's row has been chosen and the pause loop has ended (at most a
// minute of frames).
void RunCase(Goal goal) {
  s_Goal = goal;
  s_Tap = {};
  game_Application* app = g_GameApp;
  for (int i = 0; i < 3600 && !(s_Goal.chosen && app->Paused() == 0); ++i) app->Tick(1);
  s_Goal.row = -1;
}

Goal Row(int row) {
  Goal g;
  g.row = row;
  return g;
}

// A race of two cars on the demo machine, the player's car first, driven from pad 0 or
// from a wheel on USB port 2 (the game's wheel 0, with no pad in port 0: the player has
// only the wheel); started, and run for a second.
race_GrandPrix* StartRace(bool wheel) {
  s_Wheel = wheel;
  g_Options.controller[0] = wheel ? 1 : 0;
  if (wheel) {
    Plug(true);
    host::HostCodeScope scope;
    host::pad::RemovePad(0);
  }
  host::pad::SetCueHook(&Cue);
  race_GrandPrix* race = testgame::StartMelbourneRace(2, 0);
  if (race == nullptr) return nullptr;
  testgame::GoRace();
  for (int i = 0; i < 60; ++i) g_GameApp->Tick(1);
  return race;
}

void EndRace(race_GrandPrix* race) {
  s_Drive = false;
  g_GameApp->EndSession();
  delete race;
  g_GameApp->SetQuit(0);
  host::pad::SetCueHook(&host::script::ApplyDueCues);
  g_Options.controller[0] = 0;
}

}  // namespace

// The quick race's actions, worked from pad 0 and then from wheel 0 (a TV director
// presents the race, so that its captions can be seen hidden while the menus are up
// and its notes dropped by a restart).
TEST(PauseLoop, TheQuickRaceActionsFromThePadAndTheWheel) {
  for (const bool wheel : {false, true}) {
    SCOPED_TRACE(wheel ? "wheel 0" : "pad 0");
    testgame::OnDemoMachine([&] {
      race_GrandPrix* race = StartRace(wheel);
      ASSERT_NE(race, nullptr);
      game_Application* app = g_GameApp;
      vantrasv_Server* server = app->Server();
      cl_GameClient* client = app->Client();
      server->SendStartPresentation();
      app->Tick(1);
      ASSERT_NE(client->TvDirector(), nullptr);
      client->TvDirector()->SetAutoSwitch(0);  // the player's car stays the viewed one

      // Pulled out: the game pauses without a press; the menu stands without the device
      // and takes its resume row once the device is back.
      Goal pulled = Row(91);
      pulled.pressStart = false;
      pulled.pulled = true;
      Plug(false);
      RunCase(pulled);
      EXPECT_TRUE(s_Goal.menuWithoutDevice);
      EXPECT_TRUE(s_Goal.chosen);
      EXPECT_EQ(s_Goal.captionsHidden, 1) << "the captions are hidden while the menus are up";
      EXPECT_EQ(client->TvDirector()->Hidden(), 0) << "and shown again after them";

      // Options: the options menu, then the notice, and the loop ends by itself.
      RunCase(Row(100));
      EXPECT_EQ(s_Goal.rows, (std::vector<int>{91, 92, 100, 151, 101})) << "the player drives: no replay yet";
      EXPECT_TRUE(s_Goal.options);
      EXPECT_TRUE(s_Goal.notice);
      EXPECT_EQ(app->Paused(), 0);

      // The instant replay of the player's driving (more than 120 recorded steps, the
      // throttle held): started from the pause menu, then stopped again; the car is
      // back where the pause left it, its driver record's words as they were.
      const Vec4 start = server->GetControlledCar(0)->Position();
      s_Drive = true;
      for (int i = 0; i < 150; ++i) app->Tick(1);
      const Vec4 driven = server->GetControlledCar(0)->Position();
      const float dx = driven.x - start.x, dz = driven.z - start.z;
      EXPECT_GT(dx * dx + dz * dz, 20.0f * 20.0f) << "the player's car drove off";
      RunCase(Row(95));
      const CarState paused = s_Goal.atMenu;
      EXPECT_EQ(sv_ReplayRecorder::Get()->IsPlaying(), 1);
      EXPECT_EQ(client->ReplayActive(), 1);
      for (int i = 0; i < 30; ++i) app->Tick(1);
      // Stopped: the recorder's stop is run at once, then the notice before the race.
      RunCase(Row(96));
      EXPECT_EQ(s_Goal.rows, (std::vector<int>{91, 96}));
      EXPECT_TRUE(s_Goal.notice);
      EXPECT_EQ(sv_ReplayRecorder::Get()->IsPlaying(), 0);
      for (int i = 0; i < 5; ++i) app->Tick(1);
      EXPECT_EQ(client->ReplayActive(), 0);
      // The race is the TV director's again: its camera, without the HUD.
      EXPECT_EQ(cam_Manager::Get()->GetCurrent(), client->DirectorCamera());
      EXPECT_EQ(hud_DisplayMode::Get()->Mode(), 0);
      const CarState restored = s_Goal.atNotice;
      EXPECT_EQ(std::vector<int>({restored.state, restored.mode, restored.phase}),
                std::vector<int>({paused.state, paused.mode, paused.phase}));
      // The live race takes one step more as the replay begins (less than a metre here);
      // without the restore the car would stand where the replay left it, 30 m back.
      EXPECT_NEAR(restored.x, paused.x, 1.0f);
      EXPECT_NEAR(restored.z, paused.z, 1.0f);
      s_Drive = false;

      // Restart, confirmed: the race starts again and the director forgets its notes.
      client->TvDirector()->NoteCarOfInterest(static_cast<hud_ViewedCar*>(client->FindPlayerCar(0)));
      ASSERT_EQ(client->TvDirector()->Retired().size(), 1u);
      const float restartBefore = client->RestartTime();
      RunCase(Row(92));
      EXPECT_TRUE(s_Goal.confirm);
      EXPECT_NE(client->RestartTime(), restartBefore);
      EXPECT_TRUE(client->TvDirector()->Retired().empty());

      // Quit, confirmed.
      RunCase(Row(101));
      EXPECT_TRUE(s_Goal.confirm);
      EXPECT_EQ(app->Quit(), 1);
      EndRace(race);
    });
  }
}

// A time attack taken in turns: the server's race is made one (game type 1, session kind
// 10, two players on its run record) once the quick race's cars are on the track, since
// the time attack's own runner makes its cars itself. The end-of-turn row sets the
// application's end-of-turn word, from the pad and the wheel.
TEST(PauseLoop, TheEndOfTurnRowEndsATimeAttackTurn) {
  for (const bool wheel : {false, true}) {
    SCOPED_TRACE(wheel ? "wheel 0" : "pad 0");
    testgame::OnDemoMachine([&] {
      race_GrandPrix* race = StartRace(wheel);
      ASSERT_NE(race, nullptr);
      race->gameType = 1;
      race->kind = 10;
      game_Application* app = g_GameApp;
      ta_RunRecord run;
      run.players = 2;
      app->Server()->RaceState().timeAttack = &run;
      app->SetTimeAttackStop(0);
      RunCase(Row(99));
      EXPECT_EQ(s_Goal.rows, (std::vector<int>{91, 99, 101}));
      EXPECT_EQ(app->TimeAttackStop(), 1);
      app->Server()->RaceState().timeAttack = nullptr;
      app->SetTimeAttackStop(0);
      EndRace(race);
    });
  }
}
