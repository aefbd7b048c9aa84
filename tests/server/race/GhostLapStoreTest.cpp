// The time attack's ghost: the player's car recorded through a lap and played back by
// the ghost car from a snapshot of the player's car taken at the lap's start. The ghost
// drives its team mate's set-up entry, which here matches the player's.
#include "server/race/sv_GhostLapStore.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "core/files/RaceNames.h"
#include "core/system/Options.h"
#include "render/device/Render_StartUp.h"
#include "server/ai/ai_Tracking.h"
#include "server/net/net_LoopbackServerTransport.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/net/net_MessageTypes.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_TeamList.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/ta_RunRecord.h"
#include "server/race/vantrasv_Server.h"
#include "tests/server/race/RaceDataDisc.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/track/CarShapes.h"

namespace {

constexpr int kCircuit = 0;

// A time-attack session on the server alone: the player's car (driven from client 0's
// control records) and its ghost 200 racing-line points before the line, collisions off.
struct TimeAttackSession {
  vantrasv_Server* server;
  race_GrandPrix* description;
  ta_RunRecord record;
  vantrasv_CarDynamics* car = nullptr;
  vantrasv_CarDynamics* ghost = nullptr;

  TimeAttackSession() : server(new vantrasv_Server(new net_LoopbackServerTransport, nullptr, "Vantra Game", 8, 1)) {
    server->AddClient(0);
    description = new race_GrandPrix(info_TrackList::Get()->Find(names::kCircuits[kCircuit]), nullptr, 25000, 1,
                                     race_GrandPrix::kTimeAttack);
    sv_RaceState& state = server->RaceState();
    state.timeAttack = &record;
    server->StartSession(description);
    state.startMode = sv_RaceState::kTimeAttack;
    const crv_Curve& line = *server->TrackState().racingLine;
    const int n = line.PointCount();
    const int at = ((server->TrackState().startFinishPoint - 200) % n + n) % n;
    Vec4 position = line.Point(at);
    const Vec4& ahead = line.Point((at + 5) % n);
    Vec4 z{ahead.x - position.x, 0.0f, ahead.z - position.z, 0.0f};
    const float length = std::sqrt(z.x * z.x + z.z * z.z);
    z.x /= length;
    z.z /= length;
    Matrix33R rotation;
    rotation.m[0][0] = z.z, rotation.m[0][1] = 0.0f, rotation.m[0][2] = -z.x;
    rotation.m[1][0] = 0.0f, rotation.m[1][1] = 1.0f, rotation.m[1][2] = 0.0f;
    rotation.m[2][0] = z.x, rotation.m[2][1] = 0.0f, rotation.m[2][2] = z.z;
    position.y = server->GetHeight(position.x, position.z);
    sim_Setup& setup = sim_Setup::Get();
    info_Driver* driver = setup.Entry(0)->driver;
    car = server->CreateCar(driver, info_TeamList::Get()->TeamOfDriver(driver), position, rotation);
    ghost = server->CreateGhostCar(car, position, rotation);
    car->SetPlayerIndex(0);
    car->SetController(0);
    state.lapTrackers.push_back(car->Tracker());
    server->Simulator().AddCar(car);
    server->Simulator().AddCar(ghost);
    sv_GhostLapStore::Get()->Reset();
    sv_GhostLapStore::Get()->Register(car, ghost);
    server->Simulator().SetCollisions(0);
    server->Simulator().Resume();
  }
  ~TimeAttackSession() {
    delete server;
    delete description;
  }

