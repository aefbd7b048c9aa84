// The race server on a generated circuit: the session start and grid set-up (grid and
// garage starts, the restart, time attack, refused cars), the track load's events on a
// small hand-made track, the clients' messages, and the fixed step (pause, steps and
// sub-steps, collisions off, cars without a line point, the scratchpad copies). A pile-up
// of cars shedding pieces keeps the pair set equal to a brute-force overlap test after
// every sub-step, and a scripted session gives the same state hash in two processes.
#include "server/race/vantrasv_Server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/console/con_Console.h"
#include "core/files/RaceNames.h"
#include "core/maths/math_Float.h"
#include "core/files/io_MemoryStream.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "platform/ee/eekernel.h"
#include "platform/machine/Machine.h"
#include "render/device/Render_StartUp.h"
#include "server/ai/ai_Tracking.h"
#include "server/net/net_LoopbackServerTransport.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/physics/col_Box.h"
#include "server/physics/col_PairSet.h"
#include "server/physics/col_TrackSurface.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/crv_CurveSet.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/sv_CarStateBlocks.h"
#include "server/physics/sv_Piece.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Track.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/sv_StepProfile.h"
#include "server/race/trk_EventList.h"
#include "server/race/trk_HandlerRegistry.h"
#include "tests/server/race/RaceDataDisc.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/track/CarShapes.h"
#include "tools/track/CurveSetWriter.h"
#include "tools/track/EventListWriter.h"
#include "tools/track/PositionSetWriter.h"
#include "tools/track/SurfaceWriter.h"

namespace {

using Files = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// The generated circuit every session test runs on (its files made once per process).
constexpr int kCircuit = 0;
const Files& CircuitFiles() {
  static const Files files = circuit::CircuitFiles(circuit::Generate(kCircuit));
  return files;
}
std::string TrackName() { return names::kCircuits[kCircuit]; }

// A machine whose disc holds the race data, the car shapes and the circuit's files (with
// some of them replaced), with the renderer's and the server's start-ups run.
host::RunResult OnRaceDisc(const std::function<void()>& body, const Files& replaced = {}) {
  iso::Tree tree;
  wad::PackWriter pack;
  descriptions::AddDescriptions(pack);
  descriptions::AddSetups(pack);
  for (auto& [name, bytes] : track::CarShapeFiles(track::kDefaultCarModel)) pack.Add(name, std::move(bytes));
  for (const auto& [name, bytes] : CircuitFiles()) {
    const std::vector<std::uint8_t>* data = &bytes;
    for (const auto& [other, otherBytes] : replaced)
      if (other == name) data = &otherBytes;
    pack.Add(name, *data);
  }
  for (const auto& [name, bytes] : replaced) {
    bool known = false;
    for (const auto& [own, unused] : CircuitFiles()) known = known || own == name;
    if (!known) pack.Add(name, bytes);
  }
  mkdisc::AddPackArchive(tree, pack);
  return RunWithDiscTree(tree, [&] {
    Render_StartUp();
    body();
  });
}

// A race server with one client slot taken (the client's area collects what the server
// writes to it).
struct Session {
  vantrasv_Server* server;
  Session() : server(new vantrasv_Server(new net_LoopbackServerTransport, nullptr, "Vantra Game", 8, 1)) {
    server->AddClient(0);
  }
  ~Session() { delete server; }

  // The records written to client 0 since the last call, as (type, first word) pairs.
  std::vector<std::pair<int, int>> Sent() {
    net_Message* area = server->ClientArea(0);
    std::vector<std::pair<int, int>> out;
    int pos = 0;
    while (pos < area->Used()) {
      std::int32_t length;
      std::memcpy(&length, area->Area() + pos, 4);
      std::int32_t word = 0;
      if (length >= 8) std::memcpy(&word, area->Area() + pos + 8, 4);
      out.emplace_back(area->Area()[pos + 4], word);
      pos += 4 + length;
    }
    area->Clear();
    return out;
  }

  // The positions of the msg_GridPosition records written to client 0 since the last
  // Sent, in order (the records are kept).
  std::vector<int> GridPositions() const {
    const net_Message* area = server->ClientArea(0);
    std::vector<int> out;
    for (int pos = 0; pos < area->Used();) {
      std::int32_t length, position;
      std::memcpy(&length, area->Area() + pos, 4);
      if (area->Area()[pos + 4] == msg_GridPosition && length >= 12) {
        std::memcpy(&position, area->Area() + pos + 12, 4);
        out.push_back(position);
      }
      pos += 4 + length;
    }
    return out;
  }

