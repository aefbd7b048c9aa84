// Pictures of the race cameras from a scripted race on the demo disc's Melbourne: the
// player's car, driven by the computer (autopilot), seen from view modes 0, 2 (the cockpit,
// whose mirror pass runs before the scene) and 4, with the flag panel halfway through
// unrolling and the corner sign of a right-hand hint, and the cockpit's mirror with a
// car standing behind (the mirror's own picture too); the split screen of two players;
// and the pit and rail cameras on the player's car put in its pit box and in the pit
// lane. The HUD is hidden, so that the pictures hold the cameras' own drawing over the
// scene. Also the director camera's cut for a car that has passed no camera event.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/maths/Matrix33R.h"
#include "core/maths/crt_Random.h"
#include "core/system/Options.h"
#include "game/app/HiddenMenu.h"
#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_CarView.h"
#include "platform/display/Display.h"
#include "platform/gs/GsMemory.h"
#include "render/device/RenderDevice.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/mesh/LodMeshFxRenderable.h"
#include "render/model/Animation.h"
#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_Scene.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/col_TrackSurface.h"
#include "server/physics/crv_CurveSet.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Rules.h"
#include "server/race/vantrasv_Server.h"
#include "tests/game/DemoRaceMachine.h"
#include "tests/support/GoldenImage.h"
#include "tv/camera/cam_Pit.h"
#include "tv/camera/cam_PlayerView.h"
#include "tv/camera/cam_RaceDirector.h"
#include "tv/camera/cam_TwoPlayer.h"
#include "tv/camera/cam_Rail.h"
#include "world/lights/trk_StartLights.h"
#include "world/skinned/sko_Manager.h"
#include "world/sky/sky_Sun.h"

namespace {

using testgame::OnDemoMachine;
using testgame::Shown;

// A race on Melbourne of two cars, the first (and with two players the second) a
// player's, driven by the computer; started at once, as "runsession" starts one.
race_GrandPrix* StartRace(int players) {
  g_Options.aids[4] = 1;      // the next-corner sign
  g_Options.cameraView = 0;  // the one-player camera starts in mode 0
  race_GrandPrix* race = testgame::StartMelbourneRace(2, 0, players);
  if (race == nullptr) return nullptr;
  vantrasv_Server* server = g_GameApp->Server();
  testgame::GoRace();
  // The client hears of its cars and makes its camera and HUD; the application hands
  // the players' cars to their players (autopilot off); then the computer takes them
  // all, as "autopilot 1" does.
  for (int i = 0; i < 3; ++i) g_GameApp->Tick(1);
  for (vantrasv_CarDynamics* car : server->Simulator().Cars()) car->SetAutopilot(1);
  return race;
}

void Frames(int n) {
  for (int i = 0; i < n; ++i) g_GameApp->Tick(1);
}

void ExpectCameraGolden(const host::gs::Picture& picture, const char* name) {
  testsupport::ExpectGolden(picture, std::string(VANTRA_CAMERA_GOLDEN_DIR) + "/" + name);
}

// The player's server car moved to (x, z) facing along +z, at rest, the computer no
// longer driving it; a few frames let the client see it there.
void PutCar(vantrasv_CarDynamics* car, float x, float z) {
  car->SetAutopilot(0);
  col_TrackSurface* surface = col_TrackSurface::Get();
  Vec4 place{x, 0.0f, z, 1.0f};
  int hint = surface->Locate(-1, x, z);
  ASSERT_GE(hint, 0);
  surface->HeightAt(place, hint);
  place.y += 0.3f;
  Matrix33R facing{};
  facing.m[0][0] = 1.0f;
  facing.m[1][1] = 1.0f;
  facing.m[2][2] = 1.0f;
  car->SetPositionAndOrientation(place, facing, hint);
}

}  // namespace

