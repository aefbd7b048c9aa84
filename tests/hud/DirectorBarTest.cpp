// The replay director strip: the gauge, the fades at the recording's ends, the camera
// line by camera, and a drawn frame with a replay source.
#include <gtest/gtest.h>

#include <string>

#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_DirectorBar.h"
#include "hud/hud_Fader.h"
#include "render/device/Renderer.h"
#include "tests/hud/HudTestMachine.h"

// The gauge scales position over length to a width of 102: 500 of 1000 gives 51, and an empty
// recording gives 0.
TEST(DirectorBar, GaugeAndFadesByTheRecordingsLength) {
  EXPECT_EQ(hud_DirectorBar::GaugeWidth(0, 1000), 0);
  EXPECT_EQ(hud_DirectorBar::GaugeWidth(500, 1000), 51);
  EXPECT_EQ(hud_DirectorBar::GaugeWidth(1000, 1000), 102);
  EXPECT_EQ(hud_DirectorBar::GaugeWidth(0, 0), 0) << "nothing recorded";
  struct Case {
    int position, players, request;
  };
  // The edges the cases pin: one player gets request 1 up to position 1 and request 2 from 975,
  // which is 25 frames before the end. Two players get 1 up to position 3 and 2 from 950, which is
  // 50 before the end. Positions in between get 0.
  for (const Case& c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{2, 1, 0}, Case{974, 1, 0}, Case{975, 1, 2},
                        Case{3, 2, 1}, Case{4, 2, 0}, Case{949, 2, 0}, Case{950, 2, 2}}) {
    EXPECT_EQ(hud_DirectorBar::FadeRequest(c.position, 1000, c.players), c.request)
        << c.position << " with " << c.players << " players";
  }
}

TEST(DirectorBar, TheCameraLineNamesWhatTheCameraShows) {
  // A known camera name maps to a text id, while an unknown one keeps its own name with valueId
  // −1.
  hud_DirectorBar::CameraLine line = hud_DirectorBar::CameraLineFor("vantra_director");
  EXPECT_TRUE(line.drawn);
  EXPECT_EQ(line.valueId, 914);
  line = hud_DirectorBar::CameraLineFor("railcam");
  EXPECT_TRUE(line.drawn);
  EXPECT_EQ(line.valueId, -1);
  EXPECT_STREQ(line.name, "railcam");
  EXPECT_FALSE(hud_DirectorBar::CameraLineFor("Dialog").drawn) << "a menu is up";
  EXPECT_TRUE(hud_DirectorBar::CameraLineFor("player").player);
  EXPECT_FALSE(hud_DirectorBar::CameraLineFor("Player").player) << "the player camera's name is exact";
}

namespace {

// A fixed replay source: one local player, a recording 1000 frames long, and a position and fader
// that the test sets.
struct FakeReplay : hud_ReplaySource {
  int Requester() const override { return 0; }
  int LocalPlayers() const override { return 1; }
  hud_Fader* Fader() const override { return fader; }
  void Progress(int* p, int* t) const override {
    *p = position;
    *t = 1000;
  }
  int ViewModeTextId() const override { return 62; }
  const char* FollowedDriver() const override { return "D. RIVER"; }
  hud_Fader* fader = nullptr;
  int position = 0;
};

}  // namespace

TEST(DirectorBar, AReplayModeStripFadesThePictureAtTheEnds) {
  RunHudMachine([] {
    hud_Fader fader;
    // Starting from alpha 0, the targets that Draw sets show which fade was requested.
    fader.m_Alpha = 0.0f;
    FakeReplay replay;
    replay.fader = &fader;
    replay.position = 980;
    hud_DirectorBar::SetSource(&replay);
    // Mode 3 carries the director strip; mode 0, set at the end, carries none.
    hud_DisplayMode::Get()->SetMode(3);
    hud_DirectorBar* bar = hud_DisplayMode::Get()->DirectorStrip();
    ASSERT_NE(bar, nullptr);
    Renderer::Get()->BeginScene();
    bar->Draw();
    Renderer::Get()->EndScene();
    // 980 × 102 / 1000 = 99.96, taken down to 99.
    EXPECT_EQ(bar->Gauge(), 99);
    EXPECT_EQ(fader.m_Target, 1.0f) << "975 frames on, it fades out";
    replay.position = 1;
    Renderer::Get()->BeginScene();
    bar->Draw();
    Renderer::Get()->EndScene();
    EXPECT_EQ(fader.m_Target, 0.0f);
    hud_DisplayMode::Get()->SetMode(0);
    EXPECT_EQ(hud_DisplayMode::Get()->DirectorStrip(), nullptr);
    // Clearing the source leaves no pointer to this test's local replay once the lambda returns.
    hud_DirectorBar::SetSource(nullptr);
  });
}
