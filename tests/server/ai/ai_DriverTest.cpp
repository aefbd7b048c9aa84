// The computer driver on a small round track: sections cut at the "ai s<n>" events, the
// corner-speed and braking plan, the track-event keywords, the neighbour slots, the
// no-progress watch, and a pit visit of a race from "pitIn" to "pitOut".
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "render/device/Render_StartUp.h"
#include "server/ai/ai_PathSpline.h"
#include "server/ai/ai_Tracking.h"
#include "server/net/net_LoopbackServerTransport.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Rules.h"
#include "server/race/vantrasv_Server.h"
#include "tests/server/physics/CarFixture.h"
#include "tools/circuit/CircuitMaths.h"
#include "tools/track/CurveSetWriter.h"
#include "tools/track/EventListWriter.h"

namespace {

constexpr int kPoints = 360;
constexpr double kRadius = 57.29578;  // one metre between the line's points

// A closed circle of kPoints points, driven clockwise seen from above, so its centre
// lies on the inner (right) side.
track::CurveRecord Circle(const char* name, double radius) {
  track::CurveRecord c;
  c.name = name;
  c.flagB = 1;
  for (int i = 0; i < kPoints; ++i) {
    const double a = 2.0 * 3.14159265358979 * i / kPoints;
    c.points.push_back({static_cast<float>(radius * circuit::Sin(a)), 0.0f, static_cast<float>(radius * circuit::Cos(a))});
  }
  return c;
}

// A flat square of 200 m round the origin; the racing line a circle with a road 6 m
// wide on either side; sections from points 10, 130 and 250.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> RoundTrack() {
  track::Surface surface = cartest::Ground(10, 10, 20.0f, -100.0f, [](int, int) { return 1; });
  for (track::SurfaceVertex& v : surface.vertices) v.z -= 100.0f;
  const std::vector<track::CurveRecord> curves{Circle("racingline", kRadius), Circle("innerline", kRadius - 6.0),
                                               Circle("outerline", kRadius + 6.0)};
  const std::string events = track::EventListText(
      {{5, {"lap sf"}}, {10, {"ai s0"}}, {130, {"ai s1"}}, {250, {"ai s2"}}});
  return {{"tracks\\round\\round.sod", track::SurfaceFileBytes(surface)},
          {"tracks\\round\\round.crv", track::CurveSetBytes(curves)},
          {"tracks\\events\\round_racingline.tce", std::vector<std::uint8_t>(events.begin(), events.end())},
          {"tracks\\skomaninf\\round.bin", std::vector<std::uint8_t>(1824, 0)}};
}

// A server on the round track with the first `cars` pool cars in its simulator, driven
// by the computer, their records racing and following.
struct Session {
  vantrasv_Server* server;
  explicit Session(int cars) : server(new vantrasv_Server(new net_LoopbackServerTransport, nullptr, "Vantra Game", 8, 1)) {
    server->LoadTrack("tracks\\round\\round");
    for (int i = 0; i < cars; ++i) {
      vantrasv_CarDynamics& car = Car(i);
      car.Reset();
      car.RemoveAllPieces();
      car.SetPlayerIndex(-1);
      car.SetController(-1);
      car.SetObjectIndex(server->RegisterObject(&car, vantrasv_Server::kFirstPieceId));
      server->Simulator().AddCar(&car);
      ai_Tracking& r = Record(i);
      r.driver = car.Entry()->driver;
      r.team = car.Entry()->teamRecord;
      r.mode = ai_Tracking::kRace;
      r.following = 1;
      PlaceAt(i, 100);
    }
  }
  ~Session() { delete server; }
  static vantrasv_CarDynamics& Car(int i) { return *sim_Setup::Get().Car(i); }
  static ai_Tracking& Record(int i) { return *Car(i).Tracking(); }
  const crv_Curve& Line() const { return *server->RacingLine(); }
  // Car i on line point p, facing along the line.
  void PlaceAt(int i, int p) {
    const Vec4 d = Line().FlatDelta(p, 1);
    const float l = std::sqrt(d.x * d.x + d.z * d.z);
    Matrix33R r{};
    r.m[0][0] = d.z / l;
    r.m[0][2] = -d.x / l;
    r.m[1][1] = 1.0f;
    r.m[2][0] = d.x / l;
    r.m[2][2] = d.z / l;
    const Vec4& at = Line().Point(p);
    Car(i).SetPositionAndOrientation(at, r, server->GetPolygon(at.x, at.z));
    Record(i).SetLinePoint(p);
    Record(i).position = Vec4{at.x, 0.0f, at.z, 0.0f};
    Record(i).forward = Vec4{d.x / l, 0.0f, d.z / l, 0.0f};
    Record(i).right = Vec4{d.z / l, 0.0f, -d.x / l, 0.0f};
  }
};

