// Function curves: the linear and the tabulated form, their ends, degenerate point lists
// and the number files.
#include "server/physics/fn_Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "server/physics/fn_LinearCurve.h"
#include "server/physics/fn_SampledCurve.h"
#include "tools/track/FunctionCurveWriter.h"

namespace {

fn_PointList Parse(const std::string& text) {
  fn_PointList points;
  fn_ParsePoints(text.data(), static_cast<int>(text.size()), points);
  return points;
}

TEST(fn_Curve, LinearCurveInterpolatesAndCarriesItsEndSegmentsOn) {
  const fn_PointList points = {{0, 0}, {10, 100}, {20, 50}};
  fn_LinearCurve curve(points);
  struct Case {
    float x, y;
    int cursor;
  } cases[] = {{5, 50, 0}, {10, 100, 0}, {15, 75, 1}, {25, 25, 1}, {0, 0, 0}, {-5, -50, 0}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(curve.Evaluate(c.x), c.y) << c.x;
    EXPECT_EQ(curve.Cursor(), c.cursor) << c.x;
  }
  EXPECT_FLOAT_EQ(fn_LinearCurve(fn_PointList{{0, 0}, {10, 100}}).Evaluate(15), 150.0f);
}

// One point, none, and points of equal x give finite answers.
TEST(fn_Curve, DegeneratePointListsGiveFiniteAnswers) {
  EXPECT_EQ(fn_LinearCurve(fn_PointList{{3, 7}}).Evaluate(100), 7.0f);
  EXPECT_EQ(fn_LinearCurve(fn_PointList{}).Evaluate(1), 0.0f);
  fn_LinearCurve step(fn_PointList{{0, 0}, {5, 10}, {5, 20}, {10, 30}});
  for (float x : {-1.0f, 0.0f, 5.0f, 6.0f, 12.0f}) EXPECT_TRUE(std::isfinite(step.Evaluate(x))) << x;
  EXPECT_FLOAT_EQ(step.Evaluate(6), 22.0f);

  fn_SampledCurve one(fn_PointList{{2, 4}, {9, 5}}, 1);
  EXPECT_EQ(one.Count(), 1);
  EXPECT_EQ(one.Evaluate(50), 4.0f);
  fn_SampledCurve flat(fn_PointList{{2, 4}, {2, 8}}, 3);
  EXPECT_EQ(flat.Step(), 1.0f);
  for (int i = 0; i < flat.Count(); ++i) EXPECT_TRUE(std::isfinite(flat.Value(i)));
  EXPECT_EQ(fn_SampledCurve(fn_PointList{}, 4).Evaluate(1), 0.0f);
}

// The step is rounded up to a whole number, so the table may run past the last point;
// x outside the table takes its nearer end.
TEST(fn_Curve, SampledCurveTabulatesAtAWholeStep) {
  fn_SampledCurve curve(fn_PointList{{0, 0}, {10, 100}}, 4);
  EXPECT_EQ(curve.Step(), 4.0f);
  const float table[] = {0, 40, 80, 120};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(curve.Value(i), table[i]) << i;
  struct Case {
    float x, y;
    int index;
  } cases[] = {{5, 40, 1}, {0, 0, 0}, {12.5f, 120, 3}, {100, 120, 3}, {-3, 0, 0}, {NAN, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(curve.Evaluate(c.x), c.y) << c.x;
    EXPECT_EQ(curve.Index(), c.index) << c.x;
  }
}

// Tokens end at tab, line feed and NUL only: spaces and carriage returns stay inside.
TEST(fn_Curve, NumberFilesSplitAtTabsLineFeedsAndNuls) {
  const fn_PointList tabs = Parse("0\t0\n10\t100\n");
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[1].x, 10.0f);
  EXPECT_EQ(tabs[1].y, 100.0f);
  const fn_PointList spaces = Parse("0 0\n10 100\n");
  ASSERT_EQ(spaces.size(), 1u);
  EXPECT_EQ(spaces[0].x, 0.0f);
  EXPECT_EQ(spaces[0].y, 10.0f);
  const fn_PointList mixed = Parse(std::string("1\r\t2\r\n\n\n3\0" "4\t5", 13));
  ASSERT_EQ(mixed.size(), 3u);
  EXPECT_EQ(mixed[0].y, 2.0f);
  EXPECT_EQ(mixed[1].x, 3.0f);
  EXPECT_EQ(mixed[1].y, 4.0f);
  EXPECT_EQ(mixed[2].x, 5.0f);
  EXPECT_EQ(mixed[2].y, 0.0f);

  const fn_PointList written = Parse(track::FunctionCurveText({{0.1f, -2.5f}, {1e-7f, 3e8f}}));
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].x, 0.1f);
  EXPECT_EQ(written[1].y, 3e8f);
}

}  // namespace
