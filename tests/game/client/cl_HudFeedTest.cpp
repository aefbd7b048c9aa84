// The one-player HUD's readings through the game's own feed (the client's update of
// the HUD each frame) on the demo disc's Melbourne: the next-corner sign and the track
// map at each skill level the options page sets, the pit board under the pause menu,
// race flag kind 6 from the race rules, the car diagram and the option reminder from the
// player's server car, and the time attack's second timer line and record box from the
// ghost store and the run record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "frontend/screens/fe_ScreenOptions.h"
#include "game/app/HiddenMenu.h"
#include "game/app/game_Application.h"
#include "game/app/ta_TimeAttack.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "hud/hud_CarView.h"
#include "hud/hud_PitBoard.h"
#include "hud/hud_PlayerHud.h"
#include "platform/pad/PadHost.h"
#include "render/camera/cam_Manager.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_Rules.h"
#include "server/race/sim_Simulator.h"
#include "server/race/sv_GhostLapStore.h"
#include "server/race/sv_RaceState.h"
#include "server/race/vantrasv_Server.h"
#include "tests/game/DemoRaceMachine.h"
#include "tv/camera/cam_PlayerView.h"
#include "world/skinned/sko_Timer.h"

namespace {

void Frames(int n) {
  for (int i = 0; i < n; ++i) g_GameApp->Tick(1);
}

// What the time attack's HUD showed once its race ran and a lap of 1:23.000 was done.
struct TimeAttackShown {
  int frames = 0;
  int seen = 0;
  int ghostBestLap = 0;
  std::string entryName;
  std::string bestLap;
};
TimeAttackShown s_Ta;
int s_TaTick = 0;

// The time attack's every frame: the pad's cross pressed and released in turn skips
// the introduction; once the HUD draws in the race the server's lap handler's calls for
// a first timed lap and a completed one go to the ghost store, and two frames on the
// HUD's readings are taken and the run is ended.
void TimeAttackTick() {
  ++s_TaTick;
  host::pad::SetButtons(0, (s_TaTick / 4) % 2 ? 0x4000 : 0);
  if (s_Ta.seen) {
    g_GameApp->SetQuit(1);
    return;
  }
  const vantrasv_Server* server = g_GameApp->Server();
  cl_GameClient* client = g_GameApp->Client();
  hud_PlayerHud* hud = client != nullptr ? client->PlayerHud() : nullptr;
  if (server == nullptr || server->RaceState().timeAttack == nullptr || hud == nullptr || !hud->LastShown().drew)
    return;
  if (s_Ta.frames++ == 0) {
    sv_GhostLapStore* ghost = sv_GhostLapStore::Get();
    ghost->StartTimedLap();
    ghost->LapCompleted(83000);
    return;
  }
  if (s_Ta.frames < 3) return;
  s_Ta.seen = 1;
  s_Ta.ghostBestLap = hud->m_Readout.ghostBestLap;
  s_Ta.entryName = hud->m_Readout.entryName != nullptr ? hud->m_Readout.entryName : "";
  s_Ta.bestLap = hud->LastShown().bestLap;
}

TEST(HudFeed, CornerSignBySkillLevelRaceFlagSixAndTheTimeAttacksLines) {
  testgame::OnDemoMachine([] {
    g_Options.cameraView = 0;
    race_GrandPrix* race = testgame::StartMelbourneRace(2, 0, 1);
    ASSERT_NE(race, nullptr);
    vantrasv_Server* server = g_GameApp->Server();
    testgame::GoRace();
    Frames(3);
    cl_GameClient* client = g_GameApp->Client();

    // The options page's skill level and its rules; the player's views made again (as
    // every controlled-cars message makes them) read the corner-sign word.
    struct Case {
      int skill;
      int sign;
    } cases[] = {{0, 1}, {2, 0}, {3, 0}, {1, 1}};
    for (const Case& c : cases) {
      g_Options = Options_StartValues();
      fe_ChangeOption(1, c.skill);
      ASSERT_EQ(g_Options.skillLevel, c.skill);
      server->SendControlledCars();
      Frames(2);
      ASSERT_NE(client->PlayerCamera(), nullptr);
      ASSERT_NE(client->PlayerHud(), nullptr);
      EXPECT_EQ(client->PlayerCamera()->IsCornerSignEnabled(0), c.sign) << "skill " << c.skill;
      EXPECT_EQ(client->PlayerHud()->m_Readout.cornerSign, c.sign) << "skill " << c.skill << ": the track map";
    }

    // The pit board, opened on player 0's car as the pit crew opens it, stands still with
    // the trackside animation clock: a frame of the pause menu (the clock paused, the
    // cameras updated and drawn, no client update) does not draw it.
    client->PitBoardRequest(5);
    hud_PitBoard* board = client->PitBoard();
    ASSERT_NE(board, nullptr);
    Frames(2);
    EXPECT_EQ(board->Drew(), 1);
    sko_Timer* clock = sko_Timer::Get();
    ASSERT_NE(clock, nullptr);
    clock->SetPaused(1);
    cam_Manager::Get()->Update(0.0f);
    cam_Manager::Get()->RenderFrame();
    EXPECT_EQ(board->Drew(), 0);
    clock->SetPaused(0);
    board->Hide();

    // The car diagram and the option reminder: the HUD takes the option flag and the
    // target-lap word from the player's car on the server. Nothing in a race writes
    // them, so at their reset values a race shows the diagram and no reminder; written
    // on that car, they bring the reminder.
    hud_PlayerHud* hud = client->PlayerHud();
    vantrasv_CarDynamics* physics = HiddenMenu_FirstPlayerCar(server);
    ASSERT_NE(physics, nullptr);
    Frames(2);
    EXPECT_EQ(hud->LastShown().diagram, 1);
    EXPECT_EQ(hud->LastShown().reminder, 0);
    physics->SetOptionFlag(0);
    physics->SetTargetLap(1);
    Frames(2);
    EXPECT_EQ(hud->m_Readout.optionFlag, 0);
    EXPECT_EQ(hud->m_Readout.targetLap, 1);
    EXPECT_EQ(hud->LastShown().reminder, 1);
    physics->SetOptionFlag(1);
    physics->SetTargetLap(0);

    // Skill level 1: a right-hand hint shows the sign.
    cl_Car* car = client->FindPlayerCar(0);
    ASSERT_NE(car, nullptr);
    hud_CarView* view = client->PlayerCamera()->GetCarView(0);
    cl_Car::OnAidEvent(car, nullptr, 0, "r3", 1);
    Frames(2);
    EXPECT_EQ(view->GetCornerKind(), 2);
    EXPECT_EQ(client->PlayerHud()->LastShown().drew, 1);
    cl_Car::OnAidEvent(car, nullptr, 0, "off", 1);
    Frames(40);
    ASSERT_EQ(view->GetCornerKind(), -1);

    // The rules disqualify the player (race flag kind 6): the car carries it, the HUD
    // draws nothing and a hint shows no sign.
    race_Rules& rules = server->Rules();
    vantrasv_CarDynamics* player = HiddenMenu_FirstPlayerCar(server);
    ASSERT_NE(player, nullptr);
    rules.Flag(rules.FindCarRules(player->Tracker()), 6, 6, "");
    Frames(2);
    EXPECT_EQ(car->ViewFlag6(), 1);
    EXPECT_EQ(client->PlayerHud()->m_Readout.hidden, 1);
    EXPECT_EQ(client->PlayerHud()->LastShown().drew, 0);
    cl_Car::OnAidEvent(car, nullptr, 0, "r3", 1);
    Frames(2);
    EXPECT_EQ(view->GetCornerKind(), -1);
    g_GameApp->EndSession();
    delete race;

    // A time attack: the second timer line shows the ghost store's best lap, the
    // record box the player's name.
    std::snprintf(g_PlayerNames[0], sizeof g_PlayerNames[0], "%s", "QUARLES");
    g_SaveCardPort = 255;
    g_TimeAttackCodeMode = 0;
    s_Ta = {};
    s_TaTick = 0;
    g_GameApp->NewSession();
    g_GameApp->SetTickHook(TimeAttackTick);
    ta_TimeAttack::Run(g_GameApp, "melbourn", 1, 3);
    g_GameApp->SetTickHook(nullptr);
    host::pad::SetButtons(0, 0);
    ASSERT_EQ(s_Ta.seen, 1) << "the time attack's race was never drawn";
    EXPECT_EQ(s_Ta.ghostBestLap, 83000);
    EXPECT_EQ(s_Ta.entryName, "QUARLES");
    EXPECT_EQ(s_Ta.bestLap, "01.23:000");
  });
}

}  // namespace
