// A whole quick race session of 22 computer cars, as the game runs one without drawing:
// the race server, the loopback and the whole game client (cars with their pieces, wheels,
// shadows and effects, the track events of the camera list), ticked by the application at
// 1 and at 30 simulation steps per tick, over the race's first five minutes; and the host
// time of a drawn frame of that race (BM_QuickRaceDrawnFrame). Reported: simulated
// car-seconds (every car of the field, and the cars still running) per wall second, and
// per second of the process's processor time (every thread) and of the machine thread's
// own (the steadiest figure on a shared machine, where the wall time also holds the
// waits for a processor); the wall time of the ends of frames and the host threads'
// hand-overs per step; per step, the mean, 99th
// percentile and largest time of each phase of the step (failures and pieces, track
// progress, the drivers and driving, collision and contact, the cars'
// integration); the track surface's fallback triangle scans and the curves' full
// searches per step, the pair set's churn, the largest message record and the heap
// allocations per step.
//
// BM_ReplaySnapshot measures the instant replay's snapshot of the whole simulation: its
// size, and the time to save one and to put it back.
//
// With VANTRA_BENCH_ALL_CIRCUITS set, BM_QuickRaceEveryCircuit also races 3 laps on every
// circuit of the championship and counts the cars without a classification entry (0
// expected).
//
// With VANTRA_BENCH_HASH_TRAIL set, BM_QuickRaceHashTrail races 3 laps on three circuits
// at 1 step per tick and prints the server's state hash every 600 steps and the
// classification: a change meant only to make the session faster must leave the trail
// as it was.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "core/files/RaceNames.h"
#include "core/files/fs_FileSystem.h"
#include "core/memory/mem_Heap.h"
#include "core/system/Options.h"
#include "game/app/Game_StartUp.h"
#include "game/app/game_Application.h"
#include "game/car/car_ShadowRenderer.h"
#include "game/car/whl_WheelRenderer.h"
#include "game/client/cl_GameClient.h"
#include "render/camera/cam_Manager.h"
#include "platform/ee/eekernel.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "render/device/Renderer.h"
#include "server/ai/ai_Tracking.h"
#include "server/net/net_Message.h"
#include "server/physics/col_PairSet.h"
#include "server/physics/col_TrackSurface.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/sv_StateBuffer.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"
#include "server/race/sv_StepProfile.h"
#include "server/race/vantrasv_Server.h"
#include "tests/support/RaceTicks.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/descriptions/DescriptionWriter.h"
#include "tools/descriptions/SetupWriter.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/DemoDisc.h"
#include "tools/mkdisc/IopModules.h"
#include "tools/mkdisc/PackArchive.h"
#include "tools/track/CarShapes.h"
#include "bench/BenchIterations.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each phase's time in the step under way, and every step's.
Clock::time_point g_PhaseStart[kStepPhases];
double g_StepPhase[kStepPhases];
std::vector<double> g_Steps[kStepPhases];

void OnPhase(int phase, int begin) {
  if (begin) {
    g_PhaseStart[phase] = Clock::now();
    return;
  }
  g_StepPhase[phase] += std::chrono::duration<double>(Clock::now() - g_PhaseStart[phase]).count();
  // The integration closes each sub-step; the step's last closes the step.
  static int closes = 0;
  if (phase == kPhaseSimulateCar && ++closes == 3) {
    closes = 0;
    // The records are the host's, not the machine's: they outlive it and are not counted
    // among the step's allocations.
    mem_HostAllocScope host;
    for (int p = 0; p < kStepPhases; ++p) {
      g_Steps[p].push_back(g_StepPhase[p]);
      g_StepPhase[p] = 0.0;
    }
  }
}

// The end of a frame, every 60 ticks, as the application's loop waits for its frame;
// the wait costs a thread hand-over and no more.
void FrameWait(long tick) {
  if (tick % 60 == 59) testsupport::FrameWait();
}

