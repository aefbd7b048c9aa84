// The game client's presentation through the race server's own messages, on the drawn
// machine of the race pictures (a quick race of two cars on the demo disc's Melbourne,
// the player's car first): the view button, director mode (message 30) with and without
// a TV director, the end of the player's racing (message 59), the in-car flag the
// player camera gives the weather's sun and rain, the sun on a full screen (messages 40
// and 41), and the trackside people by the race's game type.
#include <gtest/gtest.h>

#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "hud/hud_CarView.h"
#include "render/camera/cam_Manager.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_Rules.h"
#include "server/race/vantrasv_Server.h"
#include "tests/game/DemoRaceMachine.h"
#include "tv/camera/cam_PlayerView.h"
#include "tv/camera/cam_RaceDirector.h"
#include "tv/director/tv_Director.h"
#include "world/skinned/sko_Cockpit.h"
#include "world/sky/sky_Rain.h"
#include "world/sky/sky_Sun.h"
#include "world/weather/wx_Weather.h"

namespace {

void Frames(int n) {
  for (int i = 0; i < n; ++i) g_GameApp->Tick(1);
}

// Presses the view button until the current camera leaves the player camera (at most
// ten presses); the presses it took, or -1 when it stayed.
int ViewButtonToTheDirector(cl_GameClient* client) {
  cam_Manager* cameras = cam_Manager::Get();
  cameras->Select(client->PlayerCamera());
  for (int press = 1; press <= 10; ++press) {
    client->NextView(0);
    if (cameras->GetCurrent() != client->PlayerCamera()) return press;
  }
  return -1;
}

}  // namespace

TEST(GameClientPresentation, TheServersMessagesTakeTheTvDirectorsBranches) {
  testgame::OnDemoMachine([] {
    race_GrandPrix* race = testgame::StartMelbourneRace(2, 0);
    ASSERT_NE(race, nullptr);
    game_Application* app = g_GameApp;
    vantrasv_Server* server = app->Server();
    testgame::GoRace();
    Frames(5);
    cl_GameClient* client = app->Client();
    cam_Manager* cameras = cam_Manager::Get();
    cl_Car* own = client->FindPlayerCar(0);
    ASSERT_NE(own, nullptr);

    // The cockpit view marks the car in-car: the player camera hides the sun's glow and
    // the rain's drops for it; the chase view shows them again.
    cam_PlayerView* camera = client->PlayerCamera();
    ASSERT_NE(camera, nullptr);
    camera->GetCarView(0)->SetViewMode(1);
    Frames(2);
    EXPECT_EQ(own->ViewInCar(), 1);
    EXPECT_EQ(sky_Sun::Get()->IsHidden(), 1);
    EXPECT_EQ(wx_Weather::Get()->GetRain()->IsEnabled(), 0);
    camera->GetCarView(0)->SetViewMode(0);
    Frames(2);
    EXPECT_EQ(own->ViewInCar(), 0);
    EXPECT_EQ(sky_Sun::Get()->IsHidden(), 0);
    EXPECT_EQ(wx_Weather::Get()->GetRain()->IsEnabled(), 1);

    // Without a TV director the view button cycles the player camera's positions.
    EXPECT_EQ(ViewButtonToTheDirector(client), -1);

    // Director mode on and off without a director: the director camera, then the
    // player camera back.
    server->SendSessionStateChange();
    Frames(1);
    EXPECT_EQ(cameras->GetCurrent(), client->DirectorCamera());
    server->SendSessionStateChange();
    Frames(1);
    EXPECT_EQ(cameras->GetCurrent(), client->PlayerCamera());

    // With a TV director: past the last position the view button goes on to the
    // director camera; director mode on hides the captions of a director made then,
    // and off shows them and views the leader. The director's screen is whole: the sun
    // is shown.
    sky_Sun::Get()->SetHidden(1);
    server->SendStartPresentation();
    app->Tick(0);  // the message taken, no camera drawn yet
    EXPECT_EQ(sky_Sun::Get()->IsHidden(), 0);
    Frames(1);
    ASSERT_NE(client->TvDirector(), nullptr);
    client->TvDirector()->SetAutoSwitch(0);
    EXPECT_GT(ViewButtonToTheDirector(client), 0);
    EXPECT_EQ(cameras->GetCurrent(), client->DirectorCamera());
    server->SendSessionStateChange();
    Frames(1);
    server->SendStartPresentation();
    Frames(1);
    ASSERT_NE(client->TvDirector(), nullptr);
    client->TvDirector()->SetAutoSwitch(0);
    EXPECT_EQ(client->TvDirector()->Hidden(), 1) << "made while director mode is on";
    server->SendSessionStateChange();
    Frames(1);
    EXPECT_EQ(client->TvDirector()->Hidden(), 0);
    ASSERT_NE(client->GetViewedCar(0), nullptr);
    EXPECT_EQ(client->GetViewedCar(0)->RacePosition(), 0);
    EXPECT_EQ(cameras->GetCurrent(), client->DirectorCamera()) << "the director keeps its camera";

    // The player's car stops racing: its session-end strip goes.
    ASSERT_NE(client->SessionEndMessage(), nullptr);
    server->SendCarFinishedEvent(own->Id());
    Frames(1);
    EXPECT_EQ(client->SessionEndMessage(), nullptr);

    app->EndSession();
    delete race;
  });
}

// The trackside people made with the players' views (message 40) count the controlled
// cars, except in a single race (game type 0) and a demo race (7): the cockpit sits the
// player's driver in a quick race (5) and no driver in the other two, though a player's
// car is there in each.
TEST(GameClientPresentation, TheTracksidePeopleCountNoControlledCarInTheSingleAndDemoRaces) {
  testgame::OnDemoMachine([] {
    const struct {
      int gameType;
      bool driver;
    } kCases[] = {{5, true}, {0, false}, {7, false}};
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.gameType);
      race_GrandPrix* race = testgame::StartMelbourneRace(2, 0, 1, c.gameType);
      ASSERT_NE(race, nullptr);
      Frames(2);
      cl_Car* own = g_GameApp->Client()->FindPlayerCar(0);
      ASSERT_NE(own, nullptr);
      sko_Cockpit* cockpit = sko_Cockpit::Get();
      ASSERT_NE(cockpit, nullptr);
      EXPECT_EQ(cockpit->DriverId(), c.driver ? own->SkoDriverId() : -1);
      g_GameApp->EndSession();
      delete race;
    }
  });
}
