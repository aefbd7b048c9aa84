// Whole race sessions of 22 computer drivers, as the quick-race runner starts them: the
// server, the loopback and the game client ticked without drawing, 30 steps a tick. A
// 3-lap race on a circuit ends with a classification entry for every car in the
// client's results, and a race started with its warm-up lap (game type 0) leaves the
// warm-up for the standing start. A player's car stopped in its box in a quick race.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/files/RaceNames.h"
#include "core/memory/mem_Heap.h"
#include "core/system/Options.h"
#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/col_TrackSurface.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Track.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"
#include "server/race/sv_RaceState.h"
#include "server/race/vantrasv_Server.h"
#include "tests/game/GameMachine.h"
#include "tests/support/DiscImage.h"
#include "tests/support/RaceTicks.h"
#include "tools/descriptions/DescriptionWriter.h"
#include "tools/descriptions/SetupWriter.h"
#include "world/skinned/sko_PitCrew.h"

namespace {

// Runs body on the game's test machine with circuit c, the client cars' track-event
// handlers registered too, as the application registers them.
void OnMachine(int c, const std::function<void()>& body) {
  testgame::OnGameMachine(c, "quick_race", [&] {
    cl_Car::RegisterTrackEventHandlers();
    body();
  });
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

using testsupport::TickUntil;
using testsupport::TickUntilClassified;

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
    // within seconds of the winner.
    EXPECT_TRUE(TickUntilClassified(600.0f))
        << names::kCircuits[c] << ": the classification was not seen by " << g_GameApp->RaceTime() << " s";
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
        return testsupport::RaceClassified();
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

// A full-distance race (game type 0, its warm-up lap, planned pit stops) on the first
// circuit cut to four laps, every stop planned for the first lap: the cars stop (the
// second of a team finds the box held and stops a lap later), and the race ends with
// an entry for every car, nearly all of them running.
TEST(FullDistanceRace, ThePlannedStopsAreMadeAndTheFieldIsClassified) {
  OnMachine(0, [&] {
    g_Options.rules = 1;
    g_Options.damage = 1;
    const int raceLength = g_Options.raceLength;
    g_Options.raceLength = 3;
    info_Track* track = info_TrackList::Get()->Find(names::kCircuits[0]);
    ASSERT_NE(track, nullptr);
    track->laps = 4;
    race_GrandPrix* race = StartRace(0, track->laps, 0);
    vantrasv_Server* server = g_GameApp->Server();
    const sv_RaceState& state = server->RaceState();
    ASSERT_TRUE(TickUntil(400.0f, [&] { return state.setupCount == 2 && race->startTime > 0.0f; }))
        << "no standing start by " << g_GameApp->RaceTime() << " s";
    // The stops the grid set-up planned for the whole distance, moved into the four laps.
    for (vantrasv_CarDynamics* car : server->Simulator().Cars()) {
      ai_Tracking* record = car->Tracking();
      EXPECT_EQ(record->stopMode, 1);
      record->driver->pitLaps = {1};
    }
    EXPECT_TRUE(TickUntilClassified(race->startTime + 600.0f))
        << "the classification was not seen by " << g_GameApp->RaceTime() << " s";
    const race_Results* results = g_GameApp->Client()->Results();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->Count(), 22);
    // Nearly every car stops (a car held up in the pit lane is put back on the track and
    // can find its box taken on its next visit) and finishes.
    int stopped = 0;
    for (vantrasv_CarDynamics* car : server->Simulator().Cars()) stopped += car->Tracking()->stopCount == 2 ? 1 : 0;
    int running = 0;
    for (const race_ResultEntry* e : results->Entries()) running += e->state == 0 ? 1 : 0;
    EXPECT_GE(running, 18);
    EXPECT_GE(stopped, 18);
    g_GameApp->EndSession();
    delete race;
    g_Options.raceLength = raceLength;
  });
}

// A player's stop in a quick race (game type 5). The player cannot ask for one there
// (the client sends no pit request in a quick race), but a stop that the car's set-up
// entry plans still holds: the entry outlives the race, and a weekend's garage writes
// the plan into it. Driven into the pit lane on the planned lap, the car is taken to
// its box by the computer and waits there for its client to end the stop (a computer
// car's stop would be over in 10 s); a quick race has no pit crew, so nothing ends it.
TEST(QuickRacePitStop, APlayersPlannedStopWaitsForAPitCrewThatIsNotThere) {
  OnMachine(0, [&] {
    g_Options.damage = 1;
    sim_Setup& setup = sim_Setup::Get();
    auto* list = new race_DriverList;
    for (int i = 0; i < 2; ++i) {
      auto* entry = new race_DriverEntry(setup.Entry(i)->driver->name);
      if (i == 0) {
        entry->controller = 0;
        entry->player = 0;
      }
      list->Add(entry);
    }
    auto* race = new race_GrandPrix(info_TrackList::Get()->Find(names::kCircuits[0]), list, 2, 5, race_GrandPrix::kRace);
    g_GameApp->NewSession();
    g_GameApp->SetAutopilot(1);  // the computer drives the player's car (no pad here)
    g_GameApp->RunRaceSession(race);
    g_GameApp->SetStepsPerTick(10);
    vantrasv_Server* server = g_GameApp->Server();
    vantrasv_CarDynamics* car = server->FindCar(race->drivers->At(0)->carId);
    ASSERT_NE(car, nullptr);
    sim_SetupEntry& entry = *car->Entry();
    entry.pitPlan[0] = 1;  // one stop, on the first lap
    entry.pitPlan[1] = 1;
    ASSERT_TRUE(TickUntil(300.0f, [&] { return car->Tracker()->laps == 1; })) << "the player's car never began its first lap";
    // Onto the pit lane 8 m before its entry, rolling along it at 20 m/s.
    const crv_Curve& lane = *server->TrackState().pitLane;
    const col_TrackSurface& surface = *col_TrackSurface::Get();
    int entryPoint = -1;
    for (int p = 0; p < lane.PointCount() && entryPoint < 0; ++p) {
      const Vec4& at = lane.Point(p);
      if (surface.Triangle(server->GetPolygon(at.x, at.z)).kind == 33) entryPoint = p;
    }
    ASSERT_GE(entryPoint, 8);
    const Vec4& start = lane.Point(entryPoint - 8);
    Vec4 along = lane.FlatDelta(entryPoint - 8, 1);
    const float length = std::sqrt(along.x * along.x + along.z * along.z);
    along = Vec4{along.x / length, 0.0f, along.z / length, 0.0f};
    Matrix33R heading{};
    heading.m[0][0] = along.z;
    heading.m[0][2] = -along.x;
    heading.m[1][1] = 1.0f;
    heading.m[2][0] = along.x;
    heading.m[2][2] = along.z;
    car->SetPositionAndOrientation(start, heading, server->GetPolygon(start.x, start.z));
    car->Velocity() = Vec4{20.0f * along.x, 0.0f, 20.0f * along.z, 0.0f};
    const ai_Tracking& record = *car->Tracking();
    EXPECT_TRUE(TickUntil(server->Clock() + 60.0f, [&] { return record.boxed != 0; }))
        << "the car did not reach its box: state " << record.state << ", stop declined " << record.stopDeclined;
    EXPECT_EQ(sko_PitCrew::Get(), nullptr);
    // A minute later the car still stands there, its stop not over.
    const float boxedAt = server->Clock();
    TickUntil(boxedAt + 60.0f, [] { return false; });
    EXPECT_GE(server->Clock(), boxedAt + 60.0f);
    EXPECT_EQ(record.stopDone, 0);
    EXPECT_EQ(record.state, ai_Tracking::kStopped);
    EXPECT_LT(car->Block().speed, 0.5f);
    g_GameApp->EndSession();
    delete race;
  });
}

}  // namespace