// The demo disc the benchmarks run on: the one named by VANTRA_DEMO_DISC, else one
// written once and removed at exit.
struct SessionDisc {
  std::string path;
  bool made = false;
  SessionDisc() : path(GivenDemoDisc()) {
    if (!path.empty()) return;
    path = "/tmp/bench_race_session_" + std::to_string(getpid()) + ".iso";
    iso::WriteImageFile(mkdisc::BuildDemoDisc(), mkdisc::DemoDiscOptions(), path);
    made = true;
  }
  ~SessionDisc() {
    if (made) std::remove(path.c_str());
  }
};

// Runs body on a machine with the demo disc (the race data, the cars' models and every
// circuit).
template <typename Body>
void OnMachine(Body body) {
  static const SessionDisc disc;
  host::MachineOptions options;
  options.disc = disc.path;
  // The ticks run back to back with nothing drawn: no vertical blank wakes a thread.
  options.deadlockSeconds = 0;
  const host::RunResult r = host::RunMachine(options, [&] {
    RunModuleStartups();
    con_Console::Get()->Init();
    fs_FileSystem::Get().AddArchive(mkdisc::kPackArchiveName);
    // The texture slots the client's track load uploads into are reserved by the
    // renderer's start, as in the game.
    Renderer::Get()->Init();
    // The track-event handlers the application registers when it runs: without them no
    // car passes a section, a pit event or the line.
    game_Application::RegisterTrackEventHandlers();
    body();
    Renderer::Get()->Shutdown();
    sim_Setup::Destroy();
    return 0;
  });
  if (r.status != 0) std::fprintf(stderr, "machine stopped (%d): %s\n", r.status, r.text.c_str());
}

// A quick race of the full field at circuit c, up to its start.
race_GrandPrix* StartQuickRace(int c, int laps, bool player = false) {
  auto* list = new race_DriverList;
  list->LoadFile(descriptions::kFullFieldList);
  if (player && list->Count() > 0) {
    // The first entry is player 0's, so that the race is seen through the player camera.
    list->At(0)->controller = 0;
    list->At(0)->player = 0;
  }
  auto* gp = new race_GrandPrix(info_TrackList::Get()->Find(names::kCircuits[c]), list, laps, 5, race_GrandPrix::kRace);
  g_GameApp->NewSession();
  g_GameApp->RunRaceSession(gp);
  return gp;
}

