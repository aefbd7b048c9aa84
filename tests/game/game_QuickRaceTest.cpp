// Whole race sessions of 22 computer drivers, as the quick-race runner starts them: the
// server, the loopback and the game client ticked without drawing, 30 steps a tick. A
// 3-lap race on a circuit ends with a classification entry for every car in the
// client's results, and a race started with its warm-up lap (game type 0) leaves the
// warm-up for the standing start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/console/con_Console.h"
#include "core/files/RaceNames.h"
#include "core/files/fs_FileSystem.h"
#include "core/memory/mem_Heap.h"
#include "core/system/Options.h"
#include "core/system/sys_StartUp.h"
#include "game/app/Game_StartUp.h"
#include "game/app/game_Application.h"
#include "game/client/cl_GameClient.h"
#include "platform/ee/eekernel.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/Server_StartUp.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"
#include "server/race/sv_RaceState.h"
#include "server/race/vantrasv_Server.h"
#include "tests/support/DiscImage.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/descriptions/DescriptionWriter.h"
#include "tools/descriptions/SetupWriter.h"
#include "tools/mkdisc/PackArchive.h"
#include "tools/model/CarModels.h"
#include "tools/model/WheelFiles.h"
#include "tools/track/CarShapes.h"
#include "tools/wad/PackWriter.h"
#include "world/weather/World_StartUp.h"

