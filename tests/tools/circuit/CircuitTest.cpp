// The circuit generator, checked on every circuit through the game's own readers of the
// files it writes: curves a metre a point with the edges clear of the racing line,
// the event rules the computer drivers and the lap timing rely on, a sound surface
// that holds everything placed on the track, the walk against an exhaustive search,
// and the track info.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/files/RaceNames.h"
#include "core/files/io_LineReader.h"
#include "core/files/io_MemoryStream.h"
#include "server/ai/ai_PathSpline.h"
#include "server/physics/col_SolidShape.h"
#include "server/physics/col_TrackSurface.h"
#include "server/physics/crv_CurveSet.h"
#include "server/race/trk_EventList.h"
#include "server/race/trk_GridPositions.h"
#include "tools/circuit/CircuitFigures.h"
#include "tools/circuit/CircuitFiles.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/circuit/CircuitMaths.h"
#include "tools/track/CarShapes.h"
#include "tv/camera/cam_DirectorPosition.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One circuit's files, read back by the game's readers.
struct Loaded {
  circuit::Circuit circuit;
  std::map<std::string, Bytes> files;
  crv_CurveSet curves;
  trk_EventList line{"t", "racingline", nullptr, 0};
  trk_EventList pitLane{"t", "pitlane", nullptr, 0};
  trk_EventList cameraEvents{"t", "camevents", nullptr, 0};
  std::vector<trk_Position> grid, pits, cameras;
  const col_TrackSurface* surface = nullptr;

  explicit Loaded(int index) : circuit(circuit::Generate(index)) {
    for (auto& [name, bytes] : circuit::CircuitFiles(circuit)) files[name] = std::move(bytes);
    const std::string t = circuit.name;
    EXPECT_TRUE(curves.Read(Stream(File("tracks\\" + t + "\\" + t + ".crv")).get(), "crv"));
    EXPECT_TRUE(ReadEvents(line, File("tracks\\events\\" + t + "_racingline.tce")));
    EXPECT_TRUE(ReadEvents(pitLane, File("tracks\\events\\" + t + "_pitlane.tce")));
    EXPECT_TRUE(ReadEvents(cameraEvents, File("tracks\\events\\" + t + "_camevents.tce")));
    EXPECT_TRUE(trk_GridPositions::ReadEntries(Stream(File("tracks\\grids\\" + t + "_grid.pos")).get(), "grid", grid));
    EXPECT_TRUE(trk_GridPositions::ReadEntries(Stream(File("tracks\\grids\\" + t + "_pits.pos")).get(), "pits", pits));
    EXPECT_TRUE(
        trk_GridPositions::ReadEntries(Stream(File("tracks\\grids\\" + t + "_cameras.pos")).get(), "cameras", cameras));
    EXPECT_TRUE(col_TrackSurface::Get()->Read(Stream(File("tracks\\" + t + "\\" + t + ".sod")).get(), "sod"));
    surface = col_TrackSurface::Get();
  }

  Bytes& File(const std::string& name) {
    EXPECT_EQ(files.count(name), 1u) << name;
    return files[name];
  }
  static std::unique_ptr<io_MemoryStream> Stream(Bytes& b) {
    return std::make_unique<io_MemoryStream>(b.data(), static_cast<int>(b.size()), false);
  }
  static bool ReadEvents(trk_EventList& list, Bytes& b) {
    io_LineReader reader(new io_MemoryStream(b.data(), static_cast<int>(b.size()), false));
    return list.Read(reader, list.GetName());
  }
  const crv_Curve& Curve(const std::string& name) const {
    const crv_Curve* c = curves.Find(name.c_str());
    EXPECT_NE(c, nullptr) << name;
    static const crv_Curve none("none");
    return c != nullptr ? *c : none;
  }
  const crv_Curve& Line() const { return Curve("racingline"); }
};

