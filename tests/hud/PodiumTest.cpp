// The podium: the ceremony's steps, fade level and finish, the screen's flags, veil and
// Show, and the trackside manager's tear-down of both.
#include <gtest/gtest.h>

#include <cstring>

#include "hud/display/hud_DisplayMode.h"
#include "hud/screens/scr_Podium.h"
#include "render/device/Renderer.h"
#include "tests/hud/HudTestMachine.h"
#include "world/skinned/sko_Manager.h"
#include "world/skinned/sko_Podium.h"
#include "world/skinned/sko_Timer.h"

namespace {

// Builds a podium record whose three places carry fixed driver names, the team "TEAM" and the
// given country in each; strcpy relies on country fitting the country field.
scr_PodiumRecord Record(const char* country) {
  scr_PodiumRecord r{};
  const char* names[3] = {"D. FIRST", "D. SECOND", "D. THIRD"};
  for (int i = 0; i < 3; ++i) {
    std::strcpy(r.places[i].driver, names[i]);
    std::strcpy(r.places[i].team, "TEAM");
    std::strcpy(r.places[i].country, country);
  }
  return r;
}

// Each frame wraps Draw in its own BeginScene and EndScene pair, so counts of drawn frames in the
// tests are counts of scenes.
void DrawFrames(scn_Renderable& r, int frames) {
  for (int i = 0; i < frames; ++i) {
    Renderer::Get()->BeginScene();
    r.Draw();
    Renderer::Get()->EndScene();
  }
}

}  // namespace

// The ceremony's frame starts at 0 with fade 628 and, per the cases, fade reaches 0 half a frame
// before the ceremony finishes at frame 79.
TEST(PodiumCeremony, StepsAnEighthADrawnFrameAndFadesOutAtItsEnd) {
  RunHudMachine([] {
    int paused = 0;
    sko_Podium podium(&paused);
    EXPECT_EQ(podium.GetFade(), 628);
    struct Case {
      float frame;
      int fade, finished;
    };
    // SetFrame jumps straight to a frame, so each case checks fade and finish without drawing: 4
    // at 78, 0 from 78.5, and finished only at 79.
    for (const Case& c : {Case{78.0f, 4, 0}, Case{78.5f, 0, 0}, Case{78.875f, 0, 0}, Case{79.0f, 0, 1}}) {
      podium.SetFrame(c.frame);
      EXPECT_EQ(podium.GetFade(), c.fade) << c.frame;
      EXPECT_EQ(podium.IsFinished(), c.finished) << c.frame;
    }
    podium.SetFrame(0.0f);
    // At an eighth of a frame per draw, 631 draws from 0 reach 78.875, still one step short of 79;
    // the 632nd draw reaches 79.0 and sets finished.
    for (int i = 0; i < 631; ++i) podium.Draw();
    EXPECT_EQ(podium.IsFinished(), 0);
    podium.Draw();
    EXPECT_EQ(podium.IsFinished(), 1) << "finished after 632 drawn frames";
    // Drawing past the end does not move the frame beyond kLastFrame.
    for (int i = 0; i < 20; ++i) podium.Draw();
    EXPECT_FLOAT_EQ(podium.Frame(), sko_Podium::kLastFrame);
    podium.SetFrame(10.0f);
    // The ceremony holds the address of paused from its constructor, so setting the local
    // afterwards stops the next Draw from stepping.
    paused = 1;
    podium.Draw();
    EXPECT_EQ(podium.Frame(), 10.0f) << "the client's pause stops it";
    // Placed along its path: heading atan2(-dx, dz) + pi, the camera a metre above.
    const float p0[3] = {10.0f, 2.0f, 5.0f}, p1[3] = {10.0f, 2.0f, 15.0f};
    podium.Place(p0, p1);
    // With dx = 0 and dz = 10, atan2(0, 10) is 0, so the heading is pi; the camera target's y is 2
    // plus 1 = 3.
    EXPECT_NEAR(podium.Heading(), 3.14159265f, 1e-5f);
    EXPECT_EQ(podium.CameraTarget()[1], 3.0f);
  });
}

// FlagName builds the flag's texture path from the country code; the ceremony's fade is fed
// through a hook so the veil can be driven without a ceremony.
TEST(PodiumScreen, FlagsByCountryAVeilThatFollowsTheCeremonyAndOneShow) {
  char name[128];
  scr_Podium::FlagName(name, sizeof name, "XYZ");
  EXPECT_STREQ(name, "skins\\textures\\podium\\flags\\XYZ.tga");
  RunHudMachine([] {
    scr_PodiumRecord record = Record("XYZ");
    // Fills the second driver's whole name field with 'A'; the screen's copy is expected to come
    // back terminated at 49 characters.
    std::memset(record.places[1].driver, 'A', sizeof record.places[1].driver);  // no terminator
    hud_DisplayMode::Get()->SetMode(2);
    scr_Podium screen(record);
    // Building the screen switches the HUD display mode from 2 to 0.
    EXPECT_EQ(hud_DisplayMode::Get()->Mode(), 0) << "the HUD goes";
    EXPECT_EQ(screen.Flag(0), nullptr) << "no flag bitmap XYZ: the place has none";
    EXPECT_EQ(std::strlen(screen.Record().places[1].driver), 49u);
    EXPECT_EQ(screen.Veil(), 1.0f) << "black at first";
    int fade = 628;
    // The hook is a lambda without captures, so it reaches the local fade through this static
    // pointer.
    static int* s_Fade;
    s_Fade = &fade;
    scr_Podium::SetFadeHook([] { return *s_Fade; });
    // After 29 frames some veil remains; the 30th frame clears it.
    DrawFrames(screen, 29);
    EXPECT_GT(screen.Veil(), 0.0f);
    DrawFrames(screen, 1);
    EXPECT_EQ(screen.Veil(), 0.0f) << "gone after 30 frames";
    // A low ceremony fade (29) brings the veil back, above 0.09 within three frames.
    fade = 29;
    DrawFrames(screen, 3);
    EXPECT_GT(screen.Veil(), 0.09f) << "falls again at the ceremony's end";
    const float veil = screen.Veil();
    screen.Show();
    EXPECT_EQ(screen.Veil(), veil) << "a second Show does not reset the veil";
    // Clears the hook so later screens do not read the dead local.
    scr_Podium::SetFadeHook(nullptr);
  });
}

// CreatePodium also brings up the timer; DestroyAll must clear the current screen, the manager's
// podium and the timer together.
TEST(PodiumScreen, TheTracksideTearDownDeletesItAndTheCeremony) {
  RunHudMachine([] {
    sko_Podium* podium = sko_Manager::CreatePodium();
    ASSERT_NE(podium, nullptr);
    EXPECT_EQ(podium->Finishers()[2], 6);
    EXPECT_NE(sko_Timer::Get(), nullptr);
    scr_Podium::SetCurrent(new scr_Podium(Record("GBR")));
    sko_Manager::DestroyAll();
    EXPECT_EQ(scr_Podium::Current(), nullptr);
    EXPECT_EQ(sko_Manager::Get()->podium, nullptr);
    EXPECT_EQ(sko_Timer::Get(), nullptr);
    // The second DestroyAll runs with nothing left to delete.
    sko_Manager::DestroyAll();  // harmless twice
  });
}