namespace {

// The end of a frame: the main thread sleeps until an alarm a line later wakes it, as the
// application's loop waits for its frame (machine time moves on; a machine whose clock
// never moves counts as stuck).
void WakeMain(s32, u16, void* thread) { iWakeupThread(static_cast<int>(reinterpret_cast<std::intptr_t>(thread))); }
void FrameWait() {
  SetAlarm(1, &WakeMain, reinterpret_cast<void*>(static_cast<std::intptr_t>(GetThreadId())));
  SleepThread();
}

// Runs body on a machine whose disc holds the race data, the cars (shapes, models and
// wheels) and circuit c; the client reports the missing landscape and goes on.
void OnMachine(int c, const std::function<void()>& body) {
  iso::Tree disc;
  wad::PackWriter pack;
  descriptions::AddDescriptions(pack);
  descriptions::AddSetups(pack);
  track::AddCarShapes(pack);
  circuit::AddCircuits(pack, {circuit::Generate(c)});
  mkdisc::AddPackArchive(disc, pack);
  model::AddDemoModels(disc);
  model::AddWheelFiles(disc);
  const std::string path = ::testing::TempDir() + "quick_race_" + std::to_string(getpid()) + ".iso";
  testsupport::WriteDiscWithModules(&disc, path);
  host::MachineOptions options;
  options.disc = path;
  const host::RunResult r = host::RunMachine(options, [&] {
    Sys_StartUp();
    Render_StartUp();
    World_StartUp();
    Server_StartUp();
    Game_StartUp();
    con_Console::Get()->Init();
    fs_FileSystem::Get().AddArchive(mkdisc::kPackArchiveName);
    Renderer::Get()->Init();
    // The track-event handlers the application registers when it runs.
    game_Application::RegisterTrackEventHandlers();
    body();
    Renderer::Get()->Shutdown();
    sim_Setup::Destroy();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  std::remove(path.c_str());
  EXPECT_EQ(r.status, 0) << r.text;
}

// The full field on circuit c for laps laps in game type gameType, started as the quick
// race runner starts it (every car the computer's), 30 steps a tick.
race_GrandPrix* StartRace(int c, int laps, int gameType) {
  auto* list = new race_DriverList;
  EXPECT_TRUE(list->LoadFile(descriptions::kFullFieldList));
  auto* race = new race_GrandPrix(info_TrackList::Get()->Find(names::kCircuits[c]), list, laps, gameType,
                                  race_GrandPrix::kRace);
  g_GameApp->NewSession();
  g_GameApp->RunRaceSession(race);
  g_GameApp->SetStepsPerTick(30);
  return race;
}

// Ticks until done() holds or the race clock passes limit seconds, drawing each tick
// when draw is 1; a frame wait every 60 ticks. Whether done() held.
bool TickUntil(float limit, const std::function<bool()>& done, int draw = 0) {
  for (long tick = 0; !done(); ++tick) {
    if (g_GameApp->RaceTime() > limit) return false;
    g_GameApp->Tick(draw);
    if (tick % 60 == 59) FrameWait();
  }
  return true;
}

class QuickRace : public ::testing::TestWithParam<int> {};

TEST_P(QuickRace, ThreeLapsOfTheFullFieldEndWithAnEntryForEveryCar) {
  const int c = GetParam();
  OnMachine(c, [&] {
    g_Options.rules = 1;
    g_Options.damage = 1;
    race_GrandPrix* race = StartRace(c, 3, 5);
    vantrasv_Server* server = g_GameApp->Server();
    const int cars = static_cast<int>(server->Simulator().Cars().size());
    EXPECT_EQ(cars, 22);
    // Three laps take under 6 minutes on every circuit; the classification follows
    // within seconds of the winner (it is shown; seeing it takes drawn frames and a
    // button).
    EXPECT_TRUE(TickUntil(600.0f, [&] { return g_GameApp->Client()->ClassificationScreen() != nullptr; }))
        << names::kCircuits[c] << ": the classification was not shown by " << g_GameApp->RaceTime() << " s";
    const race_Results* results = g_GameApp->Client()->Results();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->Count(), cars) << names::kCircuits[c];
    for (vantrasv_CarDynamics* car : server->Simulator().Cars()) {
      EXPECT_TRUE(results->Contains(car->ObjectIndex())) << names::kCircuits[c] << ": car " << car->ObjectIndex();
    }
    g_GameApp->EndSession();
    delete race;
  });
}

// Three of the shortest laps of the championship.
INSTANTIATE_TEST_SUITE_P(Circuits, QuickRace, ::testing::Values(0, 3, 9),
                         [](const ::testing::TestParamInfo<int>& param) { return std::string(names::kCircuits[param.param]); });

// Two machines in one process run the same 1-lap race, the first headless and the
// second drawn every tick (cameras, cars, wheels, shadows and effects, whose random
// draws are the client's own): the state hash is the same every 60 steps and the
// classification is the same, car for car and time for time.
TEST(QuickRaceDeterminism, ADrawnRaceAndAHeadlessOneRunTheSame) {
  struct Run {
    std::vector<std::uint64_t> hashes;
    std::vector<std::pair<int, float>> classification;
    int drawn = 0;
  };
  Run runs[2];
  runs[1].drawn = 1;
  for (Run& run : runs) {
    OnMachine(3, [&] {
      g_Options.rules = 1;
      g_Options.damage = 1;
      g_GameApp->SetRender(run.drawn);
      race_GrandPrix* race = StartRace(3, 1, 5);
      g_GameApp->SetStepsPerTick(60);
      vantrasv_Server* server = g_GameApp->Server();
      // The records are the host's: they outlive the machine.
      EXPECT_TRUE(TickUntil(600.0f, [&] {
        const std::uint64_t hash = server->StateHash();
        mem_HostAllocScope host;
        run.hashes.push_back(hash);
        return g_GameApp->Client()->ClassificationScreen() != nullptr;
      }, run.drawn));
      if (const race_Results* results = g_GameApp->Client()->Results()) {
        mem_HostAllocScope host;
        for (const race_ResultEntry* e : results->Entries()) run.classification.emplace_back(e->carId, e->time);
      }
      g_GameApp->EndSession();
      delete race;
    });
  }
  EXPECT_GT(runs[0].hashes.size(), 60u);
  EXPECT_EQ(runs[0].hashes, runs[1].hashes);
  EXPECT_EQ(runs[0].classification.size(), 22u);
  EXPECT_EQ(runs[0].classification, runs[1].classification);
}

TEST(WarmupLap, TheFullFieldLinesUpAndTheStandingStartFollows) {
  OnMachine(0, [&] {
    g_Options.rules = 1;
    g_Options.damage = 1;
    race_GrandPrix* race = StartRace(0, 3, 0);
    vantrasv_Server* server = g_GameApp->Server();
    const sv_RaceState& state = server->RaceState();
    EXPECT_EQ(state.startMode, sv_RaceState::kWarmupLapStart);
    EXPECT_EQ(state.setupCount, 1);
    // The warm-up lap ends with the field lined up on the grid; the grid is set up again
    // for a standing start and the lights go out.
    EXPECT_TRUE(TickUntil(400.0f, [&] { return state.setupCount == 2 && race->startTime > 0.0f; }))
        << "set-ups " << state.setupCount << ", start mode " << state.startMode << " at " << g_GameApp->RaceTime()
        << " s";
    EXPECT_EQ(state.startMode, sv_RaceState::kStandingStart);
    for (vantrasv_CarDynamics* car : server->Simulator().Cars()) {
      EXPECT_EQ(car->Tracking()->mode, ai_Tracking::kRace) << "car " << car->ObjectIndex();
    }
    g_GameApp->EndSession();
    delete race;
  });
}

}  // namespace
