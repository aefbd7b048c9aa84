// Path curves: the file's fields and closed flag, lookups by name, the point queries at
// the curve's wrap and outside it, damaged files and the cache.
#include "server/physics/crv_Curve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/files/io_MemoryStream.h"
#include "server/physics/crv_CurveCache.h"
#include "server/physics/crv_CurveSet.h"
#include "server/race/Server_StartUp.h"
#include "tests/core/TestDisc.h"
#include "tools/track/CurveSetWriter.h"

namespace {

// A square of eight points 10 apart, y rising with the index.
track::CurveRecord Square(const char* name, std::uint8_t closed) {
  track::CurveRecord c;
  c.name = name;
  c.flagB = closed;
  const float xz[8][2] = {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {20, 20}, {10, 20}, {0, 20}, {0, 10}};
  for (int i = 0; i < 8; ++i) c.points.push_back({xz[i][0], static_cast<float>(i), xz[i][1]});
  return c;
}

bool ReadSet(crv_CurveSet& set, const std::vector<std::uint8_t>& bytes) {
  io_MemoryStream stream(const_cast<std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), false);
  return set.Read(&stream, "test");
}

void ExpectPoint(const Vec4& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST(crv_Curve, ReadsTheCurvesOfAFileWithTheirWordsAndClosedFlag) {
  track::CurveRecord pit = Square("pitlane", 0);
  pit.wordA = -3;
  pit.flagC = 7;
  pit.wordD = 0xDEADBEEF;
  pit.firstPoints = {{1, 2, 3}};
  crv_CurveSet set;
  ASSERT_TRUE(ReadSet(set, track::CurveSetBytes({Square("racingline", 1), pit, Square("racingline", 0)})));
  ASSERT_EQ(set.Count(), 3);
  crv_Curve* line = set.Find("racingline");
  ASSERT_EQ(line, set.GetCurve(0));
  EXPECT_TRUE(line->IsClosed());
  EXPECT_EQ(line->PointCount(), 8);
  EXPECT_EQ(line->Point(7).w, 1.0f);
  EXPECT_FLOAT_EQ(line->PointStep(), 0.125f);
  EXPECT_EQ(line->FirstPointStep(), 0.0f);  // an empty list has no step
  EXPECT_EQ(set.Find("RacingLine"), nullptr);

  const crv_Curve* p = set.Find("pitlane");
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->IsClosed());
  EXPECT_EQ(p->GetWordA(), -3);
  EXPECT_EQ(p->GetFlagC(), 7);
  EXPECT_EQ(p->GetWordD(), 0xDEADBEEFu);
  ASSERT_EQ(p->FirstPoints().size(), 1u);
  EXPECT_EQ(p->FirstPoints()[0].z, 3.0f);

  set.Remove("racingline");
  EXPECT_EQ(set.Count(), 1);
  EXPECT_EQ(set.Find("racingline"), nullptr);

  const crv_Curve made;
  EXPECT_STREQ(made.GetName(), "constructed");
  EXPECT_EQ(made.GetWordA(), 4);
}

// Queries at the curve's wrap, and indices outside the curve taken round it.
TEST(crv_Curve, PointQueriesRunRoundTheCurve) {
  crv_CurveSet set;
  ASSERT_TRUE(ReadSet(set, track::CurveSetBytes({Square("racingline", 1)})));
  const crv_Curve& c = *set.GetCurve(0);
  ExpectPoint(c.Interpolate(7.5f), 0, 3.5f, 5);  // halfway from the last point to point 0
  ExpectPoint(c.Interpolate(2.0f), 20, 2, 0);
  ExpectPoint(c.Interpolate(0.25f), 2.5f, 0.25f, 0);
  ExpectPoint(c.Interpolate(8.5f), 5, 0.5f, 0);   // a lap on
  ExpectPoint(c.Interpolate(-0.5f), 0, 3.5f, 5);  // a lap back
  ExpectPoint(c.Interpolate(NAN), 0, 0, 0);

  ExpectPoint(c.Delta(0, -1), 0, 7, 10);  // P7 - P0
  ExpectPoint(c.Delta(7, 1), 0, -7, -10);  // P0 - P7
  ExpectPoint(c.Delta(2, 9), 0, 1, 10);    // a lap and one more
  ExpectPoint(c.Delta(-6, 1), 0, 1, 10);   // index -6 is point 2
  ExpectPoint(c.FlatDelta(0, -1), 0, 0, 10);

  // Height does not count in the nearest-point searches; of equally near points the
  // first wins.
  EXPECT_EQ(c.NearestPoint(Vec4{19, 100, 1, 1}), 2);
  EXPECT_EQ(c.NearestPointInRange(Vec4{0, 0, 0, 1}, 5, 8), 7);
  EXPECT_EQ(c.NearestPointInRange(Vec4{10, 0, 21, 1}, 5, 8), 5);
  crv_Curve same("same");
  same.Points() = {Vec4{1, 5, 1, 1}, Vec4{1, -5, 1, 1}};
  EXPECT_EQ(same.NearestPoint(Vec4{1, -5, 1, 1}), 0);
  EXPECT_EQ(crv_Curve("empty").NearestPoint(Vec4{0, 0, 0, 1}), -1);
}

// A name over 39 bytes, or points the file cannot hold, stop the reading: the curves
// before stay.
TEST(crv_Curve, StopsAtADamagedCurveAndKeepsTheOnesBefore) {
  std::vector<std::uint8_t> longName = track::CurveSetBytes({Square("first", 1), Square("second", 1)});
  const std::size_t second = track::CurveSetBytes({Square("first", 1)}).size();
  longName[second] = 40;
  std::vector<std::uint8_t> tooMany = track::CurveSetBytes({Square("first", 1), Square("second", 1)});
  tooMany[tooMany.size() - 8 * 12 - 4] = 9;  // the second curve's points: nine counted
  const std::vector<std::uint8_t> cut(tooMany.begin(), tooMany.end() - 5);
  for (const auto& bytes : {longName, tooMany, cut}) {
    crv_CurveSet set;
    EXPECT_FALSE(ReadSet(set, bytes));
    ASSERT_EQ(set.Count(), 1);
    EXPECT_STREQ(set.GetCurve(0)->GetName(), "first");
  }
  crv_CurveSet set;
  EXPECT_FALSE(ReadSet(set, {1, 2, 3}));
  EXPECT_EQ(set.Count(), 0);
}

TEST(crv_CurveCache, SharesSetsByFileNameAndRemembersMissingOnes) {
  iso::Tree disc;
  disc.AddFile("tracks/test/test.crv", track::CurveSetBytes({Square("racingline", 1)}));
  host::RunResult r = RunWithDisc(disc, [] {
    Server_StartUp();
    crv_CurveCache* cache = crv_CurveCache::Get();
    crv_CurveSet* a = cache->Acquire("tracks\\test\\test");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache->Acquire("TRACKS\\TEST\\TEST"), a);
    ASSERT_NE(a->Find("racingline"), nullptr);
    EXPECT_EQ(cache->Acquire("tracks\\none\\none"), nullptr);
    cache->Release(a);
    cache->Release(a);
    EXPECT_EQ(cache->Count(), 1);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