TEST(RaceCameraGolden, OnePlayerViewsFlagAndCornerSign) {
  host::gs::Picture mode0, mode2, mode4, flag, corner, behind, mirror;
  OnDemoMachine([&] {
    race_GrandPrix* race = StartRace(1);
    cl_GameClient* client = g_GameApp->Client();
    cam_PlayerView* camera = client->PlayerCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(cam_Manager::Get()->GetCurrent(), camera);
    hud_DisplayMode::Get()->HideHud();
    hud_CarView* view = camera->GetCarView(0);
    Frames(37);
    EXPECT_EQ(view->GetViewMode(), 0);
    mode0 = Shown();
    // The view button twice: the cockpit with its mirror.
    client->NextView(0);
    client->NextView(0);
    Frames(2);
    EXPECT_EQ(view->GetViewMode(), 2);
    mode2 = Shown();
    // Looking back.
    client->SetHeldView(0, 1);
    Frames(2);
    EXPECT_EQ(view->GetViewMode(), 4);
    mode4 = Shown();
    client->SetHeldView(0, 0);
    EXPECT_EQ(view->GetViewMode(), 2);
    client->NextView(0);
    EXPECT_EQ(view->GetViewMode(), 0);
    // A yellow flag: 10 frames of slide, 10 of pause, then 5 of the 10 of unrolling.
    cl_Car* car = client->FindPlayerCar(0);
    ASSERT_NE(car, nullptr);
    view->ShowFlag(0, 0xFFFFFF00u, 0, car->ViewClientTime() + 30.0f);
    Frames(25);
    EXPECT_EQ(view->GetUnroll(), 70);
    flag = Shown();
    // A right-hand hint of kind 3 (the track's "aid r3"): the sign, its right-hand
    // icon mirrored, fully in after its third of a second.
    cl_Car::OnAidEvent(car, nullptr, 0, "r3", 1);
    Frames(25);
    EXPECT_EQ(view->GetCornerKind(), 2);
    EXPECT_EQ(view->GetCornerSide(), 1);
    corner = Shown();

    // The cockpit again, the two cars standing in the pit lane, the other one 5.5 m
    // behind the player's and 0.8 m to its left: the mirror's picture shows it, on the
    // left-hand glass.
    client->NextView(0);
    client->NextView(0);
    vantrasv_Server* server = g_GameApp->Server();
    vantrasv_CarDynamics* player = HiddenMenu_FirstPlayerCar(server);
    ASSERT_NE(player, nullptr);
    vantrasv_CarDynamics* other = nullptr;
    for (vantrasv_CarDynamics* c : server->Simulator().Cars())
      if (c != player) other = c;
    ASSERT_NE(other, nullptr);
    const float* box = sko_Manager::Get()->trackInfo.pitBoxes[car->ViewTeamNumber()];
    PutCar(player, box[0] + 4.0f, box[2]);
    PutCar(other, box[0] + 3.2f, box[2] - 5.5f);
    Frames(4);
    // Without the corner hint, the flag panel and the wrong-way sign the move set off.
    cl_Car::OnAidEvent(car, nullptr, 0, "off", 1);
    view->ClearIndicators();
    Frames(2);
    EXPECT_EQ(view->GetViewMode(), 2);
    behind = Shown();
    mirror.width = 128;
    mirror.height = 32;
    const u32 target = static_cast<u32>(RenderDevice_GetTargetTextureBase());
    for (u32 y = 0; y < 32; ++y)
      for (u32 x = 0; x < 128; ++x) mirror.rgba.push_back(host::gs::ReadPixel(host::gs::kPsmCt32, target, 2, x, y) | 0xff000000u);
    g_GameApp->EndSession();
    delete race;
  });
  ExpectCameraGolden(mode0, "mode0.png");
  ExpectCameraGolden(mode2, "mode2_mirror.png");
  ExpectCameraGolden(mode4, "mode4.png");
  ExpectCameraGolden(flag, "flag_unrolling.png");
  ExpectCameraGolden(corner, "corner_sign_right.png");
  ExpectCameraGolden(behind, "mode2_car_behind.png");
  ExpectCameraGolden(mirror, "mirror_car_behind.png");
}