host::RunResult OnRoundTrack(const std::function<void()>& body) {
  return cartest::RunWithCars(
      [&] {
        Render_StartUp();
        body();
      },
      RoundTrack());
}

// A path made in code.
crv_Curve Path(const std::vector<Vec4>& points) {
  crv_Curve c("piece");
  c.Points() = points;
  return c;
}

TEST(ai_PathSpline, RadiusTurnAndBrakeDistance) {
  // A quarter of a circle of 1000 m.
  std::vector<Vec4> arc;
  for (int i = 0; i <= 90; ++i) {
    const double a = 3.14159265358979 / 2.0 * i / 90.0;
    arc.push_back({static_cast<float>(1000.0 * circuit::Sin(a)), 0.0f, static_cast<float>(1000.0 * circuit::Cos(a)), 1.0f});
  }
  const crv_Curve quarter = Path(arc);
  EXPECT_NEAR(ai_PathSpline::Radius({&quarter, 0, 90}), 1000.0f, 1.0f);
  EXPECT_NEAR(ai_PathSpline::Turn({&quarter, 0, 89}), 89.0f, 0.1f);
  // A straight, a piece of no length and an empty path are long straights, not infinite
  // or not a number.
  const crv_Curve straight = Path({{0, 0, 0, 1}, {0, 0, 10, 1}, {0, 0, 20, 1}});
  const crv_Curve empty = Path({});
  EXPECT_EQ(ai_PathSpline::Radius({&straight, 0, 2}), ai_PathSpline::kStraightRadius);
  EXPECT_EQ(ai_PathSpline::Radius({&straight, 1, 1}), ai_PathSpline::kStraightRadius);
  EXPECT_EQ(ai_PathSpline::Radius({&empty, 0, 0}), ai_PathSpline::kStraightRadius);
  EXPECT_EQ(ai_PathSpline::Turn({&empty, 0, 0}), 0.0f);

  EXPECT_FLOAT_EQ(ai_PathSpline::BrakeDistance(50.0f, 20.0f, -30.0f), 35.0f);
  // Speeds below 2 are raised by 2: 3.5 and 3.0.
  EXPECT_FLOAT_EQ(ai_PathSpline::BrakeDistance(1.5f, 1.0f, -1.0f), (9.0f - 12.25f) / -2.0f);
  EXPECT_FLOAT_EQ(ai_PathSpline::BrakeDistance(20.0f, 20.0f, -10.0f), 1.0f / -20.0f);
}

