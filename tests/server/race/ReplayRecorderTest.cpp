// The instant replay: a race of eight cars, two of them driven by human players from
// their control records, recorded step by step and played back from the recorder's
// snapshots. Determinism is what it rests on, so the steps' hash of every replayed step
// must equal the hash the recording had at that step: across the switch of recording
// buffers and through a pile-up that sheds pieces. (The race rules rest while a replay
// plays, so the session's whole hash is compared where the replay stops.)
#include "server/race/sv_ReplayRecorder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "core/files/RaceNames.h"
#include "core/system/Options.h"
#include "hud/display/hud_DisplayMode.h"
#include "platform/ee/eekernel.h"
#include "render/device/Render_StartUp.h"
#include "server/net/net_LoopbackServerTransport.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/net/net_MessageTypes.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Rules.h"
#include "server/race/vantrasv_Server.h"
#include "tests/server/race/RaceDataDisc.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/track/CarShapes.h"
#include "world/skinned/sko_Manager.h"

namespace {

constexpr int kCircuit = 0;

// A frame's end, as the application's loop has one: the main thread sleeps until an
// alarm a line later wakes it (a machine whose threads never wait counts as stuck).
void WakeMain(s32, u16, void* thread) { iWakeupThread(static_cast<int>(reinterpret_cast<std::intptr_t>(thread))); }
void FrameWait() {
  SetAlarm(1, &WakeMain, reinterpret_cast<void*>(static_cast<std::intptr_t>(GetThreadId())));
  SleepThread();
}

// Eight cars of the grid, the first two driven by clients 0 and 1; cars 0-3 in a row
// and cars 4-7 facing them 30 m ahead, closing at 80 m/s: a pile-up in the first second.
struct PileUp {
  vantrasv_Server* server;
  race_GrandPrix* description;
  std::vector<vantrasv_CarDynamics*> humans;

  // Damage on before the server makes the set-up's cars (they take it when made), and
  // the race rules.
  PileUp() : server((g_Options.damage = 1, g_Options.rules = 1, new vantrasv_Server(new net_LoopbackServerTransport, nullptr, "Vantra Game", 8, 1))) {
    server->AddClient(0);
    server->AddClient(1);
    sim_Setup& setup = sim_Setup::Get();
    auto* list = new race_DriverList;
    for (int i = 0; i < 8; ++i) {
      auto* entry = new race_DriverEntry(setup.Entry(i)->driver->name);
      if (i < 2) {
        entry->controller = i;
        entry->player = 0;
      }
      list->Add(entry);
    }
    description = new race_GrandPrix(info_TrackList::Get()->Find(names::kCircuits[kCircuit]), list, 5, 5,
                                      race_GrandPrix::kRace);
    server->StartSession(description);
    server->Rules().Start(server);
    sv_Simulator& sim = server->Simulator();
    sim.Resume();
    PlaceHeadOnPairs(*server);
    for (vantrasv_CarDynamics* car : sim.Cars())
      if (car->Controller() >= 0) humans.push_back(car);
  }
  ~PileUp() {
    delete server;
    delete description;
  }

  // The human cars' control records (a weave at full throttle for step i; garbage, which
  // a replay must not take, when live is false), then one step and a frame's end.
  void Step(int i, bool live = true) {
    for (std::size_t h = 0; h < humans.size(); ++h) {
      const float steering = live ? 0.6f * std::sin(static_cast<float>(i) * 0.07f + static_cast<float>(h)) : -1.0f;
      const std::int32_t words[] = {4 * 8,
                                    msg_ObjectControl,
                                    humans[h]->ObjectIndex(),
                                    0,
                                    std::bit_cast<std::int32_t>(steering),
                                    std::bit_cast<std::int32_t>(live ? 1.0f : 0.0f),
                                    std::bit_cast<std::int32_t>(live ? 0.0f : 1.0f),
                                    live ? 0 : 0x30,
                                    0};
      auto* data = new std::uint8_t[sizeof words];
      std::memcpy(data, words, sizeof words);
      net_MessageReader reader;
      reader.Take(data, static_cast<int>(sizeof words));
      server->Dispatch(reader);
    }
    server->Simulate();
    // The rules run once a frame (idle while a replay plays).
    server->Rules().Tick();
    if (i % 30 == 29) FrameWait();
  }

  // A flag for the first human car (code 6 is raised however soon after the rules' rest),
  // and the race-flag records it wrote to client 0.
  int RaiseFlag() {
    FlagsSent();
    race_Rules& rules = server->Rules();
    rules.Flag(rules.FindCarRules(humans[0]->Tracker()), 1, 6, "");
    return FlagsSent();
  }

