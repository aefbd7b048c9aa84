// A car's light follows the track under it in a race: on the demo disc's Melbourne the
// main grandstand shades the straight each side of the start line, so the player's car
// on pole is lit darker than the same car put back on the straight in the open. The
// light reaches the car's picture (a golden pair from the player's camera) and the
// figure the trackside objects read (cl_Car::SkoBrightness).
#include <gtest/gtest.h>

#include <string>

#include "core/system/Options.h"
#include "game/app/HiddenMenu.h"
#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "hud/display/hud_DisplayMode.h"
#include "render/mesh/LodMeshInstance.h"
#include "server/physics/col_TrackSurface.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/vantrasv_Server.h"
#include "tests/game/DemoRaceMachine.h"
#include "tests/support/GoldenImage.h"

namespace {

void Frames(int n) {
  for (int i = 0; i < n; ++i) g_GameApp->Tick(1);
}

// The shade byte of the surface triangle under the car's body.
int ShadeUnder(cl_Car* car) {
  const col_TrackSurface* surface = col_TrackSurface::Current();
  const Vec4 p = Matrix44::GetRow(car->Body()->m_Matrix, 3);
  const int t = surface->Locate(-1, p.x, p.z);
  return t >= 0 ? surface->Triangle(t).light : -1;
}

TEST(CarLighting, ACarInTheGrandstandsShadeIsDarkerThanInTheOpen) {
  host::gs::Picture shade, open;
  int shadeLight = 0, openLight = 0;
  testgame::OnDemoMachine([&] {
    g_Options.cameraView = 0;
    race_GrandPrix* race = testgame::StartMelbourneRace(1, 0);
    ASSERT_NE(race, nullptr);
    vantrasv_Server* server = g_GameApp->Server();
    server->Simulator().Resume();
    Frames(3);
    cl_GameClient* client = g_GameApp->Client();
    hud_DisplayMode::Get()->HideHud();
    cl_Car* car = client->FindPlayerCar(0);
    ASSERT_NE(car, nullptr);
    // On pole, in the shade: the light falls from 255 by 16 a frame and settles.
    Frames(16);
    EXPECT_LT(ShadeUnder(car), 128);
    shadeLight = car->SkoBrightness();
    shade = testgame::Shown();
    // 100 m back along the straight, behind the grandstand's end.
    vantrasv_CarDynamics* serverCar = HiddenMenu_FirstPlayerCar(server);
    ASSERT_NE(serverCar, nullptr);
    const Matrix44& body = car->Body()->m_Matrix;
    Vec4 place{body.m[3][0] - 100.0f * body.m[2][0], 0.0f, body.m[3][2] - 100.0f * body.m[2][2], 1.0f};
    int hint = col_TrackSurface::Current()->Locate(-1, place.x, place.z);
    ASSERT_GE(hint, 0);
    col_TrackSurface::Current()->HeightAt(place, hint);
    place.y += 0.3f;
    serverCar->SetPositionAndOrientation(place, serverCar->Orientation(), hint);
    Frames(12);
    EXPECT_GT(ShadeUnder(car), 128);
    openLight = car->SkoBrightness();
    open = testgame::Shown();
    g_GameApp->EndSession();
    delete race;
  });
  // The light's target is 32 + 0.4 t + 0.3 (g - 128) for the shade t (80 and 200) and
  // the light grid's byte g.
  EXPECT_LT(shadeLight + 30, openLight);
  testsupport::ExpectGolden(shade, std::string(VANTRA_GAME_GOLDEN_DIR) + "/car_in_shade.png");
  testsupport::ExpectGolden(open, std::string(VANTRA_GAME_GOLDEN_DIR) + "/car_in_open.png");
}

}  // namespace