float FlatDistance(const Vec4& a, const Vec4& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The same edge test as the surface's winding rule, without tolerance.
float EdgeSide(const Vec4& vi, const Vec4& vj, float x, float z) {
  return (z - vj.z) * (vi.x - vj.x) - (x - vj.x) * (vi.z - vj.z);
}

class CircuitTest : public ::testing::TestWithParam<int> {};

// The racing line and both edges are closed and run about a metre a point (the drivers
// count metres in points); the edges lie well over 2.5 m from the line, the inner one on
// the side where s.z d.x - s.x d.z > 0; the paths beside the straight are open.
TEST_P(CircuitTest, CurvesRunAMetreAPointWithTheEdgesClearOfTheLine) {
  Loaded l(GetParam());
  for (const char* name : {"racingline", "innerline", "outerline", "pitlane"}) {
    const crv_Curve& c = l.Curve(name);
    EXPECT_EQ(c.IsClosed(), std::strcmp(name, "pitlane") != 0) << name;
    ASSERT_GT(c.PointCount(), 300) << name;
    const int links = c.IsClosed() ? c.PointCount() : c.PointCount() - 1;
    for (int i = 0; i < links; ++i) {
      const float d = FlatDistance(c.Point(i), c.Point((i + 1) % c.PointCount()));
      ASSERT_TRUE(d > 0.9f && d < 1.1f) << name << " " << i << ": " << d;
    }
  }
  const crv_Curve& line = l.Line();
  const crv_Curve& inner = l.Curve("innerline");
  const crv_Curve& outer = l.Curve("outerline");
  for (int i = 0; i < line.PointCount(); i += 3) {
    const Vec4& p = line.Point(i);
    const Vec4 s = line.Delta(i, 1);
    for (const crv_Curve* edge : {&inner, &outer}) {
      const Vec4& q = edge->Point(edge->NearestPoint(p));
      ASSERT_GT(FlatDistance(p, q), 5.0f) << edge->GetName() << " at " << i;
      const float side = s.z * (q.x - p.x) - s.x * (q.z - p.z);
      ASSERT_EQ(side > 0.0f, edge == &inner) << edge->GetName() << " at " << i;
    }
  }
  for (int n = 1; n <= circuit::kGarages; ++n) {
    for (const std::string path : {"pitin", "pitout", "warmup"}) {
      const crv_Curve& c = l.Curve(path + std::to_string(n));
      EXPECT_FALSE(c.IsClosed());
      EXPECT_GE(c.PointCount(), path == "warmup" ? 24 : 3) << path << n;
      for (int i = 0; i + 1 < c.PointCount(); ++i) EXPECT_NEAR(FlatDistance(c.Point(i), c.Point(i + 1)), 1.0f, 0.1f);
    }
  }
  EXPECT_GE(l.Curve("podium").PointCount(), 2);
}

// Sections "ai s0" .. "ai sK" rising from near point 0, at least two, only the last
// running over point 0; the timing lines; nothing on points N-2 to 1, where a wrapping
// step fires no event; "ai pitIn" before the pit lane, "ai pitOut" on it.
TEST_P(CircuitTest, EventsFollowTheRulesOfTheDriversAndTheTiming) {
  Loaded l(GetParam());
  const crv_Curve& line = l.Line();
  const int n = line.PointCount();
  std::vector<int> sections;
  for (int k = 0;; ++k) {
    const int id = l.line.FindId(("ai s" + std::to_string(k)).c_str());
    if (id < 0) break;
    sections.push_back(id);
  }
  ASSERT_GE(sections.size(), 2u);
  EXPECT_LE(sections[0], 10);
  for (std::size_t k = 1; k < sections.size(); ++k) EXPECT_GT(sections[k], sections[k - 1]) << k;
  for (const char* timing : {"lap sf", "lap i1", "lap i2"}) EXPECT_GE(l.line.FindId(timing), 0) << timing;
  for (const trk_EventList* list : {&l.line, &l.cameraEvents}) {
    for (const auto& [id, strings] : list->Events()) {
      EXPECT_TRUE(id >= 2 && id <= n - 3) << list->GetName() << " event at " << id;
      for (int i = 0; i < strings->Count(); ++i) EXPECT_NE(std::strchr(strings->At(i), ' '), nullptr);
    }
  }
  // A driver takes a section at the radius through its first, middle and last points: a
  // corner's section holds no more than its corner, so that radius stays near the
  // corner's tightest (the radius through points 4 either side).
  for (std::size_t k = 0; k < sections.size(); ++k) {
    const int a = sections[k], b = sections[(k + 1) % sections.size()];
    float tightest = ai_PathSpline::kStraightRadius;
    for (int i = a; i != b; i = (i + 1) % n)
      tightest = std::min(tightest, ai_PathSpline::Radius({&line, (i - 4 + n) % n, (i + 4) % n}));
    if (tightest < 200.0f) {
      EXPECT_LT(ai_PathSpline::Radius({&line, a, b}), 4.0f * tightest) << "section " << k;
    }
  }
  const crv_Curve& lane = l.Curve("pitlane");
  const int pitIn = l.line.FindId("ai pitIn");
  const int laneStart = line.NearestPoint(lane.Point(0));
  EXPECT_TRUE(pitIn >= 2 && pitIn < laneStart && laneStart - pitIn <= 150) << pitIn << " " << laneStart;
  EXPECT_EQ(std::string(l.line.Get(pitIn)->At(0)), "ai pitIn");
  const int pitOut = l.pitLane.FindId("ai pitOut");
  ASSERT_GE(pitOut, 0);
  EXPECT_EQ(std::string(l.pitLane.Get(pitOut)->At(0)), "ai pitOut");  // matched with its case
  EXPECT_LT(pitOut, lane.PointCount());
  EXPECT_GT(pitOut, lane.PointCount() / 2);

  ASSERT_GE(l.cameras.size(), 8u);
  int previous = -1;
  for (std::size_t c = 0; c < l.cameras.size(); ++c) {
    const int id = l.cameraEvents.FindId(("cam +" + std::to_string(c)).c_str());
    EXPECT_GT(id, previous) << c;
    previous = id;
  }
  EXPECT_EQ(l.cameraEvents.FindId(("cam +" + std::to_string(l.cameras.size())).c_str()), -1);

  // The director's camera script: read by the game's reader with nothing ignored, no
  // more positions than cameras, each anchored where cars switch to its camera.
  Bytes& script = l.File("tracks\\cameras\\cam" + l.circuit.name + ".txt");
  io_LineReader reader(new io_MemoryStream(script.data(), static_cast<int>(script.size()), false));
  std::vector<cam_DirectorPosition> positions;
  EXPECT_EQ(cam_ReadCameraScript(reader, positions, static_cast<int>(l.cameras.size()), "script"), 0);
  EXPECT_EQ(positions.size(), l.cameras.size());
  cam_AnchorPositions(positions, &l.cameraEvents);
  std::set<int> kinds;
  for (std::size_t c = 0; c < positions.size(); ++c) {
    EXPECT_GE(positions[c].start, 0) << c;
    for (const cam_DirectorShot& shot : positions[c].shots) kinds.insert(shot.type * 10 + shot.kind);
  }
  EXPECT_GE(kinds.size(), 4u);
}

// The surface: within 16-bit indices, every triangle wound so that its inside gives
// s <= 0 on all three edges, neighbours mutual, the surface kinds in their classes, the
// pit strips across the pit lane only, the wall clear of the road, and every grid slot,
// garage spot, camera, pit box and curve point on a triangle.
TEST_P(CircuitTest, TheSurfaceIsSoundAndHoldsEverythingPlaced) {
  Loaded l(GetParam());
  const col_TrackSurface& s = *l.surface;
  ASSERT_GT(s.TriangleCount(), 0);
  EXPECT_LE(s.TriangleCount(), 32768);
  EXPECT_TRUE(l.circuit.stationSpacing >= 4.0 && l.circuit.stationSpacing <= 5.0) << l.circuit.stationSpacing;
  const crv_Curve& line = l.Line();
  const crv_Curve& lane = l.Curve("pitlane");
  std::map<int, int> kinds;
  for (int t = 0; t < s.TriangleCount(); ++t) {
    const col_SurfaceTriangle& tri = s.Triangle(t);
    Vec4 c;
    s.TriangleCentroid(t, c);
    for (int k = 0; k < 3; ++k) {
      ASSERT_LE(EdgeSide(s.Vertex(tri.vertex[k]), s.Vertex(tri.vertex[(k + 1) % 3]), c.x, c.z), 0.0f) << t;
      const int other = tri.neighbour[k];
      if (other < 0) {
        // The boundary is a wall: run-off lies between it and the road.
        ASSERT_GT(FlatDistance(c, line.Point(line.NearestPoint(c))), 15.0f) << "wall at triangle " << t;
        continue;
      }
      const col_SurfaceTriangle& o = s.Triangle(other);
      bool mutual = false;
      for (int m = 0; m < 3; ++m) {
        mutual = mutual || (o.neighbour[m] == t && o.vertex[m] == tri.vertex[(k + 1) % 3] &&
                            o.vertex[(m + 1) % 3] == tri.vertex[k]);
      }
      ASSERT_TRUE(mutual) << t << " and " << other;
    }
    const int kind = tri.kind;
    ASSERT_TRUE(kind == 1 || (kind >= 9 && kind <= 34)) << "kind " << kind << " at " << t;
    ++kinds[kind];
    if (kind == 33 || kind == 34) {
      EXPECT_LT(FlatDistance(c, lane.Point(lane.NearestPoint(c))), 8.5f) << t;
      EXPECT_GT(FlatDistance(c, line.Point(line.NearestPoint(c))), l.circuit.straightWidth / 2.0 + 5.0) << t;
    }
  }
  EXPECT_GT(kinds[1], 0);
  EXPECT_GT(kinds[9], 0);
  EXPECT_GT(kinds[17], 0);
  // A car on the pit lane crosses the entry strip, then the exit strip.
  int entry = -1, exit = -1, hint = -1;
  for (int i = 0; i < lane.PointCount(); ++i) {
    hint = s.LocateFrom(lane.Point(i), hint);
    ASSERT_GE(hint, 0) << "pit lane point " << i;
    if (s.Triangle(hint).kind == 33 && entry < 0) entry = i;
    if (s.Triangle(hint).kind == 34 && exit < 0) exit = i;
  }
  EXPECT_GE(entry, 0);
  EXPECT_GT(exit, entry);
  // The lane's exit event lies before the exit strip: the server stops following a car
  // along the lane, and firing the lane's events, once it drives onto the strip.
  const int pitOut = l.pitLane.FindId("ai pitOut");
  EXPECT_TRUE(pitOut > entry && pitOut < exit - 4) << pitOut << " " << exit;

  for (int c = 0; c < l.curves.Count(); ++c) {
    const crv_Curve& curve = *l.curves.GetCurve(c);
    hint = -1;
    for (int i = 0; i < curve.PointCount(); ++i) {
      hint = s.LocateFrom(curve.Point(i), hint);
      ASSERT_GE(hint, 0) << curve.GetName() << " point " << i;
    }
  }
  auto onSurface = [&](float x, float z) { return s.Locate(-1, x, z) >= 0; };
  ASSERT_GE(l.grid.size(), 22u);
  for (const trk_Position& p : l.grid) EXPECT_TRUE(onSurface(p.x, p.z));
  for (const trk_Position& p : l.cameras) EXPECT_TRUE(onSurface(p.x, p.z));
  ASSERT_EQ(l.pits.size(), 22u);
  for (int g = 1; g <= circuit::kGarages; ++g) {
    // The spot, and the spot moved 1.5 m sideways as on the street circuit.
    const crv_Curve& in = l.Curve("pitin" + std::to_string(g));
    const int n = in.PointCount();
    const Vec4 d = in.Delta(n - 1, -2);
    const float length = std::hypot(d.x, d.z);
    const Vec4& spot = in.Point(n - 2);
    EXPECT_TRUE(onSurface(spot.x, spot.z)) << g;
    EXPECT_TRUE(onSurface(spot.x + 1.5f * d.z / length, spot.z - 1.5f * d.x / length)) << g;
    EXPECT_LT(std::hypot(l.pits[static_cast<std::size_t>(g - 1)].x - spot.x,
                         l.pits[static_cast<std::size_t>(g - 1)].z - spot.z),
              0.01f);
  }
}

// Two slots a row behind "lap sf", rows further back in turn.
TEST_P(CircuitTest, TheGridLiesTwoARowBehindTheStartLine) {
  Loaded l(GetParam());
  const crv_Curve& line = l.Line();
  const int sf = l.line.FindId("lap sf");
  for (std::size_t i = 0; i < l.grid.size(); ++i) {
    const trk_Position& p = l.grid[i];
    const int at = line.NearestPoint(Vec4{p.x, p.y, p.z, 1.0f});
    EXPECT_TRUE(at < sf && at > sf - 150) << i;
    const Vec4 ahead = line.Delta(at, 1);  // facing along the line: forward is (sin h, 0, cos h)
    EXPECT_GT((std::sin(p.heading) * ahead.x + std::cos(p.heading) * ahead.z) / std::hypot(ahead.x, ahead.z), 0.999f);
    // Across and along the slot's heading (the plan may be laid on the ground turned).
    const float fx = std::sin(p.heading), fz = std::cos(p.heading);
    auto along = [&](const trk_Position& q) { return (p.x - q.x) * fx + (p.z - q.z) * fz; };
    auto across = [&](const trk_Position& q) { return (p.x - q.x) * fz - (p.z - q.z) * fx; };
    if (i % 2 == 1) {
      const trk_Position& q = l.grid[i - 1];
      EXPECT_GT(std::fabs(across(q)), 4.0f) << i;
      EXPECT_LT(std::fabs(along(q)), 5.0f) << i;
    }
    if (i >= 2) {
      EXPECT_LT(along(l.grid[i - 2]), -6.0f) << i;
    }
  }
}

// From any hint, the walk ends in a triangle an exhaustive search finds, and fails only
// where that search finds none.
TEST_P(CircuitTest, TheWalkFindsWhatAnExhaustiveSearchFinds) {
  Loaded l(GetParam());
  const col_TrackSurface& s = *l.surface;
  const crv_Curve& line = l.Line();
  circuit::Random random(77 + static_cast<std::uint64_t>(GetParam()));
  int hint = -1;
  for (int k = 0; k < 160; ++k) {
    const Vec4& p = line.Point(random.Int(0, line.PointCount() - 1));
    const float x = p.x + static_cast<float>(random.Uniform(-60.0, 60.0));
    const float z = p.z + static_cast<float>(random.Uniform(-60.0, 60.0));
    std::vector<int> under;
    const Vec4 q{x, 0.0f, z, 1.0f};
    for (int t = 0; t < s.TriangleCount(); ++t) {
      const col_SurfaceTriangle& tri = s.Triangle(t);
      if (col_TriangleTest(s.Vertex(tri.vertex[0]), s.Vertex(tri.vertex[1]), s.Vertex(tri.vertex[2]), q) == 1)
        under.push_back(t);
    }
    for (int from : {-1, hint, 0}) {
      const int found = s.Locate(from, x, z);
      if (under.empty()) {
        EXPECT_EQ(found, -1) << x << "," << z;
      } else {
        EXPECT_NE(std::find(under.begin(), under.end(), found), under.end()) << x << "," << z << " from " << from;
      }
    }
    hint = s.Locate(hint, x, z);
  }
}

// 1824 bytes: the twelve pit boxes at the garages, the podium eye, reference sector times
// that fit the lap, and every driver's row at 20 (nothing learned yet).
TEST_P(CircuitTest, TheTrackInfoFitsTheLap) {
  Loaded l(GetParam());
  const Bytes& info = l.File("tracks\\skomaninf\\" + l.circuit.name + ".bin");
  ASSERT_EQ(info.size(), 1824u);
  auto f = [&](std::size_t offset) {
    float v;
    std::memcpy(&v, &info[offset], 4);
    return v;
  };
  const col_TrackSurface& s = *l.surface;
  for (int box = 0; box < 12; ++box) {
    const std::size_t at = 16 * static_cast<std::size_t>(box);
    EXPECT_GE(s.Locate(-1, f(at), f(at + 8)), 0) << box;
    const int team = box == 0 ? 1 : box;
    const trk_Position& garage = l.pits[static_cast<std::size_t>(2 * team - 2)];
    EXPECT_LT(std::hypot(f(at) - garage.x, f(at + 8) - garage.z), 25.0f) << box;
  }
  EXPECT_EQ(f(0), f(16));
  const crv_Curve& podium = l.Curve("podium");
  EXPECT_LT(std::hypot(f(192) - podium.Point(0).x, f(200) - podium.Point(0).z), 30.0f);
  EXPECT_GT(f(196), podium.Point(0).y);
  double lap = 0.0;
  for (int sector = 0; sector < 3; ++sector) {
    for (int skill = 0; skill < 4; ++skill) {
      const float t = f(240 + 16 * static_cast<std::size_t>(sector) + 4 * static_cast<std::size_t>(skill));
      EXPECT_TRUE(t >= 10.0f && t <= 50.0f) << sector << "," << skill << ": " << t;
      if (skill == 3) lap += t;
    }
  }
  // The computer drivers' pace: up to about 85 m/s round the fastest circuits.
  const double speed = l.circuit.lapLength / lap;
  EXPECT_TRUE(speed > 30.0 && speed < 90.0) << speed;
  // The figures other writers take come from the circuit made without its surface: the
  // same as the whole circuit's.
  const circuit::CircuitFigures& figures = circuit::Figures(GetParam());
  EXPECT_NEAR(figures.referenceLapSeconds, lap, 1e-3);
  EXPECT_EQ(figures.lapLengthKm, l.circuit.lapLength / 1000.0);
  EXPECT_EQ(figures.racingLinePoints, l.circuit.racingLinePoints);
  EXPECT_EQ(figures.startFinishPoint, l.circuit.startFinishPoint);
  EXPECT_EQ(figures.sectorTimes, l.circuit.sectorTimes);
  for (std::size_t at = 288; at < 1824; at += 4) EXPECT_EQ(f(at), 20.0f) << at;
}

// The corner sign's hints on the camera list: each "aid l<k>" or "aid r<k>" (k 1-6)
// is followed by its "aid off" before the next hint, at least 100 points on, where the
// line bends to the hint's side. The rail cameras' rails run 2 to 3 m up beside the pit
// lane, "pitrail" on every circuit.
TEST_P(CircuitTest, CornerHintsAndPitRails) {
  Loaded l(GetParam());
  const crv_Curve& line = l.Line();
  int hints = 0, open = -1;
  std::string openText;
  for (const auto& [id, strings] : l.cameraEvents.Events()) {
    for (int i = 0; i < strings->Count(); ++i) {
      const std::string text = strings->At(i);
      if (text.rfind("aid ", 0) != 0) continue;
      if (text == "aid off") {
        ASSERT_GE(open, 0) << "an end without a hint at " << id;
        EXPECT_GE(id - open, 100) << openText << " at " << open << ", end at " << id;
        // The line bends round the end to the hint's side: the right (inner) side when
        // its direction turns clockwise seen from above.
        const Vec4 a = line.Delta(id - 15, 1), b = line.Delta(id + 15, 1);
        const float cross = a.z * b.x - a.x * b.z;
        EXPECT_EQ(cross > 0.0f, openText[4] == 'r') << openText << " at " << open;
        open = -1;
        continue;
      }
      ASSERT_EQ(open, -1) << "a hint before the last one ended, at " << id;
      ASSERT_EQ(text.size(), 6u) << text;
      EXPECT_TRUE(text[4] == 'l' || text[4] == 'r') << text;
      EXPECT_TRUE(text[5] >= '1' && text[5] <= '6') << text;
      open = id;
      openText = text;
      ++hints;
    }
  }
  EXPECT_EQ(open, -1);
  EXPECT_GE(hints, 3);

  const crv_Curve& lane = l.Curve("pitlane");
  for (const std::string name : {"pitrail", "pitrail1", "pitrail2"}) {
    const crv_Curve* rail = l.curves.Find(name.c_str());
    if (rail == nullptr) {
      EXPECT_NE(name, "pitrail");
      EXPECT_EQ(l.curves.Find("pitrail1") == nullptr, l.curves.Find("pitrail2") == nullptr);
      continue;
    }
    EXPECT_FALSE(rail->IsClosed());
    ASSERT_GE(rail->PointCount(), 100) << name;
    int hint = -1;
    for (int i = 0; i < rail->PointCount(); i += 7) {
      const Vec4& p = rail->Point(i);
      EXPECT_LT(FlatDistance(p, lane.Point(lane.NearestPoint(p))), 15.0f) << name << " " << i;
      hint = l.surface->LocateFrom(p, hint);
      ASSERT_GE(hint, 0);
      Vec4 ground = p;
      ASSERT_TRUE(l.surface->HeightAt(ground, hint));
      EXPECT_NEAR(p.y - ground.y, 2.5f, 0.5f) << name << " " << i;
    }
  }
}

// The sound of the main grandstand: "stand2a", the curve the client hands the sound
// module as the crowd's stand, runs beside the start line; the camera list opens sound
// zone 3 before the start line and closes it after.
TEST_P(CircuitTest, GrandstandCurveAndSoundZone) {
  Loaded l(GetParam());
  const crv_Curve& stand = l.Curve("stand2a");
  ASSERT_EQ(stand.PointCount(), 2);
  const Vec4& start = l.Line().Point(l.circuit.startFinishPoint);
  const Vec4& first = stand.Point(0);
  EXPECT_LT(std::fabs(first.x - start.x) + std::fabs(first.z - start.z), 150.0f);
  int enter = -1, leave = -1;
  for (const auto& [id, strings] : l.cameraEvents.Events()) {
    for (int i = 0; i < strings->Count(); ++i) {
      if (std::string(strings->At(i)) == "audio +zn 3") enter = id;
      if (std::string(strings->At(i)) == "audio -zn 3") leave = id;
    }
  }
  ASSERT_GE(enter, 0);
  EXPECT_GT(leave, enter);
}

INSTANTIATE_TEST_SUITE_P(Championship, CircuitTest, ::testing::Range(0, names::kCircuitCount),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(names::kCircuits[param.param]);
                         });

