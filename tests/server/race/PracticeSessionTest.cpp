// Practice and qualifying of the 22 computer cars of the championship on a generated
// circuit, the server ticked as the application's frame ticks it (the rules, the session
// update, one step, the frame with its timed events), without a client or drawing. The
// session control sends each car out for the runs its plan draws; every run drives out
// of the garage at the pit lane's pace, reaches the track and times its laps from the
// garage; no car stands still outside its garage; qualifying gives every car a time, and
// when its hour runs out with a player's car in the session, the grid follows the times
// and the player, who never drove out, starts last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/files/RaceNames.h"
#include "core/system/Options.h"
#include "core/system/sys_Application.h"
#include "platform/ee/eekernel.h"
#include "server/ai/ai_Tracking.h"
#include "server/net/net_LoopbackServerTransport.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"
#include "server/race/race_Rules.h"
#include "server/race/vantrasv_Server.h"
#include "tests/server/race/RaceDataDisc.h"

namespace {

constexpr int kCircuit = 0;
constexpr int kCars = 22;
// A car is sent out at its planned time unless the lane beside its garage is busy, a car
// went out less than 9 s before or it parked less than 30 s before: a run planned this
// long before the session's end has begun by then.
constexpr float kSendOutWait = 300.0f;
// The stuck-car watch takes at most two of its 10 s windows (14 s off the racing line)
// to move or take over a car that stands.
constexpr float kLongestStand = 30.0f;
// The pit lane's limit for a car driven out of its garage (40 mph), with room for the
// car's own overshoot.
constexpr float kGarageExitSpeed = 45.0f / 2.23694f;

void WakeMain(s32, u16, void* thread) { iWakeupThread(static_cast<int>(reinterpret_cast<std::intptr_t>(thread))); }
void FrameWait() {
  SetAlarm(1, &WakeMain, reinterpret_cast<void*>(static_cast<std::intptr_t>(GetThreadId())));
  SleepThread();
}

// The application whose steps-per-tick word the close-down writes.
class TestApp : public sys_Application {
 public:
  TestApp() : sys_Application("test") {}
  void Run() override {}
};

// What one car did in the session, watched tick by tick.
struct CarLog {
  float plans[4] = {};         // the run plan as drawn when the clock started
  std::vector<float> departures;  // the clock at each drive out of the garage
  std::vector<int> lapsAfter;  // laps timed since each departure
  std::vector<float> parkedFor;   // how long the car had stood in its garage at each
  std::vector<int> laneGap;       // pit-lane points to the nearest car driving by then
  float parkedAt = 0.0f;
  float fastestOutOfGarage = 0.0f;
  float longestStand = 0.0f;   // outside the garage, moving less than a metre
  int longestLap = 0;          // ms
  int lastState = ai_Tracking::kAutopilot;
  int lastLap = 0;
  Vec4 standAt{};
  float standSince = 0.0f;
};

struct Session {
  float end = 0.0f;  // the clock when the watch stopped
  std::vector<CarLog> cars;
  std::vector<int> bestLaps;      // ms, by tracker, when the session stopped
  std::vector<int> positions;     // the results' places, by tracker
  std::vector<int> gridPlaces;    // the drivers' grid places when the session stopped
  int timeUp = 0;                 // the race state's time-up word then
};

using Until = std::function<bool(const vantrasv_Server&)>;

// Runs a session of the given kind (game type 3, a weekend) for up to seconds of its
// clock, watching the cars until done holds; with runOnUntil the session then runs on,
// unwatched, until that holds. With player >= 0 that car is player 0's of client 0 (no
// client is connected, so it stays in its garage).
Session RunSession(int kind, float seconds, const Until& done, int player = -1, const Until& runOnUntil = nullptr) {
  Session out;
  TestApp app;
  ai_Tracking::RegisterHandler();
  race_LapTracker::RegisterHandler();
  g_Options.damage = 1;
  vantrasv_Server server(new net_LoopbackServerTransport, nullptr, "Vantra Game", 8, 1);
  sim_Setup& setup = sim_Setup::Get();
  auto* list = new race_DriverList;
  for (int i = 0; i < kCars; ++i) {
    auto* entry = new race_DriverEntry(setup.Entry(i)->driver->name);
    if (i == player) entry->controller = entry->player = 0;
    list->Add(entry);
  }
  race_GrandPrix gp(info_TrackList::Get()->Find(names::kCircuits[kCircuit]), list, 3, 3, kind);
  // As the weekend runner starts a session: set up, the rules, the clock.
  server.StartSession(&gp);
  server.Rules().Start(&server);
  server.Simulator().Resume();
  server.StartSessionClock();
  const sv_RaceState& state = server.RaceState();
  out.cars.resize(kCars);
  bool planned = false;
  bool watching = true;
  for (long tick = 0; server.Clock() < seconds; ++tick) {
    if (watching && done(server)) {
      watching = false;
      out.end = server.Clock();
    }
    if (!watching && (!runOnUntil || runOnUntil(server))) break;
    server.Rules().Tick();
    server.CheckWarmupLapCars();
    server.UpdateSession();
    server.Simulator().Simulate();
    server.Frame();
    if (tick % 60 == 59) FrameWait();
    if (!watching) continue;
    const float clock = server.Clock();
    for (int i = 0; i < kCars; ++i) {
      const race_LapTracker* t = state.lapTrackers[static_cast<std::size_t>(i)];
      vantrasv_CarDynamics* car = t->car;
      const ai_Tracking& r = *car->Tracking();
      CarLog& log = out.cars[static_cast<std::size_t>(i)];
      if (!planned && state.clockStarted) std::copy(std::begin(r.runTimes), std::end(r.runTimes), log.plans);
      if (log.lastState == ai_Tracking::kAutopilot && r.state == ai_Tracking::kLeavingGarage) {
        log.departures.push_back(clock);
        log.lapsAfter.push_back(0);
        log.parkedFor.push_back(clock - log.parkedAt);
        int gap = 1000;
        for (const race_LapTracker* other : state.lapTrackers) {
          const ai_Tracking& o = *other->car->Tracking();
          if (other == t || o.inPitLane != 1 || o.state == ai_Tracking::kAutopilot) continue;
          gap = std::min(gap, std::abs(o.pitLanePoint - r.pitLanePoint));
        }
        log.laneGap.push_back(gap);
      }
      if (log.lastState != ai_Tracking::kAutopilot && r.state == ai_Tracking::kAutopilot) log.parkedAt = clock;
      log.lastState = r.state;
      if (r.state == ai_Tracking::kLeavingGarage) log.fastestOutOfGarage = std::max(log.fastestOutOfGarage, r.speed);
      if (t->lastLap != log.lastLap) {
        log.lastLap = t->lastLap;
        log.longestLap = std::max(log.longestLap, t->lastLap);
        if (!log.lapsAfter.empty()) ++log.lapsAfter.back();
      }
      const Vec4& p = car->Position();
      const float dx = p.x - log.standAt.x, dz = p.z - log.standAt.z;
      if (r.state == ai_Tracking::kAutopilot || dx * dx + dz * dz > 1.0f) {
        log.standAt = p;
        log.standSince = clock;
      }
      log.longestStand = std::max(log.longestStand, clock - log.standSince);
    }
    planned = planned || state.clockStarted;
  }
  if (watching) out.end = server.Clock();
  for (const race_LapTracker* t : state.lapTrackers) {
    out.bestLaps.push_back(t->bestLap);
    out.positions.push_back(state.results->GetPosition(t));
  }
  for (const race_LapTracker* t : state.lapTrackers) out.gridPlaces.push_back(t->car->Tracking()->driver->gridPlace);
  out.timeUp = state.timeUp;
  return out;
}

// Every car began the runs its plan asked for by the end (each one planned early enough
// to be sure of its turn, and none planned after the end); every run left the garage at
// the pit lane's pace and timed a lap unless it began in the last minutes; every lap is
// timed from the line or the garage, never with the time parked; no car stood still
// outside its garage. A player's car is the player's to send out.
void ExpectPlannedRuns(const Session& s, int player = -1) {
  int runs = 0;
  for (int i = 0; i < kCars; ++i) {
    if (i == player) continue;
    const CarLog& log = s.cars[static_cast<std::size_t>(i)];
    int due = 0, dueEarly = 0;
    for (float plan : log.plans) {
      due += plan != -999.0f && plan <= s.end ? 1 : 0;
      dueEarly += plan != -999.0f && plan <= s.end - kSendOutWait ? 1 : 0;
    }
    const int made = static_cast<int>(log.departures.size());
    runs += made;
    EXPECT_GE(made, dueEarly) << "car " << i;
    EXPECT_LE(made, due) << "car " << i;
    for (std::size_t k = 0; k < log.departures.size(); ++k) {
      EXPECT_GE(log.departures[k], log.plans[k]) << "car " << i << " run " << k;
      // Not into a car driving by in the pit lane, and not straight after coming in.
      EXPECT_GE(log.laneGap[k], 55) << "car " << i << " run " << k;
      if (k > 0) {
        EXPECT_GT(log.parkedFor[k], 30.0f) << "car " << i << " run " << k;
      }
      if (log.departures[k] < s.end - 240.0f) {
        EXPECT_GE(log.lapsAfter[k], 1) << "car " << i << " run " << k;
      }
    }
    EXPECT_LE(log.fastestOutOfGarage, kGarageExitSpeed) << "car " << i;
    EXPECT_LT(log.longestStand, kLongestStand) << "car " << i;
    EXPECT_LT(log.longestLap, 180000) << "car " << i;
  }
  EXPECT_GE(runs, kCars);
}

// The first 20 minutes of a free practice.
TEST(PracticeSession, EveryCarMakesItsPlannedRuns) {
  const host::RunResult r = RunOnTrackDisc(kCircuit, [] {
    const Session s = RunSession(1, 1200.0f, [](const vantrasv_Server&) { return false; });
    ExpectPlannedRuns(s);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// Qualifying with player 0's car fifth on the list, which never leaves its garage: the
// runs as in practice until every computer car has a time; then on until the hour is up
// (the session's time-up, which the player's car drives), when the grid places are 1 to
// 22, the timed cars' in the order of their times and the player's, without a time,
// last.
TEST(PracticeSession, QualifyingsTimeUpGivesTheGridByTheTimesAndTheUntimedCarLast) {
  constexpr int kPlayer = 4;
  const host::RunResult r = RunOnTrackDisc(kCircuit, [] {
    const Session s = RunSession(
        race_GrandPrix::kQualifying, 3700.0f,
        [](const vantrasv_Server& server) {
          const sv_RaceState& state = server.RaceState();
          for (std::size_t i = 0; i < state.lapTrackers.size(); ++i)
            if (static_cast<int>(i) != kPlayer && state.lapTrackers[i]->bestLap <= 0) return false;
          return true;
        },
        kPlayer, [](const vantrasv_Server& server) { return server.RaceState().timeUp != 0; });
    ASSERT_EQ(s.timeUp, 1) << "the hour ran out at " << s.end << " s";
    ExpectPlannedRuns(s, kPlayer);
    EXPECT_EQ(s.bestLaps[kPlayer], 0);
    EXPECT_EQ(s.gridPlaces[kPlayer], kCars);
    std::vector<int> seen(kCars + 1, 0);
    for (int i = 0; i < kCars; ++i) {
      const std::size_t a = static_cast<std::size_t>(i);
      ASSERT_GE(s.gridPlaces[a], 1) << "car " << i;
      ASSERT_LE(s.gridPlaces[a], kCars) << "car " << i;
      ++seen[static_cast<std::size_t>(s.gridPlaces[a])];
      if (i == kPlayer) continue;
      EXPECT_GT(s.bestLaps[a], 0) << "car " << i;
      EXPECT_EQ(s.gridPlaces[a], s.positions[a]) << "car " << i;
      for (std::size_t b = 0; b < static_cast<std::size_t>(kCars); ++b) {
        if (static_cast<int>(b) != kPlayer && s.gridPlaces[a] < s.gridPlaces[b]) {
          EXPECT_LE(s.bestLaps[a], s.bestLaps[b]) << "cars " << a << " and " << b;
        }
      }
    }
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), kCars);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
