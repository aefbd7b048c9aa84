// The race scene as the game plays it, headless in virtual time: the program's own entry
// runs "play 5 melbourn" on the demo disc (a quick race of 22 cars, player 0's car driven
// by the computer as the developer variable "autopilot" does), so everything runs as in a
// race a person watches: the server's simulation and the computer drivers, the client's
// cars and effects, the cameras, HUD and TV presentation, the render chain down to the
// VIF, the VU1 microcode and the GS model, and the sound module on the I/O processor
// with the sound processor's mixing and the commentary.
//
// The race is left to run for a while (the start and the first corners), then a fixed
// number of drawn frames is measured; after them the game is told to quit the race.
// Reported: frames_per_s, drawn frames per wall second; frames_per_cpu_s, per second of
// the process's processor time (every host thread: the same figure on a machine shared
// with other work); x_real_time, the machine time those frames stand for over the wall
// time; machine_ms_per_frame; load_s, the wall time from boot to the measured stretch;
// peak_host_MB, the process's peak resident memory; gs_threads, the GS model's drawing
// threads (VANTRA_GS_THREADS, as --gs-threads takes it; 0, the default: automatic).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "game/app/Game_StartUp.h"
#include "game/app/game_Application.h"
#include "game/app/main.h"
#include "platform/display/Display.h"
#include "platform/gs/Gs.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/vantrasv_Server.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/DemoDisc.h"
#include "bench/BenchIterations.h"
#include "bench/BenchProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

// The stretch: frames of the race left to run first, then frames measured.
struct Stretch {
  long warm = 0;
  long measured = 0;
};

struct Measure {
  Stretch stretch;
  long raceFrames = 0;  // ticks since the race clock started
  Clock::time_point boot, start, end;
  double cpuStart = 0, cpuEnd = 0;
  std::uint64_t nowStart = 0, nowEnd = 0;
  std::uint64_t fieldsStart = 0, fieldsEnd = 0;
  int cars = 0;
  bool done = false;
};

Measure s_Measure;

// At the end of every tick of the application. Every tick of the race loop is drawn; the
// race's ticks are those after the server's clock has started.
void SceneTick() {
  Measure& m = s_Measure;
  game_Application* app = g_GameApp;
  if (m.done || app->Server() == nullptr || app->RaceTime() <= 0.0f) return;
  ++m.raceFrames;
  if (m.raceFrames == m.stretch.warm) {
    m.cars = static_cast<int>(app->Server()->Simulator().Cars().size());
    m.start = Clock::now();
    m.cpuStart = ProcessCpuSeconds();
    m.nowStart = host::Now();
    m.fieldsStart = host::FieldCount();
  } else if (m.raceFrames == m.stretch.warm + m.stretch.measured) {
    m.end = Clock::now();
    m.cpuEnd = ProcessCpuSeconds();
    m.nowEnd = host::Now();
    m.fieldsEnd = host::FieldCount();
    m.done = true;
    app->SetQuit(1);
  }
}

void BM_RaceScene(benchmark::State& state) {
  const std::string given = GivenDemoDisc();
  const std::string path =
      given.empty() ? "/tmp/bench_race_scene_" + std::to_string(getpid()) + ".iso" : given;
  if (given.empty()) {
    // The disc is made in a child process: making it (every model, circuit, sound and
    // movie of the demo disc, then the image) takes more host memory than the game does,
    // and the peak reported is the game's.
    const pid_t maker = fork();
    if (maker == 0) {
      iso::WriteImageFile(mkdisc::BuildDemoDisc(), mkdisc::DemoDiscOptions(), path);
      _exit(0);
    }
    int status = -1;
    if (maker < 0 || waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the demo disc was not made");
      return;
    }
  }
  const bool smoke = BenchIterations(2) == 1;
  const Stretch stretch = smoke ? Stretch{10, 30} : Stretch{600, 1200};
  double frames = 0, wall = 0, cpu = 0, machine = 0, fields = 0, load = 0;
  int cars = 0;
  for (auto _ : state) {
    s_Measure = Measure{};
    s_Measure.stretch = stretch;
    s_Measure.boot = Clock::now();
    host::MachineOptions options;
    options.disc = path;
    options.maxSeconds = 900;
    options.gsThreads = BenchGsThreads();
    const host::RunResult r = host::RunMachine(options, [&] {
      host::display::BootGraphics(options);
      RunModuleStartups();
      g_GameApp->SetTickHook(&SceneTick);
      std::vector<std::string> words = {"game", "+source_wad", "vantra_2001.wad", "+at", "0", "autopilot", "1",
                                        "+play", "5", "melbourn"};
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      return GameMain(static_cast<int>(words.size()), argv.data());
    });
    const Measure& m = s_Measure;
    if (r.status != 0 || !m.done) {
      state.SkipWithError(("the race scene did not run its frames: " + r.text).c_str());
      break;
    }
    frames += static_cast<double>(m.stretch.measured);
    wall += std::chrono::duration<double>(m.end - m.start).count();
    cpu += m.cpuEnd - m.cpuStart;
    machine += 1e-9 * static_cast<double>(m.nowEnd - m.nowStart);
    fields += static_cast<double>(m.fieldsEnd - m.fieldsStart);
    load += std::chrono::duration<double>(m.start - m.boot).count();
    cars = m.cars;
  }
  if (given.empty()) std::remove(path.c_str());
  if (frames > 0) {
    const double runs = static_cast<double>(state.iterations());
    state.counters["cars"] = cars;
    state.counters["gs_threads"] = host::gs::DrawingThreads();
    state.counters["frames_per_s"] = wall > 0 ? frames / wall : 0;
    state.counters["frames_per_cpu_s"] = cpu > 0 ? frames / cpu : 0;
    state.counters["x_real_time"] = wall > 0 ? machine / wall : 0;
    state.counters["machine_ms_per_frame"] = 1e3 * machine / frames;
    state.counters["fields_per_frame"] = fields / frames;
    state.counters["load_s"] = load / runs;
  }
  state.counters["peak_host_MB"] = PeakHostMegabytes();
}
BENCHMARK(BM_RaceScene)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
