// The weekend introduction's timeline (phases, fades and gaps), its grid pages and the
// car the director camera follows, the grid signal by region, the title card by
// "introNo"; and the landscape texture view's pad handling.
#include <gtest/gtest.h>

#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/sys_FrameTimer.h"
#include "tests/hud/HudTestMachine.h"
#include "tests/tv/TvField.h"
#include "tv/debug/dbg_LandscapeTextures.h"
#include "tv/intro/tv_WeekendIntro.h"

using tvtest::Field;

// In region 0: the title card 0-8 s (fading out until 8.5 s), a gap until 8.75 s, the
// guide fading in until 9.25 s and up until 17.25 s, the grid fully up from 18.5 to
// 105.5 s, the closing pause from 106.75 to 109.75 s, done at 110.5 s.
TEST(TvIntro, TimelineOfTheSequence) {
  RunHudMachine([] {
    Field field(2);
    tv_WeekendIntro intro(&field);
    const struct {
      float t;
      int phase;
      float alpha;
    } moments[] = {{0.0f, 0, 1.0f},  {8.25f, 0, 0.5f},  {8.6f, -1, 0.0f},  {8.75f, 1, 0.0f},  {9.0f, 1, 0.5f},
                   {17.0f, 1, 1.0f}, {17.5f, 1, 0.5f},  {18.5f, 2, 1.0f},  {105.5f, 2, 1.0f}, {106.75f, 3, 1.0f},
                   {109.75f, 3, 1.0f}, {110.49f, -1, 0.0f}, {110.5f, 4, 0.0f}};
    for (const auto& m : moments) {
      const tv_WeekendIntro::Moment got = intro.At(m.t);
      EXPECT_EQ(got.phase, m.phase) << m.t;
      EXPECT_NEAR(got.alpha, m.alpha, 1e-3f) << m.t;
    }
  });
}

// Grid pages of four slots every 15 s from slot -2 (the start line); each new page slides
// in over 1.5 s of a 3 s change; while the phase fades out, the page from slot 22.
TEST(TvIntro, GridPages) {
  const struct {
    float p;
    int slot, next;
    float slide;
  } pages[] = {{-0.2f, -2, -100, 0.0f}, {0.0f, -2, -100, 0.0f},  {14.9f, -2, -100, 0.0f}, {15.0f, -2, 2, 1.0f},
               {15.75f, -2, 2, 0.5f},   {17.0f, -2, 2, 0.0f},    {18.0f, 2, -100, 0.0f},  {30.0f, 2, 6, 1.0f},
               {75.0f, 14, 18, 1.0f},   {86.9f, 18, -100, 0.0f}, {87.1f, 22, -100, 0.0f}};
  for (const auto& g : pages) {
    const tv_WeekendIntro::GridPage got = tv_WeekendIntro::PageAt(g.p, 87.0f);
    EXPECT_EQ(got.slot, g.slot) << g.p;
    EXPECT_EQ(got.nextSlot, g.next) << g.p;
    EXPECT_NEAR(got.slide, g.slide, 1e-3f) << g.p;
  }
}

// The opening animation (missing here, so over at once) hands over to the sequence; the
// grid signal comes as the grid phase starts (360 frames later in region 2), and the
// director camera is pointed at the first car of each page shown on its own.
TEST(TvIntro, GridSignalAndFollowedCar) {
  for (int region : {0, 2}) {
    RunHudMachine([region] {
      g_Region = region;
      Field field(22);
      tvtest::SceneCamera scene;
      cam_Manager::Get()->Add(&scene);
      cam_Manager::Get()->Select(&scene);
      sys_FrameTimer::SetTime(100.0f);
      tv_WeekendIntro intro(&field);
      intro.SetAnimating(1);
      EXPECT_EQ(field.raceReady, 0);
      tvtest::FrameAt(100.0f);  // the animation is over: the sequence starts
      EXPECT_EQ(intro.Overlay(), nullptr);
      EXPECT_EQ(field.raceReady, 1);
      tvtest::FrameAt(100.0f);
      int frames = 0;
      for (; frames < 400 && !intro.GridStarted(); ++frames)
        tvtest::FrameAt(100.0f + 18.5f + static_cast<float>(frames) / 60.0f);
      EXPECT_EQ(frames, region == 2 ? 360 : 1);
      tvtest::FrameAt(100.0f + 18.5f + 20.0f);
      cam_Manager::Get()->Remove(&scene);
      EXPECT_EQ(intro.FollowedCar(), field.cars[2]);
      EXPECT_EQ(field.director.target, field.cars[2]);
      g_Region = 1;
    });
  }
}

// The title card by introNo: the table in region 1, 13 s for track 0 in region 2 with
// language 0, 8 s elsewhere and for a number outside the table.
TEST(TvIntro, TitleCardTime) {
  RunHudMachine([] {
    const struct {
      int region, language, introNo;
      float seconds;
    } cards[] = {{1, 0, 0, 12.0f}, {1, 0, 13, 11.0f}, {2, 1, 0, 12.0f}, {2, 0, 0, 13.0f},
                 {2, 0, 2, 11.0f}, {0, 0, 0, 8.0f},   {1, 0, 17, 8.0f}, {1, 0, -1, 8.0f}};
    for (const auto& c : cards) {
      g_Region = c.region;
      g_Options.language = c.language;
      EXPECT_FLOAT_EQ(tv_WeekendIntro::TitleCardTime(c.introNo), c.seconds) << c.region << " " << c.introNo;
    }
    g_Region = 1;
  });
}

// Without a landscape the view lists nothing and the arrows do nothing; the left stick
// moves the grid by an eighth of its excursion beyond 32; Start ends the loop.
TEST(DebugViews, LandscapeTexturesPad) {
  RunHudMachine([] {
    dbg_LandscapeTextures::SetGrid(0, 0);
    dbg_LandscapeTextures view("tracks\\");
    EXPECT_EQ(view.Count(), 0);
    auto pad = [](u16 held, u8 x, u8 y) {
      evt_PadEvent event(0);
      const u16 word = static_cast<u16>(~held);
      event.m_Data[2] = static_cast<u8>(word & 0xFF);
      event.m_Data[3] = static_cast<u8>(word >> 8);
      event.m_Data[6] = x;
      event.m_Data[7] = y;
      dbg_LandscapeTextures::OnPad(&event);
    };
    pad(kRight, 128, 128);
    pad(0, 128, 128);
    pad(kUp, 128, 128);
    EXPECT_EQ(view.Selected(), 0);
    pad(0, 96, 160);
    EXPECT_EQ(dbg_LandscapeTextures::GridX(), 0);
    EXPECT_EQ(dbg_LandscapeTextures::GridY(), 0);
    pad(0, 161, 95);
    EXPECT_EQ(dbg_LandscapeTextures::GridX(), 4);
    EXPECT_EQ(dbg_LandscapeTextures::GridY(), -4);
    int x, y;
    view.ThumbnailAt(16, x, y);  // the 17th starts the second row
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 60);
    pad(kStart, 128, 128);
    EXPECT_EQ(view.Done(), 1);
    view.Run(5);  // done: one frame, then out
  });
}