TEST(Circuit, TheSameCircuitComesOutByteForByte) {
  EXPECT_EQ(circuit::CircuitFiles(circuit::Generate(3)), circuit::CircuitFiles(circuit::Generate(3)));
}

TEST(Circuit, EveryCircuitHasAShapeOfItsOwn) {
  std::set<long> laps;
  for (int i = 0; i < names::kCircuitCount; ++i) {
    const circuit::CircuitFigures& f = circuit::Figures(i);
    EXPECT_STREQ(f.name, names::kCircuits[i]);
    EXPECT_EQ(f.pitDistance, circuit::kPitDistance);
    laps.insert(std::lround(f.lapLengthKm * 1000.0));
  }
  EXPECT_EQ(laps.size(), static_cast<std::size_t>(names::kCircuitCount));
}

// The cars' shapes read back: the floor 0.12 below the body's origin, the pieces ahead
// of and behind the body.
TEST(Circuit, CarShapesReadBackWithTheFloorAboveTheGround) {
  auto files = track::CarShapeFiles(track::kDefaultCarModel);
  ASSERT_EQ(files.size(), 4u);
  const char* suffixes[] = {"_body.sld", "_ffin.sld", "_bfin.sld", "_nose.sld"};
  std::vector<col_SolidShape> shapes(4);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(files[i].first, std::string(track::kDefaultCarModel) + suffixes[i]);
    io_MemoryStream stream(files[i].second.data(), static_cast<int>(files[i].second.size()), false);
    ASSERT_TRUE(shapes[i].Read(&stream, "car"));
    EXPECT_EQ(shapes[i].PointCount(), 8);
  }
  EXPECT_EQ(shapes[0].Minimum().y, -0.12f);
  EXPECT_GT(shapes[1].Minimum().z, shapes[0].Maximum().z);  // front wing ahead of the body
  EXPECT_LT(shapes[2].Maximum().z, shapes[0].Maximum().z);  // rear wing at the back
  EXPECT_GT(shapes[2].Minimum().y, shapes[0].Minimum().y);
}

}  // namespace

