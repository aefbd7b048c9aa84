// The rain overlay: nothing drawn when new, the interference dying away a band per tenth
// of a second, the veil's bounds and the streak bands' spacing.
#include <gtest/gtest.h>

#include "core/maths/crt_Random.h"
#include "hud/hud_Rain.h"
#include "render/device/Renderer.h"
#include "tests/hud/HudTestMachine.h"

namespace {

struct Clock : hud_RainOwner {
  float RaceTime() const override { return time; }
  float time = 10.0f;
};

int Frame(hud_Rain& rain) {
  Renderer::Get()->BeginScene();
  rain.Draw();
  Renderer::Get()->EndScene();
  return rain.LastBands();
}

}  // namespace

TEST(Rain, InterferenceDiesAwayABandATenthOfASecond) {
  RunHudMachine([] {
    Clock clock;
    hud_Rain rain(&clock);
    EXPECT_EQ(Frame(rain), 0) << "a new overlay draws nothing";
    EXPECT_EQ(rain.InterferenceCount(), -1);

    rain.SetInterference(1, 2.0f);  // on, without bands
    clock.time = 12.0f;
    EXPECT_EQ(Frame(rain), 0);
    EXPECT_EQ(rain.InterferenceCount(), 0);
    clock.time = 12.01f;
    EXPECT_EQ(Frame(rain), 0);
    EXPECT_EQ(rain.InterferenceCount(), -1) << "off at the first frame past its time";

    rain.SetInterference(3, 0.0f);
    std::vector<int> bands;
    for (int i = 0; i < 6; ++i) {
      bands.push_back(Frame(rain));
      clock.time += 0.15f;
    }
    // Four on the first frame; each frame past the end drops one and moves the end on.
    EXPECT_EQ(bands, (std::vector<int>{4, 4, 3, 2, 1, 0}));
    EXPECT_EQ(rain.InterferenceCount(), -1);

    rain.SetFade(1.5f);
    EXPECT_EQ(rain.Fade(), 1.0f);
    rain.SetFade(-1.0f);
    EXPECT_EQ(rain.Fade(), 0.0f);
    rain.SetZoom(1.0f);
    EXPECT_EQ(rain.Zoom(), hud_Rain::kMaxZoom);
  });
}

TEST(Rain, BandsFromThePrivateSequence) {
  crt::srand(99);
  hud_Rain::Band bands[10];
  const int n = hud_Rain::StreakBands(1.75f, bands);  // step 0: spaced by the random part
  ASSERT_GT(n, 0);
  int previous = -7;
  for (int i = 0; i < n; ++i) {
    EXPECT_GE(bands[i].y0 - previous, 0);
    EXPECT_LE(bands[i].y0 - previous, 63);
    EXPECT_EQ(bands[i].y1 - bands[i].y0, 14);
    EXPECT_EQ(bands[i].v0, 113);
    previous = bands[i].y0;
  }
  hud_Rain::Band lines[4];
  hud_Rain::InterferenceBands(4, 63, lines);
  for (const hud_Rain::Band& b : lines) {
    EXPECT_GE(b.y1 - b.y0, 2);
    EXPECT_LE(b.v1 - b.v0, 63);
    EXPECT_LE(b.v1, 63) << "the texels stay inside the noise's 64 rows";
    EXPECT_EQ(b.u1, 128);
  }
}