  // The race-flag records written to client 0 since the last call.
  int FlagsSent() {
    net_Message* area = server->ClientArea(0);
    int flags = 0;
    for (int pos = 0; pos + 8 <= area->Used();) {
      std::int32_t length;
      std::memcpy(&length, area->Area() + pos, 4);
      if (area->Area()[pos + 4] == msg_RaceFlag) ++flags;
      pos += 4 + length;
    }
    area->Clear();
    return flags;
  }
};

TEST(ReplayRecorder, AReplayRepeatsTheRecordedStepsAndStoppingPutsTheRaceBack) {
  const host::RunResult run = RunOnTrackDisc(kCircuit, [] {
    PileUp race;
    ASSERT_EQ(race.humans.size(), 2u);
    sv_ReplayRecorder& recorder = *sv_ReplayRecorder::Get();
    sv_Simulator& sim = race.server->Simulator();

    // 600 steps recorded: with two human cars a buffer holds 451 steps (902 frames),
    // then the recording goes on in the other one.
    constexpr int kSteps = 600;
    std::vector<std::uint64_t> recorded;
    for (int i = 0; i < kSteps; ++i) {
      race.Step(i);
      recorded.push_back(race.server->StepHash());
      // The pause menu's recorded ticks: the buffer being recorded until one is finished.
      if (i == 59) {
        EXPECT_EQ(recorder.RecordedTicks(), recorder.Count(recorder.RecIndex()));
        EXPECT_GT(recorder.RecordedTicks(), 100);
      }
    }
    EXPECT_GT(sim.Objects().size(), 0u) << "no pieces came off: there was no pile-up";
    EXPECT_EQ(recorder.Saved(recorder.RecIndex() ^ 1), 902);
    EXPECT_EQ(recorder.Count(recorder.RecIndex()), 2 * (kSteps - 451));
    EXPECT_EQ(recorder.RecordedTicks(), 902);
    const std::size_t piecesAtRequest = sim.Objects().size();

    // The replay: from the older snapshot (the recording's start), the recorded controls
    // in place of the live ones, the race rules idle and raising no flags.
    EXPECT_EQ(race.RaiseFlag(), 1);
    const std::uint64_t atRequest = race.server->StateHash();
    race.server->RequestReplay(0);
    int differing = 0;
    int firstDiffering = -1;
    int flags = 0;
    for (int i = 0; i < kSteps; ++i) {
      race.Step(i, false);
      flags += race.FlagsSent();
      EXPECT_EQ(recorder.IsPlaying(), 1);
      if (race.server->StepHash() != recorded[static_cast<std::size_t>(i)]) {
        ++differing;
        if (firstDiffering < 0) firstDiffering = i;
      }
      if (i == 0) {
        EXPECT_EQ(sim.Objects().size(), 0u);  // the pieces are back on the cars
      }
    }
    EXPECT_EQ(differing, 0) << "the replay leaves the recording at step " << firstDiffering;
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(race.RaiseFlag(), 0);
    int position = 0, total = 0;
    recorder.Progress(&position, &total);
    EXPECT_EQ(total, 2 * kSteps);
    EXPECT_EQ(position, total);

    // At its end the replay starts over.
    race.Step(0, false);
    EXPECT_EQ(race.server->StepHash(), recorded[0]);

    // Stopped from the pause loop (its own tick): the race as it was at the request.
    race.server->RequestReplay(0);
    recorder.Tick();
    EXPECT_EQ(recorder.IsPlaying(), 0);
    EXPECT_EQ(race.server->StateHash(), atRequest);
    EXPECT_EQ(sim.Objects().size(), piecesAtRequest);

    // A fresh recording; a replay asked for before it fills a buffer plays from its
    // start.
    std::vector<std::uint64_t> again;
    for (int i = 0; i < 40; ++i) {
      race.Step(kSteps + i);
      again.push_back(race.server->StepHash());
    }
    race.server->RequestReplay(0);
    for (int i = 0; i < 40; ++i) {
      race.Step(i, false);
      ASSERT_EQ(race.server->StepHash(), again[static_cast<std::size_t>(i)]) << "replayed step " << i;
    }
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

}  // namespace

namespace {

// One human car on its own, driven round the racing line from its control records
// (towards the line 15 points ahead, full throttle up to 45 m/s), and the race rules.
struct LoneLap {
  vantrasv_Server* server;
  race_GrandPrix* description;
  vantrasv_CarDynamics* car = nullptr;

  LoneLap() : server((g_Options.rules = 1, new vantrasv_Server(new net_LoopbackServerTransport, nullptr, "Vantra Game", 8, 1))) {
    server->AddClient(0);
    auto* list = new race_DriverList;
    auto* entry = new race_DriverEntry(sim_Setup::Get().Entry(0)->driver->name);
    entry->controller = 0;
    entry->player = 0;
    list->Add(entry);
    description = new race_GrandPrix(info_TrackList::Get()->Find(names::kCircuits[kCircuit]), list, 5, 5,
                                      race_GrandPrix::kRace);
    server->StartSession(description);
    server->Rules().Start(server);
    server->Simulator().Resume();
    server->OnRaceStart();
    car = server->Simulator().Cars()[0];
  }
  ~LoneLap() {
    delete server;
    delete description;
  }

  // The car's control record for this step (the live one, or garbage that a replay must
  // not take), one step, the rules' tick and a frame's end now and then.
  void Step(int i, bool live = true) {
    const sv_CarStateBlock& b = car->Block();
    const crv_Curve& line = *server->RacingLine();
    const Vec4& target = line.Point((line.NearestPoint(b.position) + 15) % line.PointCount());
    const float dx = target.x - b.position.x, dz = target.z - b.position.z;
    const float side = dx * b.rotation.m[0][0] + dz * b.rotation.m[0][2];
    const float ahead = dx * b.rotation.m[2][0] + dz * b.rotation.m[2][2];
    float steering = ahead > 0.0f ? 2.0f * side / (ahead + 1.0f) : (side > 0.0f ? 1.0f : -1.0f);
    steering = steering > 0.5f ? 0.5f : (steering < -0.5f ? -0.5f : steering);
    const float throttle = b.speed < 45.0f ? 1.0f : 0.0f;
    const std::int32_t words[] = {4 * 8,
                                  msg_ObjectControl,
                                  car->ObjectIndex(),
                                  0,
                                  std::bit_cast<std::int32_t>(live ? steering : -1.0f),
                                  std::bit_cast<std::int32_t>(live ? throttle : 0.0f),
                                  std::bit_cast<std::int32_t>(live ? 0.0f : 1.0f),
                                  0,
                                  0};
    auto* data = new std::uint8_t[sizeof words];
    std::memcpy(data, words, sizeof words);
    net_MessageReader reader;
    reader.Take(data, static_cast<int>(sizeof words));
    server->Dispatch(reader);
    server->Simulate();
    server->Rules().Tick();
    server->ClientArea(0)->Clear();
    if (i % 30 == 29) FrameWait();
  }
};

// The sector reference time of the first sector at the options' skill level.
float FirstSectorReference() {
  return sko_Manager::Get()->trackInfo.sectorTimes[0][g_Options.skillLevel];
}

}  // namespace

// A car crosses the first intermediate line, which teaches the track's reference time of
// the first sector; a replay watched just after shows that crossing again. Once the
// replay is stopped the reference is what it was when the replay was asked for, so the
// projections and lap-down adjustments of the classification that follows are as if
// there had been no replay.
TEST(ReplayRecorder, AReplayLeavesTheSectorReferenceAsItWas) {
  const host::RunResult run = RunOnTrackDisc(kCircuit, [] {
    race_LapTracker::RegisterHandler();
    LoneLap race;
    ASSERT_EQ(sko_Manager::Get()->infoLoaded, 1);
    const float before = FirstSectorReference();
    race_LapTracker& tracker = *race.car->Tracker();
    int i = 0;
    // Over the start line (the monitor starts), then on until 2 s past the first
    // intermediate line.
    for (; tracker.state != 1 && i < 60 * 90; ++i) race.Step(i);
    ASSERT_EQ(tracker.state, 1) << "the car never reached the first intermediate line";
    for (int k = 0; k < 120; ++k, ++i) race.Step(i);
    const float learnt = FirstSectorReference();
    ASSERT_NE(learnt, before) << "the crossing taught the reference nothing";
    const std::uint64_t atRequest = race.server->StateHash();

    sv_ReplayRecorder& recorder = *sv_ReplayRecorder::Get();
    race.server->RequestReplay(0);
    int position = 0, total = 0;
    bool crossedAgain = false;
    for (int k = 0; k < 60 * 40 && !(recorder.IsPlaying() && position == total && total > 0); ++k) {
      race.Step(k, false);
      recorder.Progress(&position, &total);
      crossedAgain = crossedAgain || (recorder.IsPlaying() && tracker.state == 1);
    }
    EXPECT_TRUE(crossedAgain) << "the replay did not show the crossing";
    race.server->RequestReplay(0);
    recorder.Tick();
    ASSERT_EQ(recorder.IsPlaying(), 0);
    EXPECT_EQ(FirstSectorReference(), learnt);
    EXPECT_EQ(race.server->StateHash(), atRequest);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}