TEST(ai_Tracking, CornerSpeedsAndBraking) {
  const host::RunResult run = OnRoundTrack([] {
  // A bare record (no car, no track): grip 2.3, aggression 0.5.
  ai_Tracking record;
  ai_Section current{}, next{};
  auto radiusFor = [](float speed) { return speed * speed / (2.3f * 9.9f) - 0.75f; };
  struct Case {
    float corner;    // corner speed the radius gives
    float expected;  // after the straight rule
  };
  for (const Case& c : {Case{180.0f, 200.0f}, Case{169.9f, 169.9f}, Case{50.0f, 50.0f}}) {
    current.racing.radius = radiusFor(c.corner);
    current.racing.length = 100.0f;
    current.racing.endIndex = 100;
    next.racing.radius = radiusFor(c.corner);
    record.sections = {&current, &next};
    record.sectionIndex = 0;
    record.speedSectionSeen = 9999;
    record.linePoint = 0;
    record.speed = 10.0f;
    record.CornerSpeed();
    EXPECT_NEAR(record.cornerSpeed, c.expected, 0.05f) << c.corner;
    EXPECT_NEAR(record.nextCornerSpeed, c.expected, 0.05f) << c.corner;
  }

  // Braking for a slower next section: 50 m/s to 20 m/s, the driver's braking (-30 by
  // default) moved by the yield margin and clamped to -40..-17.
  current.racing.radius = 10000.0f;
  next.racing.radius = radiusFor(20.0f);
  struct Brake {
    float yieldMargin;
    float decel;
  };
  for (const Brake& b : {Brake{0.0f, -30.0f}, Brake{-30.0f, -40.0f}, Brake{20.0f, -17.0f}}) {
    record.speedSectionSeen = 9999;
    record.speed = 50.0f;
    record.yieldMargin = b.yieldMargin;
    record.linePoint = 90;  // 10 points before the end: inside every braking distance
    const float target = record.CornerSpeed();
    EXPECT_NEAR(record.brakeDistance, (400.0f - 2500.0f) / (2.0f * b.decel), 0.2f) << b.yieldMargin;
    EXPECT_EQ(record.speedPlan, 2);
    EXPECT_NEAR(target, 20.0f, 0.05f);
  }
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

TEST(ai_Tracking, SectionsKeywordsAndTheLineGap) {
  const host::RunResult run = OnRoundTrack([] {
    Session session(1);
    const ai_StateMarkers& markers = session.server->TrackState().stateMarkers;
    ASSERT_EQ(markers.SectionCount(), 3);
    EXPECT_EQ(markers.Section(0)->racing.startIndex, 10);
    EXPECT_EQ(markers.Section(0)->racing.endIndex, 130);
    // The last section wraps to the first.
    EXPECT_EQ(markers.Section(2)->racing.startIndex, 250);
    EXPECT_EQ(markers.Section(2)->racing.endIndex, 10);
    EXPECT_EQ(markers.Section(2)->racing.length, 120.0f);
    EXPECT_EQ(markers.FindSection(5), 2);
    EXPECT_EQ(markers.FindSection(300), 2);
    EXPECT_EQ(markers.FindSection(200), 1);
    // A constant radius all round: the limit is sqrt(r x 26.73).
    EXPECT_NEAR(markers.Section(1)->racing.radius, kRadius, 1.0f);
    EXPECT_NEAR(markers.Section(1)->cornerSpeedLimit, std::sqrt(kRadius * 26.73), 0.3f);
    EXPECT_EQ(markers.WidthCount(), kPoints);
    float inner = 0.0f, outer = 0.0f;
    markers.WidthAt(77, inner, outer);
    EXPECT_NEAR(inner, 6.0f, 0.05f);
    EXPECT_NEAR(outer, 6.0f, 0.05f);

    ai_Tracking& r = Session::Record(0);
    // Setting the line point sets the section: a car standing on the grid passes no
    // section event and would otherwise never leave.
    r.SetLinePoint(200);
    EXPECT_EQ(r.sectionIndex, 1);
    ASSERT_NE(r.sections.current, nullptr);
    EXPECT_EQ(r.sections.next, markers.Section(2));

    struct Keyword {
      const char* text;
      int value;
      int section;
    };
    for (const Keyword& k : {Keyword{"s0", 0, 2}, Keyword{"s2", 1, 2}, Keyword{"S1", 1, 1}, Keyword{"s2", 0, 1}}) {
      r.TrackEvent(k.text, k.value);
      EXPECT_EQ(r.sectionIndex, k.section) << k.text << " " << k.value;
    }
    r.TrackEvent("mph200", 1);
    EXPECT_EQ(r.speedBand, 200);
    r.TrackEvent("Mph999", 1);
    EXPECT_EQ(r.speedBand, 999);

    // The in-lap keyword in either first letter (the track load adds "ai InLap").
    r.mode = ai_Tracking::kSession;
    for (const char* text : {"inLap", "InLap"}) {
      r.phase = 1;
      r.TrackEvent(text, 1);
      EXPECT_EQ(r.phase, 2) << text;
      r.phase = 3;
      r.TrackEvent(text, 1);
      EXPECT_EQ(r.phase, 4) << text;
    }
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

TEST(ai_Tracking, NeighbourSlots) {
  const host::RunResult run = OnRoundTrack([] {
    Session session(2);
    ai_Tracking& me = Session::Record(0);
    ai_Tracking& other = Session::Record(1);
    race_LapTracker& mine = *Session::Car(0).Tracker();
    race_LapTracker& theirs = *Session::Car(1).Tracker();
    mine.aheadOnRoad = mine.behindOnRoad = &theirs;
    theirs.aheadOnRoad = theirs.behindOnRoad = &mine;
    struct Case {
      int ahead;      // points
      float lateral;  // metres
      int slot;       // the slot it fills, -1 none
    };
    const Case cases[] = {
        {100, 1.0f, kSlotAhead},        // inside the corridor of 2.25 + 1.25
        {100, 4.0f, kSlotAheadInner},   // outside it, on the inner side
        {100, -4.0f, kSlotAheadOuter},  //
        {200, 0.0f, -1},                // too far ahead
        {20, 20.0f, -1},                // too far aside
        {-10, 0.0f, kSlotBehind},       // behind, on the line
    };
    for (const Case& c : cases) {
      me.SetLinePoint(50);
      me.lateralOffset = 0.0f;
      me.speed = 40.0f;
      other.SetLinePoint(50 + c.ahead);
      other.lateralOffset = c.lateral;
      other.speed = 40.0f;
      for (ai_NeighbourSlot& s : me.neighbours) s.Empty();
      me.FindNeighbours();
      for (int s = 0; s < kNeighbourSlots; ++s) {
        EXPECT_EQ(me.neighbours[s].car, s == c.slot ? &theirs : nullptr)
            << "ahead " << c.ahead << " lateral " << c.lateral << " slot " << s;
      }
    }
    mine.aheadOnRoad = mine.behindOnRoad = &mine;
    theirs.aheadOnRoad = theirs.behindOnRoad = &theirs;
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

TEST(ai_Tracking, AStandingCarIsRestartedThenRetires) {
  const host::RunResult run = OnRoundTrack([] {
    Session session(1);
    race_GrandPrix race(nullptr, nullptr, 3, 0, race_GrandPrix::kRace);
    session.server->RaceState().grandPrix = &race;
    ai_Tracking& r = Session::Record(0);
    float t = 0.0f;
    // Armed, then 10 s without progress: put back on the line 5 points ahead.
    session.server->SetClock(t);
    r.CheckRestart();
    session.server->SetClock(t += 9.9f);
    r.CheckRestart();
    EXPECT_EQ(r.linePoint, 100);
    session.server->SetClock(t += 0.2f);
    r.CheckRestart();
    EXPECT_EQ(r.linePoint, 105);
    const Vec4& at = session.Line().Point(105);
    EXPECT_NEAR(Session::Car(0).Block().position.x, at.x, 0.01f);
    EXPECT_NEAR(Session::Car(0).Block().position.z, at.z, 0.01f);
    EXPECT_EQ(r.sectionIndex, 0);
    // In a race the seventh restart is the last; the next watch retires the car, which
    // the computer takes over in its garage on fresh tyres.
    const float fresh = Session::Car(0).TyreWear(1);
    Session::Car(0).SetTyreWear(1, fresh + 5.0f);
    int restarts = 1;
    while (r.damage != 3 && restarts < 20) {
      r.CheckRestart();
      session.server->SetClock(t += 10.1f);
      r.CheckRestart();
      if (r.damage != 3) ++restarts;
    }
    EXPECT_EQ(restarts, 7);
    EXPECT_EQ(r.damage, 3);
    EXPECT_EQ(r.state, ai_Tracking::kAutopilot);
    EXPECT_EQ(Session::Car(0).TyreWear(1), fresh);
    session.server->RaceState().grandPrix = nullptr;
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

TEST(ai_Tracking, APitVisitOfARace) {
  const host::RunResult run = OnRoundTrack([] {
    Session session(1);
    ai_Tracking& r = Session::Record(0);
    info_Driver& driver = *r.driver;
    r.stopMode = 1;
    r.state = ai_Tracking::kRacing;
    Session::Car(0).Tracker()->laps = 4;
    driver.pitLaps = {4};
    driver.pitin = 0;
    // Off the line by more than 2 m, a planned stop moves to the next lap.
    r.lateralOffset = 3.0f;
    r.TrackEvent("pitIn", 1);
    EXPECT_EQ(driver.pitin, 0);
    EXPECT_EQ(driver.pitLaps[0], 5);
    Session::Car(0).Tracker()->laps = 5;
    r.lateralOffset = 0.5f;
    r.TrackEvent("pitIn", 1);
    EXPECT_EQ(driver.pitin, 1);
    EXPECT_EQ(r.goingToPits, 1);

    r.EnterPitLane();
    EXPECT_EQ(r.state, ai_Tracking::kPitLane);
    EXPECT_EQ(r.laneEntered, 1);
    r.inPitLane = 1;
    r.speed = 0.0f;
    r.RacePitHandler();
    EXPECT_EQ(r.targetSpeedMph, 40.0f);
    r.TrackEvent(r.pathNames[0], 1);
    EXPECT_EQ(r.boxLane, 1);
    r.TrackEvent(r.pathNames[1], 1);
    EXPECT_EQ(r.stopEventArmed, 1);
    // Past the stop point (no track record: pitdistance 0, so towards the negative side).
    r.stopDistance = -1.0f;
    r.RacePitHandler();
    EXPECT_EQ(r.state, ai_Tracking::kStopped);
    EXPECT_EQ(r.stopReached, 1);
    EXPECT_EQ(r.holdFlag, 1);
    // The race rules hear of the stop's end (flag kind 9, code 12).
    session.server->SetClock(10.0f);
    session.server->Rules().Start(session.server);
    session.server->Rules().AddCar(Session::Car(0).Tracker());
    session.server->SetClock(12.0f);
    r.stopDone = 1;
    r.RacePitHandler();
    const race_CarRules* rules = session.server->Rules().FindCarRules(Session::Car(0).Tracker());
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->lastKind, 9);
    EXPECT_EQ(r.state, ai_Tracking::kPitLane);
    EXPECT_EQ(r.stopCount, 2);
    EXPECT_EQ(r.boxLane, 0);
    EXPECT_EQ(r.holdFlag, 0);
    r.TrackEvent("pitOut", 1);
    EXPECT_EQ(r.state, ai_Tracking::kRacing);
    EXPECT_EQ(r.goingToPits, 0);
    EXPECT_EQ(driver.pitin, 0);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

}  // namespace
