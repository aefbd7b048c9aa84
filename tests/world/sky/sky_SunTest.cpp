/*
 * Checks the sun's glow against the camera's heading: each table case sets the sun towards +z at
 * some height, turns the heading into a forward vector and compares GlowFixed's result, then
 * GlowAngle is checked straight ahead, straight behind and just past unit length.
 */
#include "world/sky/sky_Sun.h"

#include <gtest/gtest.h>

#include "core/maths/math_Float.h"
#include "tests/world/WorldTestMachine.h"

namespace {

TEST(Sun, TheGlowBrightensWithin45DegreesOfTheSunWhateverItsHeight) {
  RunWorldMachine([] {
    sky_Sun* sun = sky_Sun::Get();
    struct Case {
      float sunY;     // the sun's height does not count
      float degrees;  // the camera's heading away from the sun
      int fixed;
    } cases[] = {{0.2f, 0.0f, 41}, {0.9f, 0.0f, 41}, {0.2f, 30.0f, 22}, {0.2f, 44.0f, 1},
                 {0.2f, 46.0f, 0}, {0.2f, 60.0f, 0}, {0.2f, 180.0f, 0}};
    for (const Case& c : cases) {
      const float d[4] = {0.0f, c.sunY, 1.0f, 1.0f};  // the sun towards +z
      sun->Setup(d);
      const float a = c.degrees * 3.14159265f / 180.0f;
      // The heading turns the view about the vertical from +z, with the same upward tilt in every
      // case, so only the angle changes between cases.
      const float forward[4] = {Float_Sin(a), 0.3f, Float_Cos(a), 1.0f};
      EXPECT_EQ(sun->GlowFixed(forward), c.fixed) << c.degrees << " degrees, sun y " << c.sunY;
    }
    const float ahead[4] = {0.0f, 0.0f, 1.0f, 1.0f}, behind[4] = {0.0f, 0.0f, -1.0f, 1.0f};
    EXPECT_FLOAT_EQ(sky_Sun::GlowAngle(ahead), 0.0f);
    EXPECT_NEAR(sky_Sun::GlowAngle(behind), 3.14159265f, 1e-5f);
    const float past[4] = {0.0f, 0.0f, 1.0000001f, 1.0f};
    // A component just over 1 must still give an angle of 0.
    EXPECT_FLOAT_EQ(sky_Sun::GlowAngle(past), 0.0f);
  });
}

}  // namespace
