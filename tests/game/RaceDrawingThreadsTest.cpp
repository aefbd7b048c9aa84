// Race frames of the game on the GS model's drawing threads: frames of a race of 22
// cars on the demo disc's Melbourne (landscape, sky, cars, HUD, the render device's
// targets), captured as --gs-capture captures them, replayed into the GS model on 1, 2,
// 4 and 8 drawing threads, leave the same bytes in every byte of local memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/app/game_Application.h"
#include "platform/display/Display.h"
#include "platform/gif/GifCapture.h"
#include "platform/gs/Gs.h"
#include "platform/gs/GsMemory.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_Rules.h"
#include "server/race/vantrasv_Server.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "tests/game/DemoRaceMachine.h"

namespace {

void Frames(int n) {
  for (int i = 0; i < n; ++i) g_GameApp->Tick(1);
}

// The frame the program shows next, captured into path.
void Capture(const std::string& path) {
  host::display::CaptureFrame(host::display::FramesShown(), path);
  for (int i = 0; i < 4 && host::display::CapturePending(); ++i) Frames(1);
  EXPECT_FALSE(host::display::CapturePending()) << path;
}

TEST(RaceDrawingThreads, CapturedRaceFramesReplayTheSameOnEveryNumberOfThreads) {
  std::vector<std::string> paths;
  testgame::OnDemoMachine([&] {
    race_GrandPrix* race = testgame::StartMelbourneRace(22, 0);
    ASSERT_NE(race, nullptr);
    vantrasv_Server* server = g_GameApp->Server();
    testgame::GoRace();
    for (int i = 0; i < 3; ++i) g_GameApp->Tick(1);
    for (vantrasv_CarDynamics* car : server->Simulator().Cars()) car->SetAutopilot(1);
    // The grid, then the field under way.
    for (int k = 0; k < 2; ++k) {
      Frames(k == 0 ? 2 : 40);
      paths.push_back(::testing::TempDir() + "race_threads_" + std::to_string(getpid()) + "_" + std::to_string(k) +
                      ".gscap");
      Capture(paths.back());
    }
    g_GameApp->EndSession();
    delete race;
  });
  for (const std::string& path : paths) {
    host::gif::Capture capture;
    std::string error;
    ASSERT_TRUE(host::gif::ReadCaptureFile(path, &capture, &error)) << error;
    std::remove(path.c_str());
    std::vector<std::uint8_t> one;
    for (int threads : {1, 2, 4, 8}) {
      host::gs::SetDrawingThreads(threads);
      ASSERT_TRUE(host::gif::LoadCaptureState(capture, &error)) << error;
      host::gif::ReplayCaptureWrites(capture);
      const std::uint8_t* memory = host::gs::LocalMemory();
      if (threads == 1)
        one.assign(memory, memory + host::gs::kLocalMemorySize);
      else
        EXPECT_EQ(std::memcmp(memory, one.data(), one.size()), 0) << path << ", " << threads << " threads";
    }
    EXPECT_GT(capture.writes.size(), 10000u) << path;
  }
  host::gs::SetDrawingThreads(1);
}

}  // namespace