  // One step with the player's controls of step i (a steady pull away with a weave).
  void Step(int i) {
    const float steering = 0.3f * std::sin(static_cast<float>(i) * 0.05f);
    const std::int32_t words[] = {msg_ObjectControl,
                                  car->ObjectIndex(),
                                  0,
                                  std::bit_cast<std::int32_t>(steering),
                                  std::bit_cast<std::int32_t>(0.9f),
                                  std::bit_cast<std::int32_t>(0.0f),
                                  0,
                                  0};
    std::vector<std::uint8_t> bytes(4 + sizeof words);
    const std::int32_t size = sizeof words;
    std::memcpy(bytes.data(), &size, 4);
    std::memcpy(bytes.data() + 4, words, sizeof words);
    auto* data = new std::uint8_t[bytes.size()];
    std::memcpy(data, bytes.data(), bytes.size());
    net_MessageReader reader;
    reader.Take(data, static_cast<int>(bytes.size()));
    server->Dispatch(reader);
    server->Simulate();
  }
};

struct Pose {
  Vec4 position;
  Matrix33R rotation;
  bool operator==(const Pose& o) const {
    return std::memcmp(&position, &o.position, sizeof position) == 0 &&
           std::memcmp(&rotation, &o.rotation, sizeof rotation) == 0;
  }
};
Pose PoseOf(const vantrasv_CarDynamics* car) { return {car->Block().position, car->Block().rotation}; }

TEST(GhostLapStore, TheGhostDrivesTheRecordedLapBitForBit) {
  const host::RunResult run = RunOnTrackDisc(kCircuit, [] {
    TimeAttackSession s;
    sv_GhostLapStore& store = *sv_GhostLapStore::Get();
    // The ghost drives its team mate's entry; here it is the player's.
    ASSERT_NE(s.ghost, nullptr);
    s.ghost->Entry()->tyre = s.car->Entry()->tyre;
    s.ghost->Entry()->aids = s.car->Entry()->aids;
    // Past the time-attack description's start (1 s): before it, with the rules off,
    // the gearbox is held in neutral.
    for (int i = 0; i < 90; ++i) s.Step(i);

    // The first crossing: nothing plays until the first timed lap is complete.
    store.StartTimedLap();
    const Pose start = PoseOf(s.car);
    EXPECT_EQ(store.HasLap(), 1);
    EXPECT_EQ(store.Playing(), 0);
    constexpr int kLap = 150;
    std::vector<Pose> lap;
    for (int i = 0; i < kLap; ++i) {
      s.Step(90 + i);
      lap.push_back(PoseOf(s.car));
      // A ghost with nothing to play stands on its brakes.
      EXPECT_EQ(s.ghost->BrakeInput(), 1.0f);
      EXPECT_EQ(s.ghost->ThrottleInput(), 0.0f);
    }
    EXPECT_EQ(store.Position(store.RecIndex()), kLap);

    // The lap is complete: the ghost restarts from its start and drives it again.
    store.LapCompleted(65000);
    EXPECT_EQ(store.BestLap(), 65000);
    EXPECT_EQ(store.Playing(), 1);
    EXPECT_EQ(store.Length(store.PlayIndex()), kLap);
    EXPECT_TRUE(PoseOf(s.ghost) == start);
    int differing = 0;
    for (int i = 0; i < kLap; ++i) {
      s.Step(90 + kLap + i);
      if (!(PoseOf(s.ghost) == lap[static_cast<std::size_t>(i)])) ++differing;
    }
    EXPECT_EQ(differing, 0) << "ghost steps off the recorded lap";
    EXPECT_GT(std::fabs(lap.back().position.x - lap.front().position.x) +
                  std::fabs(lap.back().position.z - lap.front().position.z),
              5.0f);

    // At the end of its recording the ghost stops: hidden, neutral controls.
    EXPECT_EQ(store.Playing(), 0);
    s.Step(500);
    EXPECT_EQ(s.ghost->BrakeInput(), 1.0f);
    bool hidden = false;
    for (int i = 0; i < s.ghost->LogCount(); ++i) hidden = hidden || s.ghost->Log()[i] == sv_GhostLapStore::kLogHide;
    EXPECT_TRUE(hidden);

    // A slower lap keeps the best one: the ghost drives it again from its start, and
    // the recording buffer is used again.
    const int play = store.PlayIndex();
    store.LapCompleted(70000);
    EXPECT_EQ(store.BestLap(), 65000);
    EXPECT_EQ(store.PlayIndex(), play);
    EXPECT_EQ(store.Position(store.RecIndex()), 0);
    EXPECT_EQ(store.Playing(), 1);
    s.Step(501);
    EXPECT_TRUE(PoseOf(s.ghost) == lap[0]);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

TEST(GhostLapStore, ALapBeyondFourMinutesKeepsItsFirstFramesAndTheLastSlot) {
  const host::RunResult run = RunOnTrackDisc(kCircuit, [] {
    TimeAttackSession s;
    sv_GhostLapStore& store = *sv_GhostLapStore::Get();
    // Before the first snapshot nothing is recorded.
    store.RecordFrame(s.car, {1.0f, 0.0f, 0.0f, 0, 0});
    EXPECT_FALSE(store.Allocated());
    store.StartTimedLap();
    const int rec = store.RecIndex();
    for (int i = 0; i < sv_GhostLapStore::kMaxFrames + 100; ++i)
      store.RecordFrame(s.car, {static_cast<float>(i), 0.0f, 0.0f, 0, 0});
    store.RecordFrame(s.ghost, {-1.0f, 0.0f, 0.0f, 0, 0});  // another car records nothing
    EXPECT_EQ(store.Position(rec), sv_GhostLapStore::kMaxFrames - 1);
    const sv_GhostFrame* frames = store.Frames(rec);
    for (int i = 0; i < sv_GhostLapStore::kMaxFrames - 1; ++i) ASSERT_EQ(frames[i].steering, static_cast<float>(i));
    EXPECT_EQ(frames[sv_GhostLapStore::kMaxFrames - 1].steering, static_cast<float>(sv_GhostLapStore::kMaxFrames + 99));
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

}  // namespace
