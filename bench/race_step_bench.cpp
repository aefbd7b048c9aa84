// The race server's fixed step on the first generated circuit: 1, 8 and 22 cars launched
// from the grid, each held to the racing line by a simple line follower, so that they
// drive, bunch up and touch. Reported per step: the time of each phase of the step (the
// pieces and failures, the track progress, the drivers and driving step, the collisions
// and contact, the cars' integration), the track surface's fallback scans, and the pair
// set's size and churn (pairs made and dropped), and the heap allocations per step
// beside the pairs made (a pair's node is the only allocation a step should make).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "core/files/RaceNames.h"
#include "core/files/fs_FileSystem.h"
#include "core/memory/mem_Heap.h"
#include "core/system/Options.h"
#include "core/system/sys_StartUp.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "server/net/net_LoopbackServerTransport.h"
#include "server/physics/col_PairSet.h"
#include "server/physics/col_TrackSurface.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/Server_StartUp.h"
#include "server/race/info_Driver.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/sv_StepProfile.h"
#include "server/race/vantrasv_Server.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/descriptions/DescriptionWriter.h"
#include "tools/descriptions/SetupWriter.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"
#include "tools/mkdisc/PackArchive.h"
#include "tools/track/CarShapes.h"
#include "world/weather/World_StartUp.h"

namespace {

using Clock = std::chrono::steady_clock;

// The time spent in each phase of the step, from the step's own marks.
Clock::time_point g_PhaseStart[kStepPhases];
double g_PhaseSeconds[kStepPhases];

void OnPhase(int phase, int begin) {
  if (begin) {
    g_PhaseStart[phase] = Clock::now();
  } else {
    g_PhaseSeconds[phase] += std::chrono::duration<double>(Clock::now() - g_PhaseStart[phase]).count();
  }
}

// Runs body on a machine whose disc holds the race data, the car shapes and circuit 0.
template <typename Body>
void OnMachine(Body body) {
  iso::Tree disc;
  mkdisc::AddIopModules(disc);
  wad::PackWriter pack;
  descriptions::AddDescriptions(pack);
  descriptions::AddSetups(pack);
  for (auto& [name, bytes] : track::CarShapeFiles(track::kDefaultCarModel)) pack.Add(name, std::move(bytes));
  for (auto& [name, bytes] : circuit::CircuitFiles(circuit::Generate(0))) pack.Add(name, std::move(bytes));
  mkdisc::AddPackArchive(disc, pack);
  const std::string path = "/tmp/bench_race_step_" + std::to_string(getpid()) + ".iso";
  iso::WriteImageFile(disc, iso::WriteOptions{}, path);
  host::MachineOptions options;
  options.disc = path;
  // The steps run back to back, with no frames: no vertical blank wakes a thread, and the
  // machine's clock moves only with the steps' own waits on the scratchpad transfers, so
  // a long run would look like a deadlock.
  options.deadlockSeconds = 0;
  host::RunMachine(options, [&] {
    Sys_StartUp();
    Render_StartUp();
    World_StartUp();
    Server_StartUp();
    con_Console::Get()->Init();
    fs_FileSystem::Get().AddArchive(mkdisc::kPackArchiveName);
    body();
    sim_Setup::Destroy();
    return 0;
  });
  std::remove(path.c_str());
}

// The computer's controls of a car: towards the racing line 15 points ahead of the
// car's nearest point, full throttle up to 45 m/s.
void FollowLine(vantrasv_CarDynamics& car, const crv_Curve& line) {
  const sv_CarStateBlock& b = car.Block();
  const int here = line.NearestPoint(b.position);
  const Vec4& target = line.Point((here + 15) % line.PointCount());
  const float dx = target.x - b.position.x, dz = target.z - b.position.z;
  const float side = dx * b.rotation.m[0][0] + dz * b.rotation.m[0][2];
  const float ahead = dx * b.rotation.m[2][0] + dz * b.rotation.m[2][2];
  float steer = ahead > 0.0f ? 2.0f * side / (ahead + 1.0f) : (side > 0.0f ? 1.0f : -1.0f);
  steer = steer > 0.3f ? 0.3f : (steer < -0.3f ? -0.3f : steer);
  // The script drives the car in place of its driver: its inputs are left as they are by
  // the driving step, as a ghost's are.
  car.SetController(-2);
  car.SetInputs(car.Entry()->trackInUse->steeringAngle * steer, b.speed < 45.0f ? 1.0f : 0.0f, 0.0f, 0.0f);
}

void BM_RaceStep(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  OnMachine([&] {
    g_Options.rules = 1;  // no neutral before the start
    g_Options.damage = 1;
    vantrasv_Server server(new net_LoopbackServerTransport, nullptr, "Vantra Game", 8, 1);
    sim_Setup& setup = sim_Setup::Get();
    auto* drivers = new race_DriverList;
    for (int i = 0; i < cars; ++i) drivers->Add(new race_DriverEntry(setup.Entry(i)->driver->name));
    race_GrandPrix gp(info_TrackList::Get()->Find(names::kCircuits[0]), drivers, 5, 0, race_GrandPrix::kRace);
    server.StartSession(&gp);
    server.Simulator().Resume();
    const crv_Curve& line = *server.RacingLine();

    for (double& s : g_PhaseSeconds) s = 0.0;
    col_TrackSurface::ResetCounts();
    col_PairSet::ResetCounts();
    sv_StepProfile::s_Listener = &OnPhase;
    double pairs = 0.0;
    const int allocationsBefore = Mem_GlobalHeap().Allocations() + Mem_SmallHeap().Allocations();
    for (auto _ : state) {
      for (vantrasv_CarDynamics* car : server.Simulator().Cars()) FollowLine(*car, line);
      server.Simulate();
      pairs += col_PairSet::Count();
    }
    sv_StepProfile::s_Listener = nullptr;
    const int allocations = Mem_GlobalHeap().Allocations() + Mem_SmallHeap().Allocations() - allocationsBefore;
    const double steps = static_cast<double>(state.iterations());
    static constexpr const char* kNames[kStepPhases] = {"pieces_us", "progress_us", "think_us", "collision_us",
                                                        "integrate_us"};
    for (int p = 0; p < kStepPhases; ++p) state.counters[kNames[p]] = 1e6 * g_PhaseSeconds[p] / steps;
    state.counters["fallback_scans"] = static_cast<double>(col_TrackSurface::FallbackScans()) / steps;
    state.counters["pairs"] = pairs / steps;
    state.counters["pair_churn"] =
        static_cast<double>(col_PairSet::AddCount() + col_PairSet::RemoveCount()) / steps;
    // Every allocation of the step against the pair set's new pairs (its nodes are the
    // step's only expected allocations).
    state.counters["allocs"] = static_cast<double>(allocations) / steps;
    state.counters["pair_adds"] = static_cast<double>(col_PairSet::AddCount()) / steps;
    state.counters["cars"] = static_cast<double>(server.Simulator().Cars().size());
    state.SetItemsProcessed(state.iterations());
  });
}
BENCHMARK(BM_RaceStep)->Arg(1)->Arg(8)->Arg(22)->Unit(benchmark::kMicrosecond);

}  // namespace

