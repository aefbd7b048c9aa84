// The car in a race server's session on a small flat track with a circular racing line:
// pieces that come off enter the world and are cleared 20 s later; a stranded car is put
// back on the line clear of the others, and the search ends on a line too crowded for
// that; failure distances and the empty tank's report.
#include "server/physics/vantrasv_CarDynamics.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/files/RaceNames.h"
#include "core/maths/math_Float.h"
#include "core/system/Options.h"
#include "render/device/Render_StartUp.h"
#include "server/ai/ai_Tracking.h"
#include "server/net/net_LoopbackServerTransport.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/sv_Piece.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/vantrasv_Server.h"
#include "tests/server/physics/CarFixture.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/circuit/CircuitMaths.h"
#include "tools/track/CurveSetWriter.h"

namespace {

// A flat tarmac square of 200 m round the origin with a circle of `points` points, 60 m
// across, as its racing line.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> RoundTrack(int points) {
  const track::Surface surface =
      cartest::Ground(10, 10, 20.0f, -100.0f, [](int, int) { return 1; });
  track::Surface centred = surface;
  for (track::SurfaceVertex& v : centred.vertices) v.z -= 100.0f;
  std::vector<track::CurveRecord> curves(1);
  curves[0].name = "raceline";
  curves[0].flagB = 1;
  for (int i = 0; i < points; ++i) {
    const double a = 2.0 * 3.14159265358979 * i / points;
    curves[0].points.push_back({static_cast<float>(30.0 * circuit::Sin(a)), 0.0f, static_cast<float>(30.0 * circuit::Cos(a))});
  }
  return {{"tracks\\round\\round.sod", track::SurfaceFileBytes(centred)},
          {"tracks\\round\\round.crv", track::CurveSetBytes(curves)},
          {"tracks\\events\\round_racingline.tce", {}},
          {"tracks\\skomaninf\\round.bin", std::vector<std::uint8_t>(1824, 0)}};
}

// A server on the round track whose first `cars` pool cars are in its simulator, each
// with an object id and its driver record on the racing line at point 0.
struct Session {
  vantrasv_Server* server;
  explicit Session(int cars) : server(new vantrasv_Server(new net_LoopbackServerTransport, nullptr, "Vantra Game", 8, 1)) {
    server->LoadTrack("tracks\\round\\round");
    for (int i = 0; i < cars; ++i) {
      vantrasv_CarDynamics& car = Car(i);
      car.Reset();
      car.RemoveAllPieces();
      car.SetObjectIndex(server->RegisterObject(&car, vantrasv_Server::kFirstPieceId));
      server->Simulator().AddCar(&car);
      car.Tracking()->linePoint = 0;
    }
  }
  ~Session() { delete server; }
  static vantrasv_CarDynamics& Car(int i) { return *sim_Setup::Get().Car(i); }
  const crv_Curve& Line() const { return *server->RacingLine(); }
  // Car i at line point p (its record's point too).
  void PlaceAt(int i, int p) {
    vantrasv_CarDynamics& car = Car(i);
    car.Tracking()->linePoint = p;
    const Vec4& at = Line().Point(p);
    Matrix33R r{};
    r.m[0][0] = r.m[1][1] = r.m[2][2] = 1.0f;
    car.SetPositionAndOrientation(at, r, server->GetPolygon(at.x, at.z));
  }
};

// The generated circuit's files.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> CircuitFilesOf(int index) {
  return circuit::CircuitFiles(circuit::Generate(index));
}