// The process's processor time so far (every thread: the machine's and the host's).
double ProcessSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The calling thread's processor time so far: the machine thread's own work, which other
// processes sharing the machine hardly move (unlike the wall time).
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void BM_QuickRaceSession(benchmark::State& state) {
  const int stepsPerTick = static_cast<int>(state.range(0));
  OnMachine([&] {
    g_Options.rules = 1;
    g_Options.damage = 1;
    race_GrandPrix* gp = StartQuickRace(0, 50);
    const int cars = static_cast<int>(g_GameApp->Server()->Simulator().Cars().size());
    g_GameApp->SetStepsPerTick(stepsPerTick);
    for (auto& steps : g_Steps) steps.clear();
    for (double& t : g_StepPhase) t = 0.0;
    col_TrackSurface::ResetCounts();
    col_PairSet::ResetCounts();
    crv_Curve::ResetCounts();
    net_Message::ResetLargestRecord();
    sv_StepProfile::s_Listener = &OnPhase;
    const float raceBefore = g_GameApp->RaceTime();
    const int allocationsBefore = Mem_GlobalHeap().Allocations() + Mem_SmallHeap().Allocations();
    double wall = 0.0;
    double waited = 0.0;  // in the ends of frames
    const host::HandOverCount handOversBefore = host::HandOvers();
    const std::uint64_t fieldsBefore = host::FieldCount();
    const std::uint64_t nowBefore = host::Now();
    long tick = 0;
    double runningCarSeconds = 0.0;
    const double processBefore = ProcessSeconds();
    const double threadBefore = ThreadSeconds();
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      const float before = g_GameApp->RaceTime();
      g_GameApp->Tick(0);
      const Clock::time_point ticked = Clock::now();
      FrameWait(tick++);
      const Clock::time_point end = Clock::now();
      wall += std::chrono::duration<double>(end - start).count();
      waited += std::chrono::duration<double>(end - ticked).count();
      runningCarSeconds += static_cast<double>(g_GameApp->Server()->RaceState().runningCars) *
                           static_cast<double>(g_GameApp->RaceTime() - before);
    }
    const double process = ProcessSeconds() - processBefore;
    const double thread = ThreadSeconds() - threadBefore;
    sv_StepProfile::s_Listener = nullptr;
    const int allocations = Mem_GlobalHeap().Allocations() + Mem_SmallHeap().Allocations() - allocationsBefore;
    {
      mem_HostAllocScope host;  // the counters outlive the machine
      const double simulated = static_cast<double>(g_GameApp->RaceTime() - raceBefore);
      const double steps = static_cast<double>(g_Steps[0].size() > 0 ? g_Steps[0].size() : 1);
      state.counters["car_s_per_s"] = wall > 0.0 ? static_cast<double>(cars) * simulated / wall : 0.0;
      // The same against the processor time of every thread of the process: what one
      // core to itself would give, whatever else shares the machine.
      state.counters["car_s_per_cpu_s"] = process > 0.0 ? static_cast<double>(cars) * simulated / process : 0.0;
      // The same against the machine thread's processor time alone.
      state.counters["car_s_per_thread_s"] =
          thread > 0.0 ? static_cast<double>(cars) * simulated / thread : 0.0;
      // Only the cars still in the race (a retired car stands and costs less).
      state.counters["running_car_s_per_s"] = wall > 0.0 ? runningCarSeconds / wall : 0.0;
      static constexpr const char* kNames[kStepPhases] = {"pieces", "progress", "think", "collision", "integrate"};
      for (int p = 0; p < kStepPhases; ++p) {
        double sum = 0.0, most = 0.0;
        for (double t : g_Steps[p]) {
          sum += t;
          most = std::max(most, t);
        }
        state.counters[std::string(kNames[p]) + "_mean_us"] = 1e6 * sum / steps;
        state.counters[std::string(kNames[p]) + "_p99_us"] = 1e6 * Percentile(g_Steps[p], 0.99);
        state.counters[std::string(kNames[p]) + "_max_us"] = 1e6 * most;
      }
      state.counters["fallback_scans"] = static_cast<double>(col_TrackSurface::FallbackScans()) / steps;
      state.counters["full_line_searches"] = static_cast<double>(crv_Curve::FullSearches()) / steps;
      state.counters["pair_churn"] = static_cast<double>(col_PairSet::AddCount() + col_PairSet::RemoveCount()) / steps;
      state.counters["largest_record"] = static_cast<double>(net_Message::LargestRecord());
      // The wall time of the ends of frames (the hand-over to the machine's other threads
      // and back), per step.
      state.counters["frame_wait_us_per_step"] = 1e6 * waited / steps;
      const host::HandOverCount handOvers = host::HandOvers();
      state.counters["hand_overs_per_step"] = static_cast<double>(handOvers.handOvers - handOversBefore.handOvers) / steps;
      state.counters["wake_ups_per_step"] = static_cast<double>(handOvers.wakeUps - handOversBefore.wakeUps) / steps;
      state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
      state.counters["cars"] = static_cast<double>(cars);
      // Where the race stands at the end: the cars still running and the leader's lap.
      vantrasv_Server* server = g_GameApp->Server();
      state.counters["running_cars"] = static_cast<double>(server->RaceState().runningCars);
      int leaderLap = 0;
      for (vantrasv_CarDynamics* car : server->Simulator().Cars()) {
        if (car->Tracker() != nullptr && car->Tracker()->laps > leaderLap) leaderLap = car->Tracker()->laps;
      }
      state.counters["leader_lap"] = static_cast<double>(leaderLap);
      state.counters["race_s"] = static_cast<double>(g_GameApp->RaceTime());
      state.counters["fields_per_step"] = static_cast<double>(host::FieldCount() - fieldsBefore) / steps;
      state.counters["machine_ms_per_step"] = 1e-6 * static_cast<double>(host::Now() - nowBefore) / steps;
      state.SetItemsProcessed(static_cast<std::int64_t>(steps));
    }
    g_GameApp->EndSession();
    delete gp;
  });
}
// The first five minutes of the race (18000 steps) at either rate, whatever the run's
// time limit: the field thins as cars retire, and a longer run would measure a field
// that has mostly stopped.
BENCHMARK(BM_QuickRaceSession)
    ->Arg(1)
    ->Iterations(BenchIterations(18000))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_QuickRaceSession)
    ->Arg(30)
    ->Iterations(BenchIterations(600))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same race drawn: one tick of the application with drawing on at 1 step a tick,
