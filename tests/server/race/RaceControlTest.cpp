// Race control on a generated circuit: cars moved along the racing line by hand (the
// track progress fires the timing lines through the "lap" handler), the lap and sector
// times, the classification and its points, the timed events and the start sequence,
// the session clock, the race rules' flags, pit stops, broken cars, the session screens
// and the warm-up lap; the track information reader beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/files/RaceNames.h"
#include "core/input/evt_Event.h"
#include "core/input/evt_EventSystem.h"
#include "core/system/Options.h"
#include "core/system/sys_Application.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/garage/garage_Screen.h"
#include "hud/screens/scr_SessionPause.h"
#include "server/ai/ai_Tracking.h"
#include "server/net/net_Client.h"
#include "server/net/net_LoopbackServerTransport.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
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
#include "server/race/race_Rules.h"
#include "server/race/sv_QualScreens.h"
#include "server/race/trk_EventList.h"
#include "server/race/trk_HandlerRegistry.h"
#include "server/race/vantrasv_Server.h"
#include "tests/server/race/RaceDataDisc.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/track/CarShapes.h"
#include "tools/track/TrackInfoWriter.h"
#include "world/skinned/sko_Manager.h"
#include "world/weather/wx_Weather.h"

namespace {

using Files = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

constexpr int kCircuit = 0;
const Files& CircuitFiles() {
  static const Files files = circuit::CircuitFiles(circuit::Generate(kCircuit));
  return files;
}
std::string TrackName() { return names::kCircuits[kCircuit]; }

// A machine with the race data, the car shapes and the circuit on its disc, the "lap"
// handler registered and the circuit's sector table loaded (row 0: 30 s a sector).
host::RunResult OnRaceDisc(const std::function<void()>& body) {
  iso::Tree tree;
  wad::PackWriter pack;
  descriptions::AddDescriptions(pack);
  descriptions::AddSetups(pack);
  for (auto& [name, bytes] : track::CarShapeFiles(track::kDefaultCarModel)) pack.Add(name, std::move(bytes));
  for (const auto& [name, bytes] : CircuitFiles()) pack.Add(name, bytes);
  mkdisc::AddPackArchive(tree, pack);
  return RunWithDiscTree(tree, [&] {
    race_LapTracker::RegisterHandler();
    sko_Manager::Forget();
    sko_Manager::LoadInfo(TrackName().c_str());
    ASSERT_EQ(sko_Manager::Get()->infoLoaded, 1);
    for (int k = 0; k < 12; ++k) sko_Manager::Get()->trackInfo.sectorTimes[0][k] = 30.0f;
    body();
  });
}

// The application whose words the server writes (steps per tick, pause guard).
class TestApp : public sys_Application {
 public:
  TestApp() : sys_Application("test") {}
  void Run() override {}
};

// A game client with a rail camera (it sends and receives nothing).
class RailClient : public net_Client {
 public:
  RailClient() : net_Client(nullptr, nullptr) {}
  int HasRailCamera() const override { return 1; }
};

// A race server with client 0 connected; what the server writes to it is collected from
// its area and from the areas its frames sent.
struct Session {
  TestApp app;
  net_LoopbackServerTransport* transport;
  vantrasv_Server* server;
  race_GrandPrix* gp = nullptr;
  Session()
      : transport(new net_LoopbackServerTransport),
        server(new vantrasv_Server(transport, nullptr, "Vantra Game", 8, 1)) {
    server->AddClient(0);
  }
  ~Session() {
    delete server;
    delete gp;
  }
  // A session of the first n drivers of the set-up (the first driven by client 0 when
  // human is set), the rules started; the messages so far dropped.
  void Start(int n, bool human, int gameType, int kind, int laps = 3) {
    sim_Setup& setup = sim_Setup::Get();
    auto* list = new race_DriverList;
    for (int i = 0; i < n; ++i) {
      auto* entry = new race_DriverEntry(setup.Entry(i)->driver->name);
      if (i == 0 && human) {
        entry->controller = 0;
        entry->player = 0;
      }
      list->Add(entry);
    }
    gp = new race_GrandPrix(info_TrackList::Get()->Find(TrackName().c_str()), list, laps, gameType, kind);
    server->StartSession(gp);
    server->Rules().Start(server);
    Sent();
  }
  race_LapTracker* Tracker(int i) const { return server->RaceState().lapTrackers[static_cast<std::size_t>(i)]; }
  const crv_Curve& Line() const { return *server->RacingLine(); }
  int StartFinish() const { return server->TrackState().startFinishPoint; }

  // The records written to client 0 since the last call: type and words.
  std::vector<std::vector<std::int32_t>> Sent() {
    std::vector<std::vector<std::int32_t>> out;
    const auto parse = [&out](const std::uint8_t* bytes, int used) {
      int pos = 0;
      while (pos + 8 <= used) {
        std::int32_t length;
        std::memcpy(&length, bytes + pos, 4);
        if (length < 4 || pos + 4 + length > used) break;
        std::vector<std::int32_t> record(static_cast<std::size_t>(length / 4));
        std::memcpy(record.data(), bytes + pos + 4, static_cast<std::size_t>(length / 4) * 4);
        record[0] &= 0xFF;
        out.push_back(std::move(record));
        pos += 4 + length;
      }
    };
    net_MessageReader reader;
    if (transport->Outbound()->TakeAll(reader)) parse(reader.Data(), reader.Total());
    net_Message* area = server->ClientArea(0);
    parse(area->Area(), area->Used());
    area->Clear();
    return out;
  }