float Length(const Vec4& v) { return Float_Sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

host::RunResult OnRoundTrack(int points, const std::function<void()>& body) {
  return cartest::RunWithCars(
      [&] {
        Render_StartUp();
        body();
      },
      RoundTrack(points));
}

// A wing that comes off is a body of its own, at its fixed id, until the server clears
// the car's lost pieces 20 s later; the car stops sending it then.
TEST(CarInSession, ALostPieceIsShownFor20Seconds) {
  const host::RunResult run = OnRoundTrack(300, [] {
    g_Options.damage = 1;
    Session s(1);
    vantrasv_CarDynamics& car = Session::Car(0);
    s.PlaceAt(0, 10);
    sv_Piece* wing = car.PieceAt(vantrasv_CarDynamics::kPieceFrontWing);
    EXPECT_EQ(wing->ObjectIndex(), vantrasv_Server::kFirstPieceId + vantrasv_CarDynamics::kPieceFrontWing);
    car.BreakPiece(vantrasv_CarDynamics::kPieceFrontWing);
    EXPECT_TRUE(wing->InBroadphase());
    car.ManagePieces();
    EXPECT_EQ(s.server->GetObject(wing->ObjectIndex()), wing);
    ASSERT_EQ(s.server->Simulator().Objects().size(), 1u);
    EXPECT_EQ(car.PresentMask() & (1 << 4), 1 << 4);
    EXPECT_EQ(car.AttachedMask() & (1 << 4), 0);

    s.server->SetClock(s.server->Clock() + 19.9f);
    s.server->Frame();
    EXPECT_EQ(car.PresentMask() & (1 << 4), 1 << 4);
    s.server->SetClock(s.server->Clock() + 0.2f);
    s.server->Frame();
    EXPECT_EQ(car.PresentMask() & (1 << 4), 0);
    EXPECT_EQ(s.server->GetObject(wing->ObjectIndex()), nullptr);
    EXPECT_TRUE(s.server->Simulator().Objects().empty());
    EXPECT_FALSE(wing->InBroadphase());
    // Put back for the next session: nothing of it stays in the world.
    car.RemoveAllPieces();
    EXPECT_EQ(car.AttachedMask(), 0xFF);
    EXPECT_EQ(car.PresentMask(), 0xFF);
    car.ManagePieces();
    EXPECT_TRUE(s.server->Simulator().Objects().empty());
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// A car on its roof and still for 6 s reappears on the racing line behind its point, 40
// points clear of the other cars.
TEST(CarInSession, AStrandedCarIsPutBackOnTheLine) {
  const host::RunResult run = OnRoundTrack(300, [] {
    Session s(3);
    s.PlaceAt(1, 100);
    s.PlaceAt(2, 70);
    s.PlaceAt(0, 90);
    vantrasv_CarDynamics& car = Session::Car(0);
    // Upside down: the up axis points at the ground.
    Matrix33R roof{};
    roof.m[0][0] = -1.0f;
    roof.m[1][1] = -1.0f;
    roof.m[2][2] = 1.0f;
    car.Block().rotation = roof;
    int steps = 0;
    while (car.StrandedTime() >= 0.0f && steps < 60 * 8) {
      cartest::Step(car);
      ++steps;
      if (car.Block().rotation.m[1][1] > 0.5f) break;
    }
    EXPECT_GE(steps, 6 * 60);
    EXPECT_LT(steps, 7 * 60);
    // Back from 90, past the car at 70: 30 is the first point 40 clear of both others.
    const Vec4& at = car.Block().position;
    const Vec4& expected = s.Line().Point(30);
    EXPECT_NEAR(at.x, expected.x, 0.01f);
    EXPECT_NEAR(at.z, expected.z, 0.01f);
    EXPECT_GT(car.Block().rotation.m[1][1], 0.99f);
    EXPECT_EQ(car.StrandedTime(), 0.0f);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// On a short line with the other cars spread round it no point is 40 clear: the search
// ends after one lap on the point farthest from them.
TEST(CarInSession, TheSearchEndsOnACrowdedShortLine) {
  const host::RunResult run = OnRoundTrack(60, [] {
    Session s(4);
    s.PlaceAt(1, 0);
    s.PlaceAt(2, 20);
    s.PlaceAt(3, 40);
    s.PlaceAt(0, 35);
    vantrasv_CarDynamics& car = Session::Car(0);
    car.PutBackOnTrack();
    // Going back from 35, the first point 10 line points from every car is 30.
    const Vec4& expected = s.Line().Point(30);
    EXPECT_NEAR(car.Block().position.x, expected.x, 0.01f);
    EXPECT_NEAR(car.Block().position.z, expected.z, 0.01f);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// Failure distances come from the session's generator only with failures on, within
// each kind's mean and spread; a player's empty tank is logged and reported every step.
TEST(CarInSession, FailuresAndAnEmptyTank) {
  const host::RunResult run = OnRoundTrack(300, [] {
    Session s(1);
    vantrasv_CarDynamics& car = Session::Car(0);
    g_Options.raceSwitch5 = 0;
    car.Reset();
    for (int k = 0; k < sim_TeamPart::kFailureKinds; ++k) EXPECT_EQ(car.FailureDistance(k), FLT_MAX) << k;
    EXPECT_EQ(car.FailureWord(), 0);

    g_Options.raceSwitch5 = 1;
    car.Reset();
    const sim_TeamPart& team = *car.Entry()->team;
    int drawn = 0;
    for (int k = 0; k < sim_TeamPart::kFailureKinds; ++k) {
      if (car.FailureDistance(k) == FLT_MAX) continue;
      ++drawn;
      EXPECT_GE(car.FailureDistance(k), team.failMean[k] - team.failSdev[k]) << k;
      EXPECT_LE(car.FailureDistance(k), team.failMean[k] + team.failSdev[k]) << k;
    }
    EXPECT_EQ(drawn, 13);  // every kind with a key: 1, 2, 4, 5, 8-16

    s.PlaceAt(0, 10);
    car.SetPlayerIndex(0);
    car.SetController(0);
    car.SetFuel(0.0f);
    for (int step = 0; step < 2; ++step) {
      car.CheckFailures();
      EXPECT_NE(car.FailureWord() & (1 << 6), 0);
    }
    int reports = 0;
    for (int i = 0; i < car.LogCount(); ++i) reports += car.Log()[i] == vantrasv_CarDynamics::kLogOutOfFuelReported;
    EXPECT_EQ(reports, 2);
    g_Options.raceSwitch5 = 0;
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// A car on the first generated circuit, driven by a simple line follower: it keeps to the
// track's surface, changes up through the gears and goes round a good part of the lap.
TEST(CarInSession, ACarDrivesRoundAGeneratedCircuit) {
  const host::RunResult run = cartest::RunWithCars(
      [] {
        Render_StartUp();
        g_Options.aids[5] = 1;
        vantrasv_Server server(new net_LoopbackServerTransport, nullptr, "Vantra Game", 8, 1);
        const std::string base = names::kCircuits[0];
        server.LoadTrack(("tracks\\" + base + "\\" + base).c_str());
        const crv_Curve& line = *server.RacingLine();
        vantrasv_CarDynamics& car = *sim_Setup::Get().Car(0);
        car.Reset();
        car.RemoveAllPieces();
        car.MoveAlongCurve(0.0f);
        car.SetPlayerIndex(-1);
        car.SetController(-1);
        const int start = line.NearestPoint(car.Block().position);
        int topGear = 0;
        float fastest = 0.0f;
        int travelled = 0;
        int last = start;
        for (int step = 0; step < 60 * 20; ++step) {
          // Steer towards the line 15 points ahead; lift above 45 m/s.
          const sv_CarStateBlock& b = car.Block();
          const int here = line.NearestPoint(b.position);
          int moved = here - last;
          if (moved < -line.PointCount() / 2) moved += line.PointCount();
          travelled += moved;
          last = here;
          const Vec4& target = line.Point((here + 15) % line.PointCount());
          const float dx = target.x - b.position.x, dz = target.z - b.position.z;
          const float side = dx * b.rotation.m[0][0] + dz * b.rotation.m[0][2];
          const float ahead = dx * b.rotation.m[2][0] + dz * b.rotation.m[2][2];
          float steer = ahead > 0.0f ? 2.0f * side / (ahead + 1.0f) : (side > 0.0f ? 1.0f : -1.0f);
          steer = steer > 0.3f ? 0.3f : (steer < -0.3f ? -0.3f : steer);
          car.SetComputerControls(steer, b.speed < 45.0f ? 1.0f : 0.0f, 0.0f, 0.0f);
          cartest::Step(car);
          if (car.Gear() > topGear) topGear = car.Gear();
          if (car.Block().speed > fastest) fastest = car.Block().speed;
          // On the surface: never far above or below the line's height.
          ASSERT_LT(std::fabs(car.Block().position.y - line.Point(here).y), 3.0f) << "step " << step;
        }
        EXPECT_GE(topGear, 3);
        EXPECT_GT(fastest, 40.0f);
        // 20 s at up to 45 m/s: well over 300 m along the line.
        const float spacing = Length(line.Delta(start, 1));
        EXPECT_GT(static_cast<float>(travelled) * spacing, 300.0f);
      },
      CircuitFilesOf(0));
  EXPECT_EQ(run.status, 0) << run.text;
}

}  // namespace