TEST(RaceCameraGolden, SplitScreenPitAndRailCameras) {
  host::gs::Picture split, pit, rail;
  OnDemoMachine([&] {
    race_GrandPrix* race = StartRace(2);
    cl_GameClient* client = g_GameApp->Client();
    cam_PlayerView* camera = client->PlayerCamera();
    ASSERT_NE(camera, nullptr);
    hud_DisplayMode::Get()->HideHud();
    Frames(37);
    EXPECT_EQ(camera->GetCarView(0)->GetViewMode(), 8);
    EXPECT_EQ(camera->GetCarView(1)->GetViewMode(), 8);
    split = Shown();

    // Player 0's car in its team's pit box, watched by the pit camera from position 0.
    vantrasv_Server* server = g_GameApp->Server();
    vantrasv_CarDynamics* serverCar = HiddenMenu_FirstPlayerCar(server);
    ASSERT_NE(serverCar, nullptr);
    cl_Car* car = client->FindPlayerCar(0);
    ASSERT_NE(car, nullptr);
    const float* box = sko_Manager::Get()->trackInfo.pitBoxes[car->ViewTeamNumber()];
    PutCar(serverCar, box[0], box[2]);
    Frames(3);
    cam_Pit* pitCamera = new cam_Pit(client, -1);
    pitCamera->SetTarget(0, car);
    cam_Manager::Get()->Add(pitCamera);
    cam_Manager::Get()->Select(pitCamera);
    pitCamera->SetPosition(0);
    Frames(2);
    EXPECT_EQ(client->ViewOverride(), 1);
    pit = Shown();

    // In the pit lane's fast lane, 30 m before the box: the server's rail-camera message
    // makes the client's rail camera current on the car.
    PutCar(serverCar, box[0] + 4.0f, box[2] - 30.0f);
    cam_Rail* railCamera = client->RailCamera();
    ASSERT_NE(railCamera, nullptr);
    // The lead comes from the C library's generator: one under 1.6 m keeps the standing
    // car in the frame.
    unsigned seed = 1;
    for (;; ++seed) {
      crt::srand(seed);
      if ((crt::rand() & 255) < 40) break;
    }
    crt::srand(seed);
    server->SendRailCamera(serverCar->ObjectIndex());
    Frames(1);
    EXPECT_EQ(cam_Manager::Get()->GetCurrent(), railCamera);
    EXPECT_EQ(railCamera->GetTarget(0), car);
    EXPECT_LT(railCamera->Lead(), 1.6f);
    Frames(19);
    rail = Shown();
    cam_Manager::Get()->Select(camera);
    cam_Manager::Get()->Remove(pitCamera);
    delete pitCamera;
    g_GameApp->EndSession();
    delete race;
  });
  ExpectCameraGolden(split, "split_screen.png");
  ExpectCameraGolden(pit, "pit_camera_box.png");
  ExpectCameraGolden(rail, "rail_camera_pit_lane.png");
}

namespace {

// What the LOD meshes' chrome pass finds on: a renderable of its layer that notes the
// switch each time the layer is drawn.
class ChromeProbe : public scn_Renderable {
 public:
  ChromeProbe() : scn_Renderable(LAYER_LODMESHFX) {}
  void Draw() override { seen.push_back(g_LodMeshFxEnabled); }
  std::vector<int> seen;
};

}  // namespace

// The split screen draws its two views in three passes: the chrome pass of the LOD
// meshes is off while it draws them (and on again afterwards), and the figures'
// animation clock, whose layer both views and the whole screen draw, still advances
// 16 ms a drawn frame. Message 40 with two players tells the sun that the screen is
// split (its glow off until a camera sets it for a view).
TEST(RaceCameraGolden, TheSplitScreenDrawsNoChromeAndItsClockAdvancesOnceAFrame) {
  OnDemoMachine([&] {
    g_Options.aids[4] = 1;
    g_Options.cameraView = 0;
    race_GrandPrix* race = testgame::StartMelbourneRace(2, 0, 2);
    ASSERT_NE(race, nullptr);
    g_GameApp->Tick(0);  // the views set up, nothing drawn yet
    EXPECT_EQ(sky_Sun::Get()->IsHidden(), 1);
    vantrasv_Server* server = g_GameApp->Server();
    testgame::GoRace();
    for (int i = 0; i < 3; ++i) g_GameApp->Tick(1);
    for (vantrasv_CarDynamics* car : server->Simulator().Cars()) car->SetAutopilot(1);
    ASSERT_NE(dynamic_cast<cam_TwoPlayer*>(g_GameApp->Client()->PlayerCamera()), nullptr);
    Frames(5);
    auto* probe = new ChromeProbe;
    const int clock = Anim_GetClock();
    Frames(10);
    EXPECT_EQ(Anim_GetClock() - clock, 10 * 16);
    EXPECT_EQ(probe->seen, std::vector<int>(20, 0)) << "two views a frame, the chrome off in both";
    EXPECT_EQ(g_LodMeshFxEnabled, 1);
    delete probe;
    g_GameApp->EndSession();
    delete race;
  });
}

