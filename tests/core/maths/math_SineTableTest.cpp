/*
 * Checks that the table returned by Math_SineTable holds sin(i / 320) at index i, with 320 entries
 * per radian. The cases include negative indices, which reach down to about -pi and up to about
 * 3pi.
 */
#include "core/maths/math_SineTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SineTable, HoldsSinOfEachStepOverItsWholeRange) {
  const float* table = Math_SineTable();
  struct Case {
    int index;
    double angle;
  };
  // -1005/320 is about -3.14 and 3014/320 about 9.42, the ends tested.
  const Case cases[] = {{0, 0.0}, {320, 1.0}, {-1005, -1005 / 320.0}, {3014, 3014 / 320.0}, {-1, -1 / 320.0}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(table[c.index], static_cast<float>(std::sin(c.angle))) << c.index;
  // A cosine is the entry of the angle + pi/2.
  EXPECT_NEAR(table[static_cast<int>((0.0f + 1.5707964f) * 320)], 1.0f, 1e-4f);
}

}  // namespace
