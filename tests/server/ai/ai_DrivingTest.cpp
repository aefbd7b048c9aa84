// Computer drivers lapping a generated circuit on their own. The server's lap timing
// walks the cars' racing-line points and fires the track's events; here the test walks
// them itself (nearest point ahead, every event passed fired to its handlers), so the
// drivers can be watched before any race flow runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/files/RaceNames.h"
#include "core/system/Options.h"
#include "platform/ee/eekernel.h"
#include "render/device/Render_StartUp.h"
#include "server/ai/ai_Tracking.h"
#include "server/net/net_LoopbackServerTransport.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/trk_EventList.h"
#include "server/race/vantrasv_Server.h"
#include "tests/server/physics/CarFixture.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"

namespace {

// A frame's end, as the application's loop has one: the main thread sleeps until an
// alarm a line later wakes it (a machine whose threads never wait counts as stuck).
void WakeMain(s32, u16, void* thread) { iWakeupThread(static_cast<int>(reinterpret_cast<std::intptr_t>(thread))); }
void FrameWait() {
  SetAlarm(1, &WakeMain, reinterpret_cast<void*>(static_cast<std::intptr_t>(GetThreadId())));
  SleepThread();
}

// Set to print the lap times without checking them (to measure the drivers' pace).
bool g_Measure = false;

// Moves the record's point forward while the next point lies nearer the car, firing the
// racing line's events of every point passed.
void Walk(vantrasv_Server& server, vantrasv_CarDynamics& car) {
  const crv_Curve& line = *server.RacingLine();
  const trk_EventList* events = server.TrackState().racingLineEvents;
  ai_Tracking& r = *car.Tracking();
  const int n = line.PointCount();
  auto d2 = [&](int i) {
    const Vec4& p = line.Point(i);
    const float dx = p.x - car.Block().position.x, dz = p.z - car.Block().position.z;
    return dx * dx + dz * dz;
  };
  for (int k = 0; k < 40; ++k) {
    const int next = (r.linePoint + 1) % n;
    if (!(d2(next) < d2(r.linePoint))) break;
    r.linePoint = next;
    car.Tracker()->linePoint = next;
    if (next == 0) ++car.Tracker()->laps;
    if (events != nullptr) events->Fire(car.Tracker(), next, 1);
  }
}

// The road order: a ring by line point (laps counted).
void LinkRoad(std::vector<vantrasv_CarDynamics*>& cars) {
  std::vector<race_LapTracker*> order;
  for (vantrasv_CarDynamics* c : cars) order.push_back(c->Tracker());
  std::sort(order.begin(), order.end(),
            [](const race_LapTracker* a, const race_LapTracker* b) { return a->car->Tracking()->linePoint < b->car->Tracking()->linePoint; });
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i]->aheadOnRoad = order[(i + 1) % order.size()];
    order[i]->behindOnRoad = order[(i + order.size() - 1) % order.size()];
  }
}