// A quick race's grid of eight on Melbourne with the player's car sixth: the start
// sequence as message 44 runs it (one state a second), up to the third lamp group; the
// gantry has swung down in front of the player's camera (the car starts further back
// than fourth) and the track's floodlights shine their beams. The race is not started,
// so that no other source switches the lamps.
TEST(RaceCameraGolden, StartLightsOverAPlayerSixthOnTheGrid) {
  host::gs::Picture lamp3;
  OnDemoMachine([&] {
    g_Options.cameraView = 0;
    race_GrandPrix* race = testgame::StartMelbourneRace(8, 5);
    ASSERT_NE(race, nullptr);
    vantrasv_Server* server = g_GameApp->Server();
    server->Simulator().Resume();
    Frames(3);
    cl_GameClient* client = g_GameApp->Client();
    ASSERT_NE(client->PlayerCamera(), nullptr);
    hud_DisplayMode::Get()->HideHud();
    Frames(10);
    cl_Car* car = client->FindPlayerCar(0);
    ASSERT_NE(car, nullptr);
    EXPECT_GT(car->RacePosition(), 3);
    trk_StartLights* lights = trk_StartLights::Get();
    ASSERT_NE(lights->Gantry(), nullptr);
    EXPECT_EQ(lights->Beams().size(), 2u);
    for (int state : {6, 1, 2}) {
      lights->SetLamps(state, 1);
      Frames(60);
    }
    lights->SetLamps(3, 1);
    Frames(20);
    EXPECT_EQ(lights->Gantry()->HasOverlay(), 1);
    EXPECT_EQ(lights->Gantry()->GetState().groupsA[2].on, 1);
    lamp3 = Shown();
    g_GameApp->EndSession();
    delete race;
  });
  ExpectCameraGolden(lamp3, "start_lights_lamp3.png");
}

// The director's camera on a car that has passed no camera event since its numbers were
// reset (the start of a race or a time attack's run, the state a replay puts back): the
// camera in force at the car's place, the last whose stretch of racing line begins at or
// before it, is worked out from the track's camera events, so the director cuts to it
// and places its view at once instead of keeping a picture from nowhere.
TEST(RaceCameraGolden, TheDirectorFindsTheCameraOfACarThatHasPassedNoCameraEvent) {
  OnDemoMachine([&] {
    // The client cars' track-event handlers, as the program's start registers them.
    cl_Car::RegisterTrackEventHandlers();
    race_GrandPrix* race = StartRace(1);
    cl_GameClient* client = g_GameApp->Client();
    cam_RaceDirector* director = client->DirectorCamera();
    ASSERT_NE(director, nullptr);
    Frames(30);
    cl_Car* car = client->FindPlayerCar(0);
    ASSERT_NE(car, nullptr);
    car->Reset(0);
    Frames(1);
    ASSERT_EQ(car->TrackCamera(), -1);
    const int place = car->TrackLinePoint();
    ASSERT_GE(place, 0);
    // The camera whose stretch holds the place: the greatest start at or before it, else
    // (before the first start) the last stretch, which runs on across the line.
    int expected = -1, expectedStart = -1, last = -1, lastStart = -1;
    for (int i = 0; i < static_cast<int>(director->Positions().size()); ++i) {
      const int start = director->Positions()[static_cast<std::size_t>(i)].start;
      if (start > lastStart) last = i, lastStart = start;
      if (start >= 0 && start <= place && start > expectedStart) expected = i, expectedStart = start;
    }
    if (expected < 0) expected = last;
    ASSERT_GE(expected, 0);

    EXPECT_EQ(client->CameraCarNumber(car), expected) << "at racing-line point " << place;
    EXPECT_EQ(car->TrackCamera(), expected) << "the number is kept";
    car->Reset(0);
    Frames(1);
    ASSERT_EQ(director->SetTarget(0, car), 1);
    director->Advance();
    EXPECT_EQ(director->Position(), expected);
    EXPECT_GE(director->Shot(), 0);
    g_GameApp->EndSession();
    delete race;
  });
}