// the field seen through the player camera from the first car, which the computer
// drives (the cars' LOD meshes, wheels, shadows and
// effects, the landscape, the HUD and the sound sources' pass), the picture made by the
// GS model. Reported: the host's wall time of a drawn frame, and the machine time it
// stands for.
void BM_QuickRaceDrawnFrame(benchmark::State& state) {
  OnMachine([&] {
    g_Options.rules = 1;
    g_Options.damage = 1;
    g_GameApp->SetRender(1);
    race_GrandPrix* gp = StartQuickRace(0, 50, true);
    const int cars = static_cast<int>(g_GameApp->Server()->Simulator().Cars().size());
    g_GameApp->SetStepsPerTick(1);
    // The client binds the player's car and makes the player camera; then the computer
    // drives it, as "autopilot 1" does.
    for (int i = 0; i < 3; ++i) g_GameApp->Tick(1);
    for (vantrasv_CarDynamics* car : g_GameApp->Server()->Simulator().Cars()) car->SetAutopilot(1);
    // Under way: the field has left the grid.
    for (int i = 0; i < 600; ++i) g_GameApp->Tick(1);
    const std::uint64_t nowBefore = host::Now();
    long frames = 0;
    for (auto _ : state) {
      g_GameApp->Tick(1);
      ++frames;
    }
    {
      mem_HostAllocScope host;
      state.counters["cars"] = static_cast<double>(cars);
      // What the last frame drew: a camera, the wheels' treads and the shadows.
      state.counters["camera"] = cam_Manager::Get()->GetCurrent() != nullptr ? 1.0 : 0.0;
      state.counters["wheels_drawn"] = static_cast<double>(whl_WheelRenderer::Get()->DrawnTreads());
      state.counters["shadows_drawn"] =
          car_ShadowRenderer::Made() != nullptr ? static_cast<double>(car_ShadowRenderer::Made()->DrawnCount()) : 0.0;
      state.counters["machine_ms_per_frame"] =
          frames > 0 ? 1e-6 * static_cast<double>(host::Now() - nowBefore) / static_cast<double>(frames) : 0.0;
    }
    g_GameApp->EndSession();
    g_GameApp->SetRender(0);
    delete gp;
  });
}
BENCHMARK(BM_QuickRaceDrawnFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The instant replay's cost: one snapshot of the whole simulation saved (what the
// recorder does at every buffer switch, every 900 recorded frames) and put back (at the
// start of a replay and at each of its loops), with the full field 20 s into the race.
void BM_ReplaySnapshot(benchmark::State& state) {
  OnMachine([&] {
    g_Options.rules = 1;
    g_Options.damage = 1;
    race_GrandPrix* gp = StartQuickRace(0, 50);
    g_GameApp->SetStepsPerTick(1);
    for (long tick = 0; tick < 1200; ++tick) {
      g_GameApp->Tick(0);
      FrameWait(tick);
    }
    vantrasv_Server* server = g_GameApp->Server();
    sv_StateBuffer snapshot;
    double save = 0.0, restore = 0.0;
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      server->SaveReplayState(snapshot);
      const Clock::time_point saved = Clock::now();
      server->RestoreReplayState(snapshot);
      restore += std::chrono::duration<double>(Clock::now() - saved).count();
      save += std::chrono::duration<double>(saved - start).count();
      // The messages the restores write go out with the frame.
      server->Frame();
    }
    {
      mem_HostAllocScope host;
      const double n = static_cast<double>(state.iterations());
      state.counters["snapshot_bytes"] = static_cast<double>(snapshot.Size());
      state.counters["save_us"] = 1e6 * save / n;
      state.counters["restore_us"] = 1e6 * restore / n;
    }
    g_GameApp->EndSession();
    delete gp;
  });
}
BENCHMARK(BM_ReplaySnapshot)->Iterations(BenchIterations(200))->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QuickRaceEveryCircuit(benchmark::State& state) {
  for (auto _ : state) {
    int missing = 0;
    double carSeconds = 0.0, wall = 0.0;
    // A machine per circuit: each race starts from the start-up lists, as a run of the
    // game does.
    for (int c = 0; c < names::kCircuitCount; ++c) {
      OnMachine([&] {
        g_Options.rules = 1;
        g_Options.damage = 1;
        race_GrandPrix* gp = StartQuickRace(c, 3);
        g_GameApp->SetStepsPerTick(30);
        vantrasv_Server* server = g_GameApp->Server();
        const int cars = static_cast<int>(server->Simulator().Cars().size());
        const float raceBefore = g_GameApp->RaceTime();
        const Clock::time_point start = Clock::now();
        testsupport::TickUntilClassified(raceBefore + 1800.0f);
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        carSeconds += static_cast<double>(cars) * static_cast<double>(g_GameApp->RaceTime() - raceBefore);
        const race_Results* results = g_GameApp->Client()->Results();
        const int entries = results != nullptr ? results->Count() : 0;
        std::printf("%s: %d cars, %d classification entries, race time %.1f s\n", names::kCircuits[c], cars, entries,
                    static_cast<double>(g_GameApp->RaceTime()));
        missing += cars - entries;
        g_GameApp->EndSession();
        delete gp;
      });
    }
    mem_HostAllocScope host;
    state.counters["cars_without_entry"] = missing;
    state.counters["car_s_per_s"] = wall > 0.0 ? carSeconds / wall : 0.0;
  }
}
void BM_QuickRaceHashTrail(benchmark::State& state) {
  for (auto _ : state) {
    for (const int c : {0, 3, 9}) {
      OnMachine([&] {
        g_Options.rules = 1;
        g_Options.damage = 1;
        race_GrandPrix* gp = StartQuickRace(c, 3);
        g_GameApp->SetStepsPerTick(1);
        vantrasv_Server* server = g_GameApp->Server();
        // The hash after the first tick and every 600 ticks on, until the race is over.
        long ticks = 0;
        testsupport::TickUntil(600.0f, [&] {
          if (ticks > 0 && (ticks - 1) % 600 == 0) {
            const unsigned long long hash = server->StateHash();
            std::printf("%s %ld %016llx\n", names::kCircuits[c], ticks - 1, hash);
          }
          ++ticks;
          return testsupport::RaceClassified();
        });
        if (const race_Results* results = g_GameApp->Client()->Results()) {
          for (const race_ResultEntry* e : results->Entries())
            std::printf("%s car %d state %d laps %d time %.6f\n", names::kCircuits[c], e->carId, e->state, e->laps,
                        static_cast<double>(e->time));
        }
        g_GameApp->EndSession();
        delete gp;
      });
    }
  }
}
[[maybe_unused]] const bool g_HashTrail = std::getenv("VANTRA_BENCH_HASH_TRAIL") != nullptr &&
                          benchmark::RegisterBenchmark("BM_QuickRaceHashTrail", BM_QuickRaceHashTrail)
                                  ->Iterations(1)
                                  ->Unit(benchmark::kSecond) != nullptr;

// Races on every circuit take minutes: registered only when asked for.
[[maybe_unused]] const bool g_EveryCircuit = std::getenv("VANTRA_BENCH_ALL_CIRCUITS") != nullptr &&
                            benchmark::RegisterBenchmark("BM_QuickRaceEveryCircuit", BM_QuickRaceEveryCircuit)
                                    ->Iterations(1)
                                    ->Unit(benchmark::kSecond) != nullptr;

}  // namespace