  // Moves the tracker's car along the racing line by `points` points (10 at a time), the
  // clock advancing `steps` steps for each 10 points, with the track progress after each
  // move.
  void Drive(race_LapTracker* t, int points, int steps = 3) {
    const int n = Line().PointCount();
    int at = t->car->Tracking()->linePoint;
    for (int done = 0; done < points; done += 10) {
      at = (at + std::min(10, points - done)) % n;
      t->car->Position() = Line().Point(at);
      server->SetClockSteps(server->ClockSteps() + steps);
      server->TrackProgress();
    }
  }
  // Drives the car to `point` (forward, round the lap when it is behind).
  void DriveTo(race_LapTracker* t, int point, int steps = 3) {
    const int n = Line().PointCount();
    const int from = t->car->Tracking()->linePoint;
    Drive(t, ((point - from) % n + n) % n, steps);
  }
};

std::vector<std::vector<std::int32_t>> OfType(const std::vector<std::vector<std::int32_t>>& sent, int type) {
  std::vector<std::vector<std::int32_t>> out;
  for (const auto& r : sent)
    if (r[0] == type) out.push_back(r);
  return out;
}

}  // namespace

// The timing lines passed in order time a lap and its sectors to the millisecond from the
// step count, two hours into the session as at its start; the first crossing of a race
// counts the lap without a time; lines out of order and "sf" backwards change nothing; the
// sector message carries the session best as it was before; each crossing from the second
// lap on closes the car's per-lap ratio.
TEST(RaceControl, LapsAndSectorsAreTimedFromTheStepCount) {
  const host::RunResult r = OnRaceDisc([] {
    Session s;
    s.Start(2, false, 5, race_GrandPrix::kRace);
    const int n = s.Line().PointCount();
    const int sf = s.StartFinish();
    // Two hours in: the green light, then the first crossing.
    s.server->SetClockSteps(2 * 3600 * 60);
    s.server->OnRaceStart();
    race_LapTracker* t = s.Tracker(0);
    EXPECT_EQ(t->lapStart, 7200000);
    s.DriveTo(t, (sf + 5) % n);
    EXPECT_EQ(t->laps, 1);
    EXPECT_EQ(t->lastLap, 0);
    EXPECT_EQ(t->state, 0);
    s.Sent();
    // A whole lap, 3 steps (50 ms) for every 10 points: the lap runs from the green
    // light to the crossing, in whole multiples of 50 ms however late in the session.
    // The crossing closes the car's per-lap ratio (at most 99) and restarts its counter.
    t->car->LapAccumulator() = 250;
    t->car->LapCounter() = 2;
    s.Drive(t, n);
    EXPECT_EQ(t->laps, 2);
    EXPECT_EQ(t->car->LapRatio(), 99);
    EXPECT_EQ(t->car->LapCounter(), 0);
    EXPECT_EQ(t->lapStart % 50, 0);
    EXPECT_EQ(t->lastLap, t->lapStart - 7200000);
    EXPECT_EQ(t->lastLap % 50, 0);
    EXPECT_EQ(t->sector1 + t->sector2 + t->sector3, t->lastLap);
    EXPECT_GT(t->sector1, 0);
    const auto sent = s.Sent();
    const auto sectors = OfType(sent, msg_SectorTime);
    ASSERT_EQ(sectors.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(sectors[static_cast<std::size_t>(k)][1], t->car->ObjectIndex());
      EXPECT_EQ(sectors[static_cast<std::size_t>(k)][2], k);
      // The first time of the session is its own best.
      EXPECT_EQ(sectors[static_cast<std::size_t>(k)][3], sectors[static_cast<std::size_t>(k)][4]);
    }
    const auto info = OfType(sent, msg_LapInfo);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0][3], t->lastLap);
    EXPECT_EQ(info[0][4], 2);
    EXPECT_EQ(t->bestLap, t->lastLap);

    // A slower second car's sectors carry the best as it was; a lap that counted nothing
    // leaves its ratio as it stood.
    race_LapTracker* u = s.Tracker(1);
    s.DriveTo(u, (sf + 5) % n);
    u->car->LapAccumulator() = 30;
    s.Drive(u, n, 6);
    EXPECT_EQ(u->car->LapRatio(), 0);
    const auto slower = OfType(s.Sent(), msg_SectorTime);
    ASSERT_EQ(slower.size(), 3u);
    EXPECT_EQ(slower[0][4], t->sector1);
    EXPECT_GT(slower[0][3], slower[0][4]);

    // Out of order: "i2" before "i1", "sf" twice, "sf" backwards.
    trk_HandlerRegistry* registry = trk_HandlerRegistry::Get();
    const int laps = t->laps;
    registry->Dispatch(t, nullptr, 0, "lap i2", 1);
    EXPECT_EQ(t->state, 0);
    registry->Dispatch(t, nullptr, 0, "lap sf", 1);
    registry->Dispatch(t, nullptr, 0, "lap SF", -1);
    EXPECT_EQ(t->laps, laps);
    EXPECT_TRUE(OfType(s.Sent(), msg_LapInfo).empty());
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The events on the last nodes of the racing line fire when a step wraps past them: a
// timing line put on the last node counts the lap.
TEST(RaceControl, EventsOnTheLastNodeFireOnAWrappingStep) {
  const host::RunResult r = OnRaceDisc([] {
    Session s;
    s.Start(1, false, 5, race_GrandPrix::kRace);
    const int n = s.Line().PointCount();
    trk_EventList& events = *s.server->TrackState().racingLineEvents;
    events.AddString(n - 1, "lap i2");  // a second "i2" on the last node
    race_LapTracker* t = s.Tracker(0);
    s.server->OnRaceStart();
    s.DriveTo(t, n - 5);
    t->state = 1;  // past "i1": the line on the last node completes the sector pattern
    s.Drive(t, 10);
    EXPECT_EQ(t->state, 2);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The classification rule and the entries: finishers by distance then time, a black flag
// +25 s, not classified before disqualified whatever the laps, projections drawn from
// the session's generator, the lap-down adjustment limited by the laps left, positions of
// the best-lap order; the entry is its 40 bytes.
TEST(RaceControl, Classification) {
  const host::RunResult r = OnRaceDisc([] {
    Session s;
    s.Start(8, false, 5, race_GrandPrix::kRace, 10);
    race_Results& results = *s.server->RaceState().results;
    race_GrandPrix* gp = s.gp;
    gp->startTime = 10.0f;
    const float lap = race_LapLength();
    ASSERT_GT(lap, 0.0f);
    EXPECT_FLOAT_EQ(race_ReferenceLap(), 90.0f);
    struct Case {
      int tracker, laps, state;
      float clock, fraction;
      int blackFlags;
    };
    // Finishers on lap 10 at 900 s and 899 s, one with a black flag; a retired car with
    // more laps than a disqualified one.
    const Case cases[] = {
        {0, 10, 0, 910.0f, 0.0f, 0}, {1, 10, 0, 909.0f, 0.0f, 1}, {2, 9, 0, 912.0f, 0.0f, 0},
        {3, 8, 2, 920.0f, 0.5f, 0},  {4, 4, 1, 930.0f, 0.5f, 0},  {5, 2, 1, 930.0f, 0.9f, 0},
    };
    for (const Case& c : cases) {
      race_LapTracker* t = s.Tracker(c.tracker);
      t->laps = c.laps;
      t->lapFraction = c.fraction;
      s.server->SetClock(c.clock);
      race_CarRules* rules = s.server->Rules().FindCarRules(t);
      rules->blackFlags = c.blackFlags;
      int existed = -1;
      if (c.state == 0)
        results.FinishedEntry(t, gp, existed);
      else
        results.FinishedFinal(t, gp, existed, c.state);
      EXPECT_EQ(existed, 0);
    }
    int existed = 0;
    EXPECT_EQ(results.FinishedEntry(s.Tracker(0), gp, existed), results.FindEntry(s.Tracker(0)));
    EXPECT_EQ(existed, 1);
    std::vector<int> order;
    for (const race_ResultEntry* e : results.Classification()) order.push_back(e->carId);
    const auto id = [&](int i) { return s.Tracker(i)->car->ObjectIndex(); };
    EXPECT_EQ(order, (std::vector<int>{id(0), id(1), id(2), id(4), id(5), id(3)}));
    EXPECT_FLOAT_EQ(results.FindEntry(s.Tracker(1))->time, 899.0f + 25.0f);
    EXPECT_FLOAT_EQ(results.FindEntry(s.Tracker(1))->elapsed, 899.0f);
    EXPECT_EQ(results.FindEntry(s.Tracker(3))->laps, race_Results::kDisqualifiedLaps);
    EXPECT_FLOAT_EQ(results.FindEntry(s.Tracker(5))->distance, 2.9f * lap);
    EXPECT_STREQ(results.FindEntry(s.Tracker(4))->abbrev,
                 std::string(s.Tracker(4)->car->Tracking()->driver->surname).substr(0, 3).c_str());
    EXPECT_EQ(s.Tracker(3)->resultState, 2);

    // Projections: the same seed draws the same finish; a car 3 reference laps behind the
    // winner with 1 lap left to run loses 1 lap; the tree is not re-sorted.
    race_LapTracker* p = s.Tracker(6);
    p->laps = 9;
    p->lapFraction = 0.5f;
    p->raceIndex = 5;
    s.server->SetClock(1190.0f);
    const std::uint32_t seed = s.server->Random().State();
    race_ResultEntry* projected = results.FinishedFinal(p, gp, existed, 0);
    EXPECT_EQ(projected->lapsRun, 9);
    if (projected->state == 0) {
      EXPECT_EQ(projected->laps, 10);
      crt::Generator again(seed);
      const int draw = again.Rand() & 0xFF;
      EXPECT_FLOAT_EQ(projected->time, 1180.0f + 1.5f * (90.0f + 5.0f * static_cast<float>(draw) * 0.0005f));
      const float before = projected->time;
      results.LapDownAdjust();
      EXPECT_EQ(projected->laps, 9);  // 3 laps of gap, 1 lap to lose
      EXPECT_FLOAT_EQ(projected->time, before - 90.0f);
      EXPECT_EQ(results.FindEntry(s.Tracker(2))->laps, 9);  // really finished: unchanged
    }
    // Without a sector table no lap is taken off (and nothing divides by zero).
    sko_Manager::Forget();
    EXPECT_EQ(race_ReferenceLap(), 0.0f);
    const int lapsBefore = projected->laps;
    results.LapDownAdjust();
    EXPECT_EQ(projected->laps, lapsBefore);

    // The message form: 40 bytes as they stand.
    std::uint8_t bytes[race_ResultEntry::kBytes];
    projected->WriteMessage(bytes);
    race_ResultEntry copy{};
    copy.ReadMessage(bytes);
    EXPECT_EQ(std::memcmp(&copy, projected, sizeof copy), 0);

    // The best-lap order: a tracker without a timed lap has no place.
    results.InsertLap(s.Tracker(0), 91000.0f);
    results.InsertLap(s.Tracker(1), 90000.0f);
    results.InsertLap(s.Tracker(2), 90000.0f);
    EXPECT_EQ(results.GetPosition(s.Tracker(1)), 1);
    EXPECT_EQ(results.GetPosition(s.Tracker(2)), 2);
    EXPECT_EQ(results.GetPosition(s.Tracker(0)), 3);
    EXPECT_EQ(results.GetPosition(s.Tracker(7)), -1);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// A single race run out: the winner on the race laps, the chequered flag with the
// winner, the cars behind classified as they cross, the classification with points
// sent in order when the race is closed, and the classification shown.
TEST(RaceControl, ARaceIsWonClassifiedAndScored) {
  const host::RunResult r = OnRaceDisc([] {
    Session s;
    s.Start(3, false, 0, race_GrandPrix::kRace, 2);
    const int n = s.Line().PointCount();
    const int sf = s.StartFinish();
    s.server->OnRaceStart();
    for (int i = 0; i < 3; ++i) s.DriveTo(s.Tracker(i), (sf + 5) % n);  // lap 1 begins
    s.server->RaceState().orderCounter = 0;
    // Car 0 runs two laps; cars 1 and 2 one and a half.
    s.Drive(s.Tracker(0), n);
    s.server->RaceState().orderCounter = 0;
    s.Drive(s.Tracker(0), n);
    EXPECT_EQ(s.server->RaceState().winner, s.Tracker(0));
    const auto flag = OfType(s.Sent(), msg_ChequeredFlag);
    ASSERT_EQ(flag.size(), 1u);
    EXPECT_EQ(flag[0][1], s.Tracker(0)->car->ObjectIndex());
    EXPECT_EQ(s.app.PauseAllowed(), 0);
    s.Drive(s.Tracker(1), n);  // crosses after the win: classified on the laps it has
    EXPECT_EQ(s.server->RaceState().results->Count(), 2);
    EXPECT_EQ(s.server->RaceState().results->FindEntry(s.Tracker(1))->laps, 1);
    // The race over 5 s after the flag: the rest projected, points to the first six.
    const int seasonBefore = s.Tracker(0)->car->Tracking()->driver->seasonPoints;
    s.server->SetClock(s.server->Clock() + 5.5f);
    s.server->Frame();
    const auto sent = s.Sent();
    const auto classification = OfType(sent, msg_Classification);
    ASSERT_EQ(classification.size(), 3u);
    EXPECT_EQ(classification[0][7], s.Tracker(0)->car->ObjectIndex());  // carId at byte 24
    EXPECT_EQ(s.Tracker(0)->car->Tracking()->driver->seasonPoints, seasonBefore + 10);
    EXPECT_EQ(s.Tracker(0)->car->Tracking()->driver->lastRacePoints, 10);
    const race_ResultEntry* second = s.server->RaceState().results->Classification()[1];
    EXPECT_EQ(s.server->FindCar(second->carId)->Tracking()->driver->lastRacePoints, 6);
    s.server->SetClock(s.server->Clock() + 8.5f);
    s.server->Frame();
    EXPECT_EQ(OfType(s.Sent(), msg_ShowClassification).size(), 1u);
    EXPECT_EQ(s.server->RaceState().classificationShown, 1);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// Timed events run in time order, equal times in scheduling order; a restart empties the
// list; the start lights come at whole seconds 2 to 7 after StartRace and the green
// light 8 to 11 s after it.
TEST(RaceControl, TimedEventsAndTheStartSequence) {
  const host::RunResult r = OnRaceDisc([] {
    Session s;
    s.Start(2, false, 5, race_GrandPrix::kRace);
    s.server->StartRace();
    EXPECT_EQ(s.server->PendingEvents(), 8);
    const float start = s.server->Clock();
    std::vector<std::pair<float, int>> lights;
    float green = -1.0f;
    for (int step = 0; step < 60 * 12; ++step) {
      s.server->SetClockSteps(s.server->ClockSteps() + 1);
      s.server->Frame();
      for (const auto& rec : s.Sent()) {
        if (rec[0] == msg_StartLights) lights.push_back({s.server->Clock() - start, rec[1]});
        if (rec[0] == msg_RaceStarted) green = s.server->Clock() - start;
      }
    }
    ASSERT_EQ(lights.size(), 7u);
    const int states[6] = {6, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(lights[static_cast<std::size_t>(i)].first, 2.0f + static_cast<float>(i), 0.02f);
      EXPECT_EQ(lights[static_cast<std::size_t>(i)].second, states[i]);
    }
    EXPECT_EQ(lights[6].second, 0);
    EXPECT_GE(green, 8.0f);
    EXPECT_LT(green, 11.02f);
    EXPECT_NEAR(s.gp->startTime, start + green, 0.02f);

    // A restart drops the lights of an interrupted start.
    s.server->StartRace();
    s.server->CmdRestart();
    s.server->Frame();
    // The restart's own start sequence is all that is pending.
    EXPECT_EQ(s.server->PendingEvents(), 8);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The state hash tells apart sessions whose race rules, results, timed events or weather
// differ; the steps' hash leaves the rules (idle while a replay plays) out.
TEST(RaceControl, TheStateHashCoversTheRaceControl) {
  const host::RunResult r = OnRaceDisc([] {
    Session s;
    s.Start(3, false, 5, race_GrandPrix::kRace);
    race_Rules& rules = s.server->Rules();
    race_Results& results = *s.server->RaceState().results;
    struct Case {
      const char* what;
      bool rules;  // a change of the rules' own state
      std::function<void()> change;
    };
    const Case cases[] = {
        {"a flag", true, [&] { rules.Flag(rules.FindCarRules(s.Tracker(1)), 1, 6, ""); }},
        {"a yellow zone", true, [&] { rules.AddYellowZone(-1, 40, "debris"); }},
        {"a sector reference", true, [&] { sko_Manager::Get()->trackInfo.sectorTimes[0][0] += 1.0f; }},
        {"a best lap", false, [&] { results.InsertLap(s.Tracker(2), 91000.0f); }},
        {"a classification entry", false, [&] {
           int existed = 0;
           results.FinishedFinal(s.Tracker(0), s.gp, existed, race_ResultEntry::kNotClassified);
         }},
        {"a timed event", false, [&] { s.server->ScheduleEvent(&vantrasv_Server::OnRaceOver, 0, 99.0f); }},
        {"the wetness", false, [&] {
           wx_Snapshot weather{};
           wx_Weather::Get()->SaveState(&weather);
           weather.wetness += 0.25f;
           wx_Weather::Get()->RestoreState(&weather);
         }},
    };
    for (const Case& c : cases) {
      const std::uint64_t state = s.server->StateHash();
      const std::uint64_t steps = s.server->StepHash();
      c.change();
      EXPECT_NE(s.server->StateHash(), state) << c.what;
      if (c.rules) {
        EXPECT_EQ(s.server->StepHash(), steps) << c.what;
      } else {
        EXPECT_NE(s.server->StepHash(), steps) << c.what;
      }
    }
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The session clock's limit by kind, sent in whole seconds; the player's clock runs down
// while the computer holds its car in the garage.
TEST(RaceControl, SessionLimitsByKind) {
  const host::RunResult r = OnRaceDisc([] {
    const std::pair<int, int> kinds[] = {{1, 3600}, {3, 2700}, {5, 3600}, {6, 1800}};
    for (const auto& [kind, limit] : kinds) {
      Session s;
      s.Start(2, true, 3, kind);
      s.server->StartSessionClock();
      const auto sent = OfType(s.Sent(), msg_SessionTimeLimit);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0][1], limit) << kind;
      EXPECT_FLOAT_EQ(s.server->RaceState().timeLeft, static_cast<float>(limit));
      // The player's car waits in its garage, driven by the computer; its clock runs
      // down all the same, and the computer's run plans leave it where it is.
      vantrasv_CarDynamics* car = s.Tracker(0)->car;
      EXPECT_LT(car->Controller(), 0);
      const int state = car->Tracking()->state;
      s.server->SetClock(s.server->Clock() + 0.01f);
      s.server->Frame();
      ASSERT_EQ(s.server->RaceState().clockStarted, 1);
      car->Tracking()->runTimes[0] = s.server->Clock();
      s.server->SetClock(s.server->Clock() + 100.0f);
      s.server->UpdateSession();
      EXPECT_NEAR(s.server->RaceState().timeLeft, static_cast<float>(limit) - 100.0f, 0.1f) << kind;
      EXPECT_EQ(car->Tracking()->state, state) << kind;
    }
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// Skipped qualifying: the computer cars' laps are drawn round the stored player lap when
// it is a real lap (0 to 1 h), else round the track's reference lap (the three sector
// references), else round 90 s; an unset (1e8 ms), zero or inflated stored lap never
// gives laps of a few milliseconds or of days.
TEST(RaceControl, SimulatedQualifyingWorksFromARealLap) {
  const host::RunResult r = OnRaceDisc([] {
    Session s;
    s.Start(4, true, 3, race_GrandPrix::kQualifying);
    struct Case {
      float stored;     // the race state's stored player lap (ms)
      float reference;  // each sector's reference time (s)
      int base;         // the lap the times are drawn round (ms)
    };
    const Case cases[] = {
        {60000.0f, 25.0f, 60000},  // a stored lap is used
        {1.0e8f, 25.0f, 75000},    // unset: the reference lap
        {0.0f, 25.0f, 75000},      // no time
        {4.0e6f, 25.0f, 75000},    // over an hour (a voided lap start)
        {1.0e8f, 0.0f, 90000},     // no reference either: 90 s
    };
    for (const Case& c : cases) {
      for (int k = 0; k < 12; ++k) sko_Manager::Get()->trackInfo.sectorTimes[0][k] = c.reference;
      s.server->RaceState().referenceLap = c.stored;
      for (race_LapTracker* t : s.server->RaceState().lapTrackers) t->bestLap = 0;
      s.server->SimulateQualifying();
      EXPECT_EQ(s.Tracker(0)->bestLap, 0) << "the player's car keeps its own laps";
      for (int i = 1; i < 4; ++i) {
        EXPECT_GT(s.Tracker(i)->bestLap, c.base - 2500) << c.stored << " car " << i;
        EXPECT_LT(s.Tracker(i)->bestLap, c.base + 4500) << c.stored << " car " << i;
      }
    }
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The rules: a player's car creeping before the green light is flagged once (even
// within the first second); driving backwards over 16 % of the lap gives two black flags
// and ends the session 5 s later, once; a flag within 1 s of the rules resuming is
// dropped; a yellow zone flags the cars behind it but not its causer.
TEST(RaceControl, RulesFlagsAndPenalties) {
  const host::RunResult r = OnRaceDisc([] {
    g_Options.rules = 1;
    Session s;
    s.Start(3, true, 0, race_GrandPrix::kRace);
    race_Rules& rules = s.server->Rules();
    EXPECT_EQ(rules.Checks(), 31);
    race_LapTracker* player = s.Tracker(0);
    player->car->SetController(0);
    s.gp->startTime = 0.0f;
    player->car->Velocity() = Vec4{0.0f, 0.0f, 2.0f, 0.0f};
    for (int i = 0; i < 3; ++i) rules.Tick();
    for (int i = 0; i < 70; ++i) rules.Tick();
    auto flags = OfType(s.Sent(), msg_RaceFlag);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0][2], 5);
    EXPECT_EQ(flags[0][3], 6);
    player->car->Velocity() = Vec4{0.0f, 0.0f, 0.0f, 0.0f};

    // Within a second of resuming, a flag is dropped.
    rules.Reset();
    race_CarRules* c = rules.FindCarRules(s.Tracker(1));
    for (int i = 0; i < 61; ++i) rules.Tick();
    rules.Flag(c, 2, 3, "too soon");
    EXPECT_TRUE(OfType(s.Sent(), msg_RaceFlag).empty());
    s.server->SetClock(s.server->Clock() + 1.5f);
    rules.Flag(c, 2, 3, "later");
    EXPECT_EQ(OfType(s.Sent(), msg_RaceFlag).size(), 1u);

    // A yellow zone at the player's point: the car 100 points behind it is flagged, the
    // causer is not.
    rules.SetChecks(race_Rules::kCheckYellow);
    const int n = s.Line().PointCount();
    race_LapTracker* behind = s.Tracker(2);
    const int zonePoint = (behind->car->Tracking()->linePoint + 100) % n;
    s.server->SetClock(s.server->Clock() + 5.0f);
    rules.AddYellowZone(behind->car->Tracking()->driver->driverid, zonePoint, "causer");
    // Both moving: a car already slow when the zone opened is not flagged.
    for (race_LapTracker* moving : {behind, s.Tracker(1)}) {
      moving->car->Velocity() = Vec4{0.0f, 0.0f, 20.0f, 0.0f};
      rules.FindCarRules(moving)->lastSlowTime = 0.0f;
    }
    s.Tracker(1)->car->Tracking()->linePoint = (zonePoint + n - 150) % n;
    for (int i = 0; i < 6; ++i) rules.Tick();
    EXPECT_EQ(rules.FindCarRules(s.Tracker(1))->yellow, 1);
    EXPECT_EQ(rules.FindCarRules(behind)->yellow, 0);

    // Backwards over 16 % of the lap: disqualified, the session ends 5 s later, once.
    rules.SetChecks(race_Rules::kCheckPenalties);
    s.server->SetClock(s.server->Clock() + 5.0f);
    race_CarRules* pc = rules.FindCarRules(player);
    pc->lastPoint = player->car->Tracking()->linePoint;
    pc->wrongWayQuietUntil = 0.0f;
    player->car->Tracking()->linePoint = (pc->lastPoint + n - n / 5) % n;
    s.Sent();
    for (int i = 0; i < 3; ++i) rules.Tick();
    EXPECT_TRUE(rules.Disqualified(player));
    EXPECT_NEAR(rules.EndTime(), s.server->Clock() + 5.0f, 0.1f);
    flags = OfType(s.Sent(), msg_RaceFlag);
    ASSERT_GE(flags.size(), 2u);
    EXPECT_EQ(flags.back()[2], 6);
    s.server->SetClock(s.server->Clock() + 5.5f);
    rules.Tick();
    EXPECT_EQ(s.server->RaceState().sessionEnded, 1);
    EXPECT_EQ(rules.EndDone(), 1);
    s.server->RaceState().sessionEnded = 0;
    rules.Tick();
    EXPECT_EQ(s.server->RaceState().sessionEnded, 0);  // latched: not ended again
    g_Options.rules = 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// A computer car's pit stop (with no pit request standing) lasts 10 s from the box,
// reports 8000 ms and sends the car off on fresh tyres; a car entering the pit lane is told so with its wrong-way warning off;
// a broken car is classified as not classified 10 s later, once.
TEST(RaceControl, PitStopsAndBrokenCars) {
  const host::RunResult r = OnRaceDisc([] {
    Session s;
    s.Start(3, false, 5, race_GrandPrix::kRace);
    race_LapTracker* t = s.Tracker(1);
    ai_Tracking& record = *t->car->Tracking();
    EXPECT_EQ(record.pitRequested, 0);
    const float fresh = t->car->TyreWear(2);
    for (int w = 0; w < 4; ++w) t->car->SetTyreWear(w, fresh + 20.0f);
    s.server->PitStopArrive(t);
    s.server->PitStopArrive(t);  // boxed already
    const int id = t->car->ObjectIndex();
    auto sent = s.Sent();
    ASSERT_EQ(OfType(sent, msg_PitStopStage2).size(), 1u);
    const float arrived = s.server->Clock();
    s.server->SetClock(arrived + 9.9f);
    s.server->Frame();
    EXPECT_TRUE(OfType(s.Sent(), msg_PitStopStage3).empty());
    s.server->SetClock(arrived + 10.0f);
    s.server->Frame();
    const auto done = OfType(s.Sent(), msg_PitStopStage3);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0][1], id);
    EXPECT_EQ(done[0][2], 8000);
    EXPECT_EQ(record.stopDone, 1);
    for (int w = 0; w < 4; ++w) EXPECT_EQ(t->car->TyreWear(w), fresh) << "wheel " << w;
    // Driven off its stop, the car's box is clear: its next stop is served too.
    record.stopReached = 0;
    s.server->TrackProgress();
    EXPECT_EQ(record.boxed, 0);
    record.stopReached = 1;
    s.server->PitStopArrive(t);
    EXPECT_EQ(OfType(s.Sent(), msg_PitStopStage2).size(), 1u);
    s.server->SendPitLaneEnter(id, 0);
    EXPECT_EQ(s.server->Rules().FindCarRules(t)->reverseDisabled, 1);
    s.server->SendPitLaneLeave(id);
    EXPECT_EQ(s.server->Rules().FindCarRules(t)->reverseDisabled, 0);

    race_LapTracker* broken = s.Tracker(2);
    const float at = s.server->Clock();
    s.server->CarBroken(broken->car);
    s.server->CarBroken(broken->car);
    s.server->SetClock(at + 9.9f);
    s.server->Frame();
    EXPECT_EQ(s.server->RaceState().results->Count(), 0);
    s.server->SetClock(at + 10.1f);
    s.server->Frame();
    ASSERT_EQ(s.server->RaceState().results->Count(), 1);
    EXPECT_EQ(s.server->RaceState().results->FindEntry(broken)->state, 1);
    s.server->SetClock(at + 30.0f);
    s.server->Frame();
    EXPECT_EQ(s.server->RaceState().results->Count(), 1);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// A player's car 1 s after its last crossing: its event goes to its client, the computer
// takes it home at 0.55 of its speed, and its finished word is set.
TEST(RaceControl, AFinishedPlayersCarIsDrivenHome) {
  const host::RunResult r = OnRaceDisc([] {
    Session s;
    s.Start(2, true, 5, race_GrandPrix::kRace);
    vantrasv_CarDynamics* car = s.Tracker(0)->car;
    ASSERT_GE(car->Controller(), 0);
    car->Block().velocity = Vec4{10.0f, 1.0f, 20.0f, 0.0f};
    s.server->ScheduleEvent(&vantrasv_Server::OnCarEvent, car->ObjectIndex(), s.server->Clock() + 1.0f);
    s.server->SetClock(s.server->Clock() + 1.0f);
    s.server->Frame();
    const auto events = OfType(s.Sent(), msg_CarEvent59);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][1], car->ObjectIndex());
    EXPECT_EQ(car->Controller(), -1);
    EXPECT_EQ(car->Finished(), 1);
    EXPECT_FLOAT_EQ(car->Block().velocity.x, 5.5f);
    EXPECT_FLOAT_EQ(car->Block().velocity.z, 11.0f);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// A player's pit stop, driven in by the computer, ends when its client reports it, not
// after a computer car's 10 s; its tyres are its own choice, not the server's.
TEST(RaceControl, APlayersPitStopEndsWhenItsClientSaysSo) {
  const host::RunResult r = OnRaceDisc([] {
    Session s;
    s.Start(2, true, 5, race_GrandPrix::kRace);
    race_LapTracker* t = s.Tracker(0);
    t->car->SetAutopilot(1);
    t->car->Tracking()->pitRequested = 1;
    t->car->SetTyreWear(0, 7.0f);
    s.server->PitStopArrive(t);
    s.server->SetClock(s.server->Clock() + 10.5f);
    s.server->Frame();
    EXPECT_TRUE(OfType(s.Sent(), msg_PitStopStage3).empty());
    s.server->PitStopDoneById(t->car->ObjectIndex());
    EXPECT_EQ(OfType(s.Sent(), msg_PitStopStage3).size(), 1u);
    EXPECT_EQ(t->car->TyreWear(0), 7.0f);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The session screens' choices: none within 2 s of showing; double speed twice returns
// to one step with collisions on; the garage hides the screen until it closes; a
// qualifying driver with 12 laps cannot drive out; with under 10 s left the drive out
// does nothing; skipping runs 30 steps a tick; the mode message even when unchanged, and
// the rail camera's target when the screens hide.
TEST(RaceControl, SessionScreenChoices) {
  const host::RunResult r = OnRaceDisc([] {
    Session s;
    s.Start(2, true, 3, race_GrandPrix::kQualifying);
    sv_QualScreens& screens = s.server->QualScreens();
    ASSERT_TRUE(screens.HasScreen());
    scr_SessionPause& screen = *screens.Screen();
    vantrasv_CarDynamics* car = s.Tracker(0)->car;
    s.server->RaceState().timeLeft = 3000.0f;
    screens.SetMode(1);
    screens.SetMode(1);
    EXPECT_EQ(OfType(s.Sent(), msg_SessionScreenMode).size(), 2u);
    {
      // Hidden while the game's client has a rail camera: it follows the first
      // controlled car.
      RailClient client;
      screens.SetMode(0);
      const auto rail = OfType(s.Sent(), msg_Event66);
      ASSERT_EQ(rail.size(), 1u);
      EXPECT_EQ(rail[0][1], car->ObjectIndex());
      screens.SetMode(1);
      s.Sent();
    }
    s.server->SetClock(100.0f);
    screen.shownAt = 99.0f;
    screen.choice = scr_SessionPause::kDoubleSpeed;
    screens.Update(car);
    EXPECT_EQ(screen.fast, 0);
    EXPECT_EQ(screen.choice, scr_SessionPause::kNone);
    screen.shownAt = 97.0f;
    screen.choice = scr_SessionPause::kDoubleSpeed;
    screens.Update(car);
    EXPECT_EQ(screen.fast, 1);
    EXPECT_EQ(s.app.StepsPerTick(), 2);
    EXPECT_EQ(s.server->Simulator().Collisions(), 0);
    screen.choice = scr_SessionPause::kDoubleSpeed;
    screens.Update(car);
    EXPECT_EQ(screen.fast, 0);
    EXPECT_EQ(s.app.StepsPerTick(), 1);
    EXPECT_EQ(s.server->Simulator().Collisions(), 1);

    // The garage: without a garage screen the session screen comes straight back; with
    // one it steps aside until the garage has closed.
    screen.choice = scr_SessionPause::kGarage;
    screens.Update(car);
    EXPECT_EQ(screen.Visible(), 1);
    {
      garage_Screen garage;
      screen.choice = scr_SessionPause::kGarage;
      screens.Update(car);
      EXPECT_EQ(garage.IsOpen(), 1);
      EXPECT_EQ(screen.Visible(), 0);
      screens.Update(car);
      EXPECT_EQ(screen.Visible(), 0);
      garage.Close();
      screens.Update(car);
      EXPECT_EQ(screen.Visible(), 1);
    }

    // Twelve qualifying laps: no drive out.
    ai_Tracking& record = *car->Tracking();
    record.lapCount = 12;
    record.state = ai_Tracking::kAutopilot;
    screen.choice = scr_SessionPause::kDriveOut;
    screens.Update(car);
    EXPECT_EQ(record.state, ai_Tracking::kAutopilot);
    record.lapCount = 3;
    screen.choice = scr_SessionPause::kDriveOut;
    screens.Update(car);
    EXPECT_EQ(record.state, ai_Tracking::kLeavingGarage);
    // Driven out along the pit lane, the car gets no wrong-way warning.
    EXPECT_EQ(s.server->Rules().FindCarRules(s.Tracker(0))->reverseDisabled, 1);
    // Under 10 s left: nothing.
    record.state = ai_Tracking::kAutopilot;
    s.server->RaceState().timeLeft = 9.0f;
    screen.shownAt = 0.0f;
    screen.choice = scr_SessionPause::kDriveOut;
    screens.Update(car);
    EXPECT_EQ(record.state, ai_Tracking::kAutopilot);
    // Skip to the end: thirty steps a tick, no collisions, the session closing down:
    // every driver reset and its car on the racing line 100 points before the line,
    // facing along it, no lap in progress counting.
    s.Tracker(1)->car->Tracking()->runIndex = 2;
    screen.choice = scr_SessionPause::kSkipToEnd;
    screens.Update(car);
    EXPECT_EQ(s.app.StepsPerTick(), 30);
    EXPECT_EQ(s.server->Simulator().Collisions(), 0);
    EXPECT_EQ(s.server->RaceState().sessionOver, 1);
    const int n = s.Line().PointCount();
    const int before = (s.StartFinish() - 100 + n) % n;
    for (int i = 0; i < 2; ++i) {
      race_LapTracker* t = s.Tracker(i);
      const ai_Tracking& rec = *t->car->Tracking();
      EXPECT_EQ(rec.linePoint, before) << i;
      EXPECT_EQ(rec.state, ai_Tracking::kRacing) << i;
      EXPECT_EQ(rec.following, 1) << i;
      EXPECT_EQ(rec.goingToPits, 0) << i;
      EXPECT_NEAR(t->car->Position().x, s.Line().Point(before).x, 0.01f) << i;
      EXPECT_NEAR(t->car->Position().z, s.Line().Point(before).z, 0.01f) << i;
      const Vec4 along = s.Line().FlatDelta(before, 1);
      EXPECT_GT(along.x * t->car->Orientation().m[2][0] + along.z * t->car->Orientation().m[2][2], 0.0f) << i;
      EXPECT_EQ(t->lapStart, -900000000) << i;
    }
    // The drivers keep their runs (the session is closed before they are reset).
    EXPECT_EQ(s.Tracker(1)->car->Tracking()->runIndex, 2);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The warm-up lap ends when every car of a small field, or more than 20 cars, are lined
// up; 8 of 22 lined up do not end it.
TEST(RaceControl, TheWarmupLapEndsWhenTheFieldIsLinedUp) {
  const host::RunResult r = OnRaceDisc([] {
    for (const int cars : {8, 22}) {
      Session s;
      s.Start(cars, false, 0, race_GrandPrix::kRace);
      ASSERT_EQ(s.server->RaceState().startMode, sv_RaceState::kWarmupLapStart);
      const auto lineUp = [&](int count) {
        for (int i = 0; i < count; ++i) {
          ai_Tracking& record = *s.Tracker(i)->car->Tracking();
          record.warmupStopSeen = 1;
          record.mode = ai_Tracking::kWarmup;
        }
      };
      lineUp(cars == 22 ? 8 : cars - 1);
      s.server->CheckWarmupLapCars();
      EXPECT_EQ(s.server->FadeSent(), 0) << cars;
      lineUp(cars == 22 ? 21 : cars);
      s.server->CheckWarmupLapCars();
      EXPECT_EQ(s.server->FadeSent(), 1) << cars;
      EXPECT_EQ(OfType(s.Sent(), msg_Event80).size(), 1u);
      s.server->SetClock(s.server->Clock() + 0.5f);
      s.server->Frame();
      EXPECT_EQ(s.server->RaceState().startMode, sv_RaceState::kStandingStart);
    }
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The warm-up lap's input: its handlers stay in force while the lap runs; a pad's first
// event is only recorded, then a held skip button ends the lap (the defaults come back
// once it has faded); in the demo race a wheel button ends the session; a server that
// goes during its warm-up lap gives the input back.
TEST(RaceControl, TheWarmupLapInputSkipsItOrEndsTheDemo) {
  const host::RunResult r = OnRaceDisc([] {
    evt_EventSystem* events = evt_EventSystem::Get();
    evt_Handler handlers[evt_kTypeCount];
    {
      Session s;
      s.Start(2, true, 3, race_GrandPrix::kRace);
      ASSERT_EQ(s.server->RaceState().startMode, sv_RaceState::kWarmupLapStart);
      s.server->CheckWarmupLapCars();
      events->GetHandlers(handlers);
      EXPECT_EQ(handlers[evt_kQuit], evt_OnQuit);
      ASSERT_NE(handlers[evt_kPad0], evt_OnPad0);
      evt_DigitalPadEvent pad(0);
      pad.m_Data[3] = 0xBF;  // 0x4000 held
      handlers[evt_kPad0](&pad);
      EXPECT_EQ(s.server->FadeSent(), 0);
      pad.m_Data[3] = 0xFF;
      handlers[evt_kPad0](&pad);
      EXPECT_EQ(s.server->FadeSent(), 0);
      pad.m_Data[3] = 0xBF;
      handlers[evt_kPad0](&pad);
      EXPECT_EQ(s.server->FadeSent(), 1);
      s.server->SetClock(s.server->Clock() + 0.5f);
      s.server->Frame();
      events->GetHandlers(handlers);
      EXPECT_EQ(handlers[evt_kPad0], evt_OnPad0);
    }
    {
      Session s;
      s.Start(2, false, 7, race_GrandPrix::kRace);
      s.server->CheckWarmupLapCars();
      events->GetHandlers(handlers);
      evt_WheelEvent wheel(0);
      std::memset(wheel.m_Data, 0, sizeof wheel.m_Data);
      handlers[evt_kWheel0](&wheel);
      EXPECT_EQ(s.app.Quit(), 0);
      wheel.m_Data[12] = 0x20;
      handlers[evt_kWheel0](&wheel);
      EXPECT_EQ(s.app.Quit(), 1);
    }
    events->GetHandlers(handlers);
    EXPECT_EQ(handlers[evt_kPad0], evt_OnPad0);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The track information: the skomaninf file, else the pitpos file; times outside 10..50
// s (a NaN among them) read back as 20; a short file leaves the rest zero.
TEST(RaceControl, TrackInformationIsReadAndClamped) {
  const host::RunResult r = RunWithRaceData({}, [] {
    track::TrackInfo info = track::FreshTrackInfo();
    info.sectorTimes[0] = {9.9f, 10.0f, 50.0f, 50.1f};
    info.sectorTimes[1][0] = std::nanf("");
    info.pitBoxes[3] = {1.0f, 2.0f, 3.0f, 4.0f};
    const std::vector<std::uint8_t> bytes = track::TrackInfoBytes(info);
    sko_Manager::ReadInfo(bytes.data(), static_cast<int>(bytes.size()));
    const sko_TrackInfo& read = sko_Manager::Get()->trackInfo;
    EXPECT_FLOAT_EQ(read.sectorTimes[0][0], 20.0f);
    EXPECT_FLOAT_EQ(read.sectorTimes[0][1], 10.0f);
    EXPECT_FLOAT_EQ(read.sectorTimes[0][2], 50.0f);
    EXPECT_FLOAT_EQ(read.sectorTimes[0][3], 20.0f);
    EXPECT_FLOAT_EQ(read.sectorTimes[0][4], 20.0f);
    EXPECT_FLOAT_EQ(read.pitBoxes[3][2], 3.0f);
    sko_Manager::ReadInfo(bytes.data(), 200);
    EXPECT_FLOAT_EQ(read.podiumEye[2], 0.0f);
    EXPECT_FLOAT_EQ(read.sectorTimes[5][5], 20.0f);  // zero, clamped
    sko_Manager::Forget();
  });
  EXPECT_EQ(r.status, 0) << r.text;
}