// cars computer cars from a rolling grid on circuit index, for seconds: with checkLaps
// every car laps twice and none is restarted. The state hash every 60 steps.
std::vector<std::uint64_t> DriveLaps(int index, int kCars, int seconds, bool checkLaps, int skill = 3) {
  std::vector<std::uint64_t> hashes;
  const circuit::Circuit c = circuit::Generate(index);
  const std::size_t level = static_cast<std::size_t>(skill);
  const float reference = c.sectorTimes[0][level] + c.sectorTimes[1][level] + c.sectorTimes[2][level];
  const host::RunResult run = cartest::RunWithCars(
      [&] {
        Render_StartUp();
        g_Options.damage = 1;
        g_Options.aids[5] = 1;
        ai_Tracking::RegisterHandler();
        vantrasv_Server server(new net_LoopbackServerTransport, nullptr, "Vantra Game", 8, 1);
        const std::string base = names::kCircuits[index];
        // A race at the skill level: the track's grip for it.
        g_Options.skillLevel = skill;
        race_GrandPrix race(info_TrackList::Get()->Find(base.c_str()), nullptr, 3, 5, race_GrandPrix::kRace);
        server.RaceState().grandPrix = &race;
        server.SetDifficulty();
        server.LoadTrack(("tracks\\" + base + "\\" + base).c_str());
        const crv_Curve& line = *server.RacingLine();
        const int n = line.PointCount();
        std::vector<vantrasv_CarDynamics*> cars;
        for (int i = 0; i < kCars; ++i) {
          vantrasv_CarDynamics& car = *sim_Setup::Get().Car(i);
          car.Reset();
          car.RemoveAllPieces();
          car.SetPlayerIndex(-1);
          car.SetController(-1);
          car.SetObjectIndex(server.RegisterObject(&car, vantrasv_Server::kFirstPieceId));
          server.Simulator().AddCar(&car);
          car.Tracker()->Reset();
          car.Tracker()->car = &car;
          ai_Tracking& r = *car.Tracking();
          r.Reset();
          r.driver = car.Entry()->driver;
          r.team = car.Entry()->teamRecord;
          r.mode = ai_Tracking::kRace;
          r.following = 1;
          // Two by two, 10 m apart.
          const int p = (n + 60 - 10 * (i / 2) + (i % 2) * 3) % n;
          const Vec4 d = line.FlatDelta(p, 1);
          const float l = std::sqrt(d.x * d.x + d.z * d.z);
          Matrix33R rot{};
          rot.m[0][0] = d.z / l;
          rot.m[0][2] = -d.x / l;
          rot.m[1][1] = 1.0f;
          rot.m[2][0] = d.x / l;
          rot.m[2][2] = d.z / l;
          Vec4 at = line.Point(p);
          const float side = (i % 2 == 0 ? 2.5f : -2.5f);
          at.x += rot.m[0][0] * side;
          at.z += rot.m[0][2] * side;
          car.SetPositionAndOrientation(at, rot, server.GetPolygon(at.x, at.z));
          r.SetLinePoint(p);
          car.Tracker()->linePoint = p;
          cars.push_back(&car);
        }
        server.Simulator().Resume();
        const int steps = 60 * seconds;
        std::vector<int> lapStep(static_cast<std::size_t>(kCars) * 3, 0);
        for (int step = 0; step < steps; ++step) {
          LinkRoad(cars);
          server.Simulate();
          if (step % 30 == 29) FrameWait();
          if (step % 60 == 59) hashes.push_back(server.StateHash());
          for (int i = 0; i < kCars; ++i) {
            Walk(server, *cars[static_cast<std::size_t>(i)]);
            const int laps = cars[static_cast<std::size_t>(i)]->Tracker()->laps;
            if (laps >= 1 && laps <= 3 && lapStep[static_cast<std::size_t>(i * 3 + laps - 1)] == 0)
              lapStep[static_cast<std::size_t>(i * 3 + laps - 1)] = step;
          }
        }
        for (int i = 0; i < kCars && checkLaps; ++i) {
          const ai_Tracking& r = *cars[static_cast<std::size_t>(i)]->Tracking();
          const int first = lapStep[static_cast<std::size_t>(i * 3)];
          const int second = lapStep[static_cast<std::size_t>(i * 3 + 1)];
          const float lap = second > 0 ? static_cast<float>(second - first) / 60.0f : 0.0f;
          std::printf("%s car %d: laps %d, lap %.2f s (reference %.2f), restarts %d, damage %d\n", base.c_str(), i,
                      cars[static_cast<std::size_t>(i)]->Tracker()->laps, static_cast<double>(lap),
                      static_cast<double>(reference), r.restartCount, r.damage);
          if (g_Measure) continue;
          EXPECT_GE(cars[static_cast<std::size_t>(i)]->Tracker()->laps, 2) << i;
          EXPECT_EQ(r.restartCount, 0) << i;
          EXPECT_NEAR(lap, reference, reference * 0.05f) << i;
        }
        server.RaceState().grandPrix = nullptr;
      },
      circuit::CircuitFiles(c));
  EXPECT_EQ(run.status, 0) << run.text;
  return hashes;
}

TEST(ai_Driving, ComputerCarsLapAGeneratedCircuit) { DriveLaps(0, 8, 125, true); }

// Two machines in one process drive the same race: equal hashes every 60 steps.
TEST(ai_Driving, TwoMachinesDriveAlike) {
  const std::vector<std::uint64_t> first = DriveLaps(3, 8, 20, false);
  const std::vector<std::uint64_t> second = DriveLaps(3, 8, 20, false);
  ASSERT_EQ(first.size(), 20u);
  EXPECT_EQ(first, second);
}

}  // namespace

