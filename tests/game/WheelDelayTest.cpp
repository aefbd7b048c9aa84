// A steering wheel's delay in a drawn race, through the game's own wiring: the wheel
// kit's reads on the wheel manager's worker thread, which runs below the main thread and
// only while the main thread waits for the frame's end. With the race's frames on time
// and the race seen from the player's car (whose force effects are sent every frame, so
// a read's result is taken in the same wait) every change of the wheel reaches the
// player's car on the server within two drawn frames; frames running late (the worker
// starved) would hold it back for many.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/system/Options.h"
#include "game/app/game_Application.h"
#include "platform/host/Host.h"
#include "platform/machine/EeGameCode.h"
#include "platform/lgdev/LgDevHost.h"
#include "render/device/RenderDevice_Frame.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_Rules.h"
#include "server/race/vantrasv_Server.h"
#include "tests/game/DemoRaceMachine.h"

namespace {

float CarSteering(const vantrasv_CarDynamics* car) {
  int mode = 0, buttons = 0;
  float steering = 0.0f, throttle = 0.0f, brake = 0.0f;
  car->GetControlRecord(mode, steering, throttle, brake, buttons);
  return steering;
}

void SetWheelByte(int device, int offset, std::uint8_t value) {
  host::HostCodeScope scope;
  host::lgdev::SetRecordByte(device, offset, value);
}

}  // namespace

// A quick race of two cars on Melbourne, the player's on wheel 0 with the accelerator
// down: after the start the wheel is turned four times, a second apart; each turn
// reaches the car within two drawn frames, and no run of late frames lowers the
// detail.
TEST(WheelDelay, ATurnOfTheWheelReachesTheCarWithinTwoDrawnFrames) {
  testgame::OnDemoMachine([] {
    g_Options.controller[0] = 1;
    int wheel = 0;
    {
      host::HostCodeScope scope;
      wheel = host::lgdev::AttachDevice(18, 2);
    }
    race_GrandPrix* race = testgame::StartMelbourneRace(2, 0);
    ASSERT_NE(race, nullptr);
    game_Application* app = g_GameApp;
    vantrasv_Server* server = app->Server();
    testgame::GoRace();
    SetWheelByte(wheel, 2, 0);  // the accelerator down
    for (int i = 0; i < 60; ++i) app->Tick(1);
    const vantrasv_CarDynamics* car = server->GetControlledCar(0);
    ASSERT_NE(car, nullptr);
    for (const std::uint8_t turn : {150, 110, 160, 128}) {
      const float before = CarSteering(car);
      SetWheelByte(wheel, 1, turn);
      int frames = 0;
      while (frames < 120 && CarSteering(car) == before) {
        app->Tick(1);
        ++frames;
      }
      EXPECT_LE(frames, 2) << "wheel turned to " << static_cast<int>(turn);
      for (int i = 0; i < 60; ++i) app->Tick(1);
    }
    EXPECT_EQ(g_DetailFactor, 1.0f);
    app->EndSession();
    delete race;
    g_Options.controller[0] = 0;
  });
}