  // Hands the server records (each a type and its words) as if a client sent them.
  void Receive(const std::vector<std::vector<std::int32_t>>& records) {
    std::vector<std::uint8_t> bytes;
    for (const auto& words : records) {
      const std::int32_t length = static_cast<std::int32_t>(4 * words.size());
      const auto* p = reinterpret_cast<const std::uint8_t*>(&length);
      bytes.insert(bytes.end(), p, p + 4);
      for (std::int32_t w : words) {
        p = reinterpret_cast<const std::uint8_t*>(&w);
        bytes.insert(bytes.end(), p, p + 4);
      }
    }
    net_MessageReader reader;
    auto* data = new std::uint8_t[bytes.size()];
    std::memcpy(data, bytes.data(), bytes.size());
    reader.Take(data, static_cast<int>(bytes.size()));
    server->Dispatch(reader);
  }
};

// A driver list of the first n entries of the set-up; entry 0 driven by client 0 when
// human is set.
race_DriverList* FirstDrivers(int n, bool human) {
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
  return list;
}

info_Track* Track() { return info_TrackList::Get()->Find(TrackName().c_str()); }

int Count(const std::vector<std::pair<int, int>>& sent, int type) {
  int n = 0;
  for (const auto& [t, w] : sent) n += t == type ? 1 : 0;
  return n;
}

// A race of 22 cars: all on the grid in list order, announced with their grid places,
// in a ring of lap trackers; the first set-up of a single race starts with a warm-up
// lap, a quick race at once, and a restart never with a warm-up lap.
TEST(RaceServer, RaceStartsOnTheGridInListOrder) {
  const host::RunResult r = OnRaceDisc([] {
    Session s;
    race_GrandPrix gp(Track(), FirstDrivers(22, true), 5, 0, race_GrandPrix::kRace);
    s.server->StartSession(&gp);
    // Each car's grid place, from 0 in list order.
    std::vector<int> places(22);
    for (int i = 0; i < 22; ++i) places[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(s.GridPositions(), places);
    const auto sent = s.Sent();
    EXPECT_EQ(Count(sent, msg_GrandPrix), 1);
    EXPECT_EQ(Count(sent, msg_TrackLoaded), 1);
    EXPECT_EQ(Count(sent, msg_AddCar), 22);
    ASSERT_EQ(Count(sent, msg_GridPosition), 22);
    const sv_RaceState& state = s.server->RaceState();
    EXPECT_EQ(state.startMode, sv_RaceState::kWarmupLapStart);
    ASSERT_EQ(state.lapTrackers.size(), 22u);
    EXPECT_EQ(s.server->Simulator().Cars().size(), 22u);
    // The first entry is announced at grid position 0; each tracker sits behind the last.
    for (const auto& [type, word] : sent) {
      if (type != msg_GridPosition) continue;
      EXPECT_EQ(word, gp.drivers->At(0)->carId);
      break;
    }
    for (int i = 0; i < 22; ++i) {
      const race_LapTracker* t = state.lapTrackers[static_cast<std::size_t>(i)];
      EXPECT_EQ(t->raceIndex, i);
      EXPECT_EQ(t->aheadInRace, i == 0 ? nullptr : state.lapTrackers[static_cast<std::size_t>(i - 1)]);
      EXPECT_EQ(t->aheadOnRoad->behindOnRoad, t);
      const ai_Tracking* record = t->car->Tracking();
      EXPECT_FLOAT_EQ(record->startDelay, 0.55f * static_cast<float>(i));
      EXPECT_EQ(record->mode, ai_Tracking::kWarmup);
      EXPECT_NE(record->linePoint, -1);
    }
    EXPECT_EQ(s.server->ControlledCars(), std::vector<int>{gp.drivers->At(0)->carId});
    // The restart places everyone again, straight into the race.
    s.server->CmdRestart();
    s.server->Frame();
    EXPECT_EQ(state.startMode, sv_RaceState::kStandingStart);
    for (const race_LapTracker* t : state.lapTrackers) EXPECT_EQ(t->car->Tracking()->mode, ai_Tracking::kRace);
    EXPECT_EQ(state.setupCount, 2);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// Practice starts every car in its garage, 0.55 s apart, the human car driven out by the
// computer; a time-attack session loads the track and places no car.
TEST(RaceServer, PracticeStartsInTheGaragesAndTimeAttackPlacesNoCar) {
  const host::RunResult r = OnRaceDisc([] {
    {
      Session s;
      race_GrandPrix gp(Track(), FirstDrivers(22, true), 5, 3, 1);
      s.server->StartSession(&gp);
      // No car has a place yet: each is announced at the last one, 0-based as every
      // race position (the sound module takes 0 to 21).
      EXPECT_EQ(s.GridPositions(), std::vector<int>(22, 21));
      const sv_RaceState& state = s.server->RaceState();
      EXPECT_EQ(state.startMode, sv_RaceState::kGarageStart);
      ASSERT_EQ(state.lapTrackers.size(), 22u);
      for (int i = 0; i < 22; ++i) {
        const race_LapTracker* t = state.lapTrackers[static_cast<std::size_t>(i)];
        const ai_Tracking* record = t->car->Tracking();
        EXPECT_EQ(record->state, ai_Tracking::kAutopilot);
        EXPECT_EQ(record->mode, ai_Tracking::kSession);
        EXPECT_NE(record->spotPolygon, -1);
        EXPECT_FLOAT_EQ(record->startDelay, 0.55f * static_cast<float>(i));
        EXPECT_EQ(t->state, 1);
        const Vec4& p = t->car->Position();
        EXPECT_NEAR(p.x, record->spotPosition.x, 0.01f);
        EXPECT_NEAR(p.z, record->spotPosition.z, 0.01f);
      }
      // The human's car is the computer's until it has left the garage.
      EXPECT_EQ(state.lapTrackers[0]->car->Controller(), -1);
      EXPECT_EQ(state.lapTrackers[0]->car->PlayerIndex(), 0);
    }
    {
      Session s;
      race_GrandPrix gp(Track(), nullptr, 5, 1, race_GrandPrix::kTimeAttack);
      s.server->StartSession(&gp);
      const auto sent = s.Sent();
      EXPECT_EQ(Count(sent, msg_GrandPrix), 1);
      EXPECT_EQ(Count(sent, msg_TrackLoaded), 1);
      EXPECT_EQ(Count(sent, msg_AddCar), 0);
      EXPECT_TRUE(s.server->Simulator().Cars().empty());
    }
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// Track files a race cannot run on stop the session on the fatal error screen, naming
// the file: a grid file of three whole slots for a field of five (the race would start
// without the cars it has no place for), and a curve file without a racing line (no lap
// would ever be counted).
TEST(RaceServer, ATrackTheRaceCannotRunOnStopsTheSessionNamingTheFile) {
  const std::string t = TrackName();
  // The circuit's own first three slots (the generator lays each circuit where its map
  // wants it, away from the origin).
  circuit::Circuit c = circuit::Generate(kCircuit);
  const std::string gridFile = "tracks\\grids\\" + t + "_grid.pos";
  const std::string curveFile = "tracks\\" + t + "\\" + t + ".crv";
  const Files smallGrid = {{gridFile, track::PositionSetBytes({c.grid[0], c.grid[1], c.grid[2]})}};
  std::erase_if(c.curves, [](const circuit::Curve& curve) { return curve.name == "racingline"; });
  Files noRacingLine;
  for (auto& [name, bytes] : circuit::CircuitFiles(c))
    if (name == curveFile) noRacingLine.emplace_back(name, std::move(bytes));
  ASSERT_EQ(noRacingLine.size(), 1u);
  const std::pair<const Files&, std::string> cases[] = {
      {smallGrid, gridFile + " has 3 grid places, none for "},
      {noRacingLine, curveFile + " has no racing line"},
  };
  for (const auto& [replaced, said] : cases) {
    const host::RunResult r = OnRaceDisc(
        [] {
          Session s;
          race_GrandPrix gp(Track(), FirstDrivers(5, false), 5, 5, race_GrandPrix::kRace);
          s.server->StartSession(&gp);
          ADD_FAILURE() << "the session started";
        },
        replaced);
    EXPECT_EQ(r.status, host::kExitFatal) << said;
    EXPECT_NE(r.text.find("Failed to load track: " + said), std::string::npos) << r.text;
  }
}

// The track load on a small hand-made track: "raceline" becomes the racing line; the
// timing lines are added a third and two thirds of the lap after "lap sf"; pit-out curves
// of box 3 only mark box 3; "sv track" without a name and a name outside "tracks\" load
// nothing, and "sv track" runs on the running server after an earlier one has gone.
// A flat square of 160 m round the origin.
track::Surface FlatSquare() {
  track::Surface surface;
  for (int r = 0; r <= 8; ++r)
    for (int c = 0; c <= 8; ++c) surface.vertices.push_back({-80.0f + 20.0f * c, 0.0f, -80.0f + 20.0f * r});
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const int a = r * 9 + c;
      track::SurfaceTriangle t1;
      t1.vertex[0] = a, t1.vertex[1] = a + 1, t1.vertex[2] = a + 9, t1.kind = 1;
      track::SurfaceTriangle t2;
      t2.vertex[0] = a + 1, t2.vertex[1] = a + 10, t2.vertex[2] = a + 9, t2.kind = 1;
      surface.triangles.push_back(t1);
      surface.triangles.push_back(t2);
    }
  }
  track::CompleteSurface(surface);
  return surface;
}

TEST(RaceServer, TrackLoadAddsItsEvents) {
  // A flat square of 160 m and a circle of 300 points on it.
  const track::Surface surface = FlatSquare();
  std::vector<track::CurveRecord> curves(4);
  curves[0].name = "raceline";
  curves[0].flagB = 1;
  for (int i = 0; i < 300; ++i) {
    const float a = 2.0f * 3.14159265f * static_cast<float>(i) / 300.0f;
    curves[0].points.push_back({50.0f * Float_Sin(a), 5.0f, 50.0f * Float_Cos(a)});
  }
  curves[1].name = "pitlane";
  for (int i = 0; i < 100; ++i) curves[1].points.push_back({70.0f, 0.0f, -50.0f + i});
  curves[2].name = "pitout5";
  curves[2].points = {{75.0f, 0.0f, -10.0f}, {72.0f, 0.0f, -10.0f}};
  curves[3].name = "pitout6";
  curves[3].points = {{75.0f, 0.0f, 10.0f}, {72.0f, 0.0f, 10.0f}};
  const Files files = {
      {"tracks\\disc\\disc.sod", track::SurfaceFileBytes(surface)},
      {"tracks\\disc\\disc.crv", track::CurveSetBytes(curves)},
      {"tracks\\events\\disc_racingline.tce", {}},
      {"tracks\\skomaninf\\disc.bin", std::vector<std::uint8_t>(1824, 0)},
  };
  std::string events = track::EventListText({{250, {"lap sf"}}});
  Files withEvents = files;
  withEvents[2].second.assign(events.begin(), events.end());
  const host::RunResult r = OnRaceDisc(
      [] {
        { Session before; }  // a server of an earlier session, gone
        Session s;
        s.server->LoadTrack("tracks\\disc\\disc");
        const sv_TrackState& track = s.server->TrackState();
        ASSERT_NE(track.racingLine, nullptr);
        EXPECT_STREQ(track.racingLine->GetName(), "raceline");
        EXPECT_EQ(track.racingLine->Point(10).y, 0.0f);  // dropped onto the surface
        EXPECT_EQ(track.startFinishPoint, 250);
        const trk_EventList& line = *track.racingLineEvents;
        EXPECT_EQ(line.FindId("lap i1"), 50);
        EXPECT_EQ(line.FindId("lap i2"), 150);
        ASSERT_NE(track.pitLaneEvents, nullptr);
        EXPECT_EQ(track.pitLaneEvents->FindId("ai pit3"), 40 - 20);
        EXPECT_EQ(track.pitLaneEvents->FindId("ai pitstop3"), 40 + (60 - 40) / 2 - 5);
        EXPECT_EQ(track.pitLaneEvents->FindId("ai pit1"), -1);
        const auto sent = s.Sent();
        EXPECT_EQ(Count(sent, msg_TrackLoaded), 1);
        const crv_Curve* loaded = track.racingLine;

        // "sv track" without a name, and a name outside "tracks\", load nothing.
        char command[] = "sv::track\n";
        io_MemoryStream stream(reinterpret_cast<std::uint8_t*>(command), static_cast<int>(std::strlen(command)), false);
        con_Console::Get()->ExecStream(&stream);
        s.server->LoadTrack("disc\\disc");
        EXPECT_EQ(Count(s.Sent(), msg_TrackLoaded), 0);
        EXPECT_EQ(track.racingLine, loaded);  // unchanged
        // "sv track" with a name loads on the running server, not on the one gone.
        char load[] = "sv::track tracks\\disc\\disc\n";
        io_MemoryStream loadStream(reinterpret_cast<std::uint8_t*>(load), static_cast<int>(std::strlen(load)), false);
        con_Console::Get()->ExecStream(&loadStream);
        EXPECT_EQ(Count(s.Sent(), msg_TrackLoaded), 1);
      },
      withEvents);
  EXPECT_EQ(r.status, 0) << r.text;
}

// What the "ai" events of the garage paths fired, and for which car's tracker.
struct FiredEvent {
  const race_LapTracker* tracker;
  std::string curve;
  std::string text;
};
std::vector<FiredEvent>* g_Fired = nullptr;
void RecordAiEvent(void* context, void* owner, int, const char* arguments, int) {
  if (g_Fired == nullptr || owner == nullptr) return;
  g_Fired->push_back({static_cast<const race_LapTracker*>(context), static_cast<const crv_Curve*>(owner)->GetName(), arguments});
}

// Two garages whose entry paths leave the pit lane on opposite sides: each of two cars
// on its way into its own garage is followed along its own path (the third of its path
// names) and hears that path's events, the stop 3 points before the garage among them.
TEST(RaceServer, EachCarWalksItsOwnGaragePath) {
  std::vector<track::CurveRecord> curves(4);
  curves[0].name = "racingline";
  curves[0].flagB = 1;
  for (int i = 0; i < 300; ++i) {
    const float a = 2.0f * 3.14159265f * static_cast<float>(i) / 300.0f;
    curves[0].points.push_back({50.0f * Float_Sin(a), 0.0f, 50.0f * Float_Cos(a)});
  }
  curves[1].name = "pitlane";
  for (int i = 0; i < 100; ++i) curves[1].points.push_back({65.0f, 0.0f, -50.0f + i});
  // Garage 1 out to the right of the lane at z = -20, garage 2 to the left at z = 20.
  curves[2].name = "pitin1";
  curves[3].name = "pitin2";
  for (int i = 0; i < 12; ++i) {
    curves[2].points.push_back({65.0f + i, 0.0f, -20.0f});
    curves[3].points.push_back({65.0f - i, 0.0f, 20.0f});
  }
  const std::string events = track::EventListText({{10, {"lap sf"}}});
  const Files files = {
      {"tracks\\boxes\\boxes.sod", track::SurfaceFileBytes(FlatSquare())},
      {"tracks\\boxes\\boxes.crv", track::CurveSetBytes(curves)},
      {"tracks\\events\\boxes_racingline.tce", std::vector<std::uint8_t>(events.begin(), events.end())},
      {"tracks\\skomaninf\\boxes.bin", std::vector<std::uint8_t>(1824, 0)},
  };
  const host::RunResult r = OnRaceDisc(
      [] {
        std::vector<FiredEvent> fired;
        g_Fired = &fired;
        trk_HandlerRegistry::Get()->Register("ai", &RecordAiEvent);
        Session s;
        s.server->LoadTrack("tracks\\boxes\\boxes");
        ASSERT_EQ(s.server->TrackState().pitInEvents.size(), 2u);
        sv_Simulator& sim = s.server->Simulator();
        sim_Setup& setup = sim_Setup::Get();
        // Two cars, of garages 2 and 1, each on the lane beside its path's start.
        const int garages[2] = {2, 1};
        const crv_Curve* paths[2] = {s.server->TrackState().curveSet->Find("pitin2"),
                                     s.server->TrackState().curveSet->Find("pitin1")};
        vantrasv_CarDynamics* cars[2];
        for (int k = 0; k < 2; ++k) {
          cars[k] = setup.Car(k);
          cars[k]->Reset();
          cars[k]->SetServer(s.server);
          cars[k]->SetObjectIndex(s.server->RegisterObject(cars[k], vantrasv_Server::kFirstPieceId));
          sim.AddCar(cars[k]);
          cars[k]->Tracker()->Reset();
          s.server->RaceState().lapTrackers.push_back(cars[k]->Tracker());
          ai_Tracking& record = *cars[k]->Tracking();
          record.Reset();
          std::snprintf(record.pathNames[2], ai_Tracking::kPathNameSize, "pitin%d", garages[k]);
          record.boxLane = 1;
          cars[k]->Position() = paths[k]->Point(0);
        }
        s.server->TrackProgress();
        fired.clear();
        // Along their paths, a point a step.
        for (int p = 1; p < 12; ++p) {
          for (int k = 0; k < 2; ++k) {
            // A tenth of a metre past the point.
            const Vec4& at = paths[k]->Point(p);
            const Vec4& from = paths[k]->Point(p - 1);
            cars[k]->Position() = Vec4{at.x + 0.1f * (at.x - from.x), at.y, at.z + 0.1f * (at.z - from.z), 1.0f};
          }
          s.server->TrackProgress();
          for (int k = 0; k < 2; ++k) EXPECT_EQ(cars[k]->Tracking()->pitInPoint, p) << "car " << k << " at " << p;
        }
        ASSERT_EQ(fired.size(), 2u);
        for (int k = 0; k < 2; ++k) {
          EXPECT_EQ(fired[static_cast<std::size_t>(k)].tracker, cars[k]->Tracker());
          EXPECT_EQ(fired[static_cast<std::size_t>(k)].curve, std::string(paths[k]->GetName()));
          EXPECT_EQ(fired[static_cast<std::size_t>(k)].text, "pitOutStop");
        }
        s.server->RaceState().lapTrackers.clear();
        g_Fired = nullptr;
      },
      files);
  EXPECT_EQ(r.status, 0) << r.text;
}

// The clients' messages: a client state keeps only its low byte; a wanted car is answered
// with itself; a car query in a field of one finds no other car; a refit of pieces makes
// the car sound again; removing a car takes it out of the session but leaves it to the
// set-up's pool.
TEST(RaceServer, ClientMessages) {
  const host::RunResult r = OnRaceDisc([] {
    Session s;
    race_GrandPrix gp(Track(), FirstDrivers(2, true), 5, 5, race_GrandPrix::kRace);
    s.server->StartSession(&gp);
    s.Sent();
    const int first = gp.drivers->At(0)->carId;
    const int second = gp.drivers->At(1)->carId;
    s.Receive({{msg_ClientState, 0, 259}, {msg_ClientState, 7000, 3}});
    EXPECT_EQ(s.server->GetClientState(0), 3);
    s.Receive({{msg_WantCar, 0, 0, first, first}});
    auto sent = s.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, msg_ViewedCar);
    s.Receive({{msg_NextCarOnRoad, 0, 0, first}});
    sent = s.Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The pit crew has refitted a lost front wing: the car is whole and sound again.
    vantrasv_CarDynamics* player = s.server->FindCar(first);
    player->Tracking()->damage = 1;
    s.Receive({{msg_ObjectCommand, first, 1, 0x10}});
    EXPECT_EQ(player->AttachedMask() & 0x10, 0x10);
    EXPECT_EQ(player->Tracking()->damage, 0);
    vantrasv_CarDynamics* car = s.server->FindCar(second);
    ASSERT_NE(car, nullptr);
    s.Receive({{msg_RemoveCar, second}});
    EXPECT_EQ(s.server->FindCar(second), nullptr);
    EXPECT_EQ(s.server->GetObject(second), nullptr);
    EXPECT_EQ(Count(s.Sent(), msg_CarRemoved), 1);
    car->Reset();  // still the pool's car
    s.Receive({{msg_NextCarOnRoad, 0, 0, first}});  // the road ring still holds the removed car
    s.Sent();
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// Counts the sub-steps through the step's phase marks.
int g_SubSteps = 0;
void CountSubSteps(int phase, int begin) {
  if (phase == kPhaseSimulateCar && begin) ++g_SubSteps;
}

// The fixed step: nothing while the simulator is paused or while the server's clock
// stands; two steps advance the clock 2/60 s in six sub-steps; with collisions off two overlapping cars
// pass through each other; a car whose driver has no racing-line point stays where it is.
TEST(RaceServer, TheFixedStep) {
  const host::RunResult r = OnRaceDisc([] {
    Session s;
    race_GrandPrix gp(Track(), FirstDrivers(3, false), 5, 5, race_GrandPrix::kRace);
    s.server->StartSession(&gp);
    sv_Simulator& sim = s.server->Simulator();
    sv_StepProfile::s_Listener = &CountSubSteps;
    sim.Simulate();
    EXPECT_EQ(s.server->ClockSteps(), 0);  // a new simulator is paused
    EXPECT_EQ(g_SubSteps, 0);
    sim.Resume();
    sim.Simulate();
    EXPECT_EQ(g_SubSteps, 3);
    // A paused server clock stands, and the step returns before any phase.
    s.server->SetPaused(1);
    sim.Simulate();
    EXPECT_EQ(s.server->ClockSteps(), 1);
    EXPECT_EQ(g_SubSteps, 3);
    s.server->SetPaused(0);
    sim.Simulate();
    EXPECT_EQ(s.server->ClockSteps(), 2);
    EXPECT_EQ(g_SubSteps, 6);
    EXPECT_FALSE(sv_CarStateBlocks::InScratchpad());
    sv_StepProfile::s_Listener = nullptr;

    // The third car without a racing-line point: not integrated. (Its driver is on the
    // pit lane's curve, so the track progress does not look its point up again.)
    vantrasv_CarDynamics* still = sim.Cars()[2];
    still->Tracking()->linePoint = -1;
    still->Tracking()->damage = 3;
    const Vec4 before = still->Position();
    for (int i = 0; i < 30; ++i) sim.Simulate();
    EXPECT_EQ(still->Position().x, before.x);
    EXPECT_EQ(still->Position().y, before.y);

    // Without collisions, a car driven into another keeps its speed.
    vantrasv_CarDynamics* a = sim.Cars()[0];
    vantrasv_CarDynamics* b = sim.Cars()[1];
    sim.SetCollisions(0);
    const Vec4 pa = a->Position();
    b->Position() = Vec4{pa.x + 0.5f, pa.y, pa.z + 0.5f, 1.0f};
    b->UpdateBroadphase();
    b->Velocity() = Vec4{-3.0f, 0.0f, 0.0f, 0.0f};
    sim.Simulate();
    EXPECT_TRUE(col_PairSet::Contains(a, b));
    EXPECT_NEAR(a->Velocity().x, 0.0f, 0.05f);

    // The list operations.
    EXPECT_EQ(sim.AddCar(b), 1);
    EXPECT_EQ(sim.Cars().size(), 3u);
    EXPECT_EQ(sim.RemoveObject(a), 0);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The state blocks go to the scratchpad and back whole, and the copy in stops at the
// array's end: the scratchpad past its 16192 bytes keeps what it held.
TEST(RaceServer, StateBlocksRoundTripThroughTheScratchpad) {
  const host::RunResult r = OnRaceDisc([] {
    sim_Setup::Get();  // the pool takes its blocks
    auto* bytes = static_cast<std::uint8_t*>(sv_CarStateBlocks::Block(0));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < sv_CarStateBlocks::kBytes; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    auto* scratch = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(0x70000000u));
    std::memset(scratch + sv_CarStateBlocks::kBytes, 0xA5, 16);
    sv_CarStateBlocks::ToScratchpad();
    ASSERT_TRUE(sv_CarStateBlocks::InScratchpad());
    EXPECT_EQ(sv_CarStateBlocks::Block(1), scratch + sv_CarStateBlocks::kBlockBytes);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(scratch[sv_CarStateBlocks::kBytes + i], 0xA5);
    scratch[5] = 0x11;
    sv_CarStateBlocks::FromScratchpad();
    EXPECT_EQ(sv_CarStateBlocks::Block(0), bytes);
    EXPECT_EQ(bytes[5], 0x11);
    EXPECT_EQ(bytes[sv_CarStateBlocks::kBytes - 1], static_cast<std::uint8_t>((sv_CarStateBlocks::kBytes - 1) * 7));
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace

namespace {

// The computer's controls of a car: towards the racing line 15 points ahead of its
// nearest point, full throttle up to topSpeed m/s, the steering kept within 0.3.
void FollowLine(vantrasv_CarDynamics& car, const crv_Curve& line, float topSpeed) {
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
  car.SetInputs(car.Entry()->trackInUse->steeringAngle * steer, b.speed < topSpeed ? 1.0f : 0.0f, 0.0f, 0.0f);
}

using PairList = std::set<std::pair<const sv_Entity*, const sv_Entity*>>;

// The overlapping boxes of every pool car and piece in the broadphase, by body number.
PairList BruteForcePairs() {
  sim_Setup& setup = sim_Setup::Get();
  std::vector<const sv_Entity*> bodies;
  for (int i = 0; i < sim_Setup::kCars; ++i) bodies.push_back(setup.Car(i));
  for (int i = 0; i < sim_Setup::kPieces; ++i) bodies.push_back(setup.Piece(i));
  PairList out;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    for (std::size_t j = i + 1; j < bodies.size(); ++j) {
      const sv_Entity* a = bodies[i];
      const sv_Entity* b = bodies[j];
      if (!a->InBroadphase() || !b->InBroadphase() || !col_Box::Overlaps(a->WorldBox(), b->WorldBox())) continue;
      out.insert(a->BodyNumber() < b->BodyNumber() ? std::make_pair(a, b) : std::make_pair(b, a));
    }
  }
  return out;
}

PairList SetPairs() {
  PairList out;
  col_Pair pair;
  for (bool more = col_PairSet::First(pair); more; more = col_PairSet::Next(pair)) out.insert({pair.first, pair.second});
  return out;
}

// After each sub-step (the end of its integration), whether the pair set held what the
// brute-force test finds.
int g_PairChecks = 0;
int g_PairMismatches = 0;
void CheckPairsAfterSubStep(int phase, int begin) {
  if (phase != kPhaseSimulateCar || begin) return;
  ++g_PairChecks;
  if (SetPairs() != BruteForcePairs()) ++g_PairMismatches;
}

// A pile-up of 8 cars with damage on: driven at 40 m/s into one another from two sides
// of the grid, they shed pieces, and after every sub-step the pair set holds exactly the
// overlapping boxes of the bodies in the broadphase.
TEST(RaceServer, PairSetMatchesBruteForceThroughAPileUp) {
  const host::RunResult r = OnRaceDisc([] {
    g_Options.damage = 1;
    Session s;
    race_GrandPrix gp(Track(), FirstDrivers(8, false), 5, 5, race_GrandPrix::kRace);
    s.server->StartSession(&gp);
    sv_Simulator& sim = s.server->Simulator();
    sim.Resume();
    PlaceHeadOnPairs(*s.server);
    g_PairChecks = g_PairMismatches = 0;
    sv_StepProfile::s_Listener = &CheckPairsAfterSubStep;
    col_PairSet::ResetCounts();
    for (int step = 0; step < 120; ++step) sim.Simulate();
    sv_StepProfile::s_Listener = nullptr;
    EXPECT_EQ(g_PairChecks, 360);
    EXPECT_EQ(g_PairMismatches, 0);
    EXPECT_GT(col_PairSet::AddCount(), 4u);
    EXPECT_GT(sim.Objects().size(), 0u);  // pieces came off
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// A frame's end, as the application's loop has one: the main thread sleeps until an
// alarm a line later wakes it (a machine whose threads never wait counts as stuck).
void WakeMain(s32, u16, void* thread) { iWakeupThread(static_cast<int>(reinterpret_cast<std::intptr_t>(thread))); }
void FrameWait() {
  SetAlarm(1, &WakeMain, reinterpret_cast<void*>(static_cast<std::intptr_t>(GetThreadId())));
  SleepThread();
}

// The state hash after a scripted session: 8 cars from the grid, each held to the racing
// line at up to 60 m/s, for 600 steps.
std::uint64_t ScriptedSessionHash() {
  std::uint64_t hash = 0;
  const host::RunResult r = OnRaceDisc([&hash] {
    g_Options.rules = 1;
    g_Options.damage = 1;
    Session s;
    race_GrandPrix gp(Track(), FirstDrivers(8, false), 5, 5, race_GrandPrix::kRace);
    s.server->StartSession(&gp);
    sv_Simulator& sim = s.server->Simulator();
    sim.Resume();
    const crv_Curve& line = *s.server->RacingLine();
    for (int step = 0; step < 600; ++step) {
      for (vantrasv_CarDynamics* car : sim.Cars()) FollowLine(*car, line, 60.0f);
      sim.Simulate();
      if (step % 30 == 29) FrameWait();
    }
    EXPECT_EQ(s.server->ClockSteps(), 600);
    for (vantrasv_CarDynamics* car : sim.Cars()) EXPECT_GT(car->Distance(), 150.0f);  // they drove
    hash = s.server->StateHash();
  });
  EXPECT_EQ(r.status, 0) << r.text;
  return hash;
}

// The same scripted session gives the same state hash in this process and in a fresh one
// (another address layout: nothing the step does may depend on where things lie).
TEST(RaceServer, AScriptedSessionHashesTheSameInTwoProcesses) {
  if (const char* out = std::getenv("VANTRA_SESSION_HASH_OUT")) {
    const std::uint64_t hash = ScriptedSessionHash();
    if (std::FILE* f = std::fopen(out, "w")) {
      std::fprintf(f, "%016llx\n", static_cast<unsigned long long>(hash));
      std::fclose(f);
    }
    return;
  }
  const std::uint64_t here = ScriptedSessionHash();
  const std::string file = "/tmp/race_session_hash_" + std::to_string(getpid()) + ".txt";
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string command = "VANTRA_SESSION_HASH_OUT=" + file + " '" + self +
                              "' --gtest_filter=RaceServer.AScriptedSessionHashesTheSameInTwoProcesses"
                              " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  char text[32] = {};
  std::FILE* f = std::fopen(file.c_str(), "r");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(std::fgets(text, sizeof text, f), nullptr);
  std::fclose(f);
  std::remove(file.c_str());
  EXPECT_EQ(std::strtoull(text, nullptr, 16), here);
}

}  // namespace
