// The rev counter's bars and file, the speed read-out, the gear and fuel gauge, the
// fader and the HUD's resources.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/system/Region.h"
#include "hud/gui/gui_Layer.h"
#include "hud/gui/hud_InputSink.h"
#include "hud/hud_Fader.h"
#include "hud/hud_GearFuelGauge.h"
#include "hud/hud_Resources.h"
#include "hud/hud_RevCounter.h"
#include "render/text/FontCache.h"
#include "render/texture/gfx_TextureCache.h"
#include "soundclient/snd_Interface.h"
#include "tests/support/SoundRecords.h"
#include "tests/hud/HudTestMachine.h"
#include "tools/hud/RpmBarsWriter.h"

TEST(RevCounter, BarsLitByEngineSpeedKeepTheirScaleInRange) {
  // Each case is a bar count n, an engine speed, the scale's maximum and the bars expected lit;
  // the rows probe the 10 rpm and 8000 rpm thresholds, a maximum at or below 8000, a speed near
  // the float limit and a bar count of zero.
  struct Case {
    int n;
    float rpm, maximum;
    int lit;
  };
  const Case cases[] = {
      {10, 10500.0f, 18000.0f, 6},  // k = (int)(50 x 10 / 100) = 5: bars 0-5
      {10, 8000.0f, 18000.0f, 1},   // at 8000 or below only the green bar
      {10, 11.0f, 18000.0f, 1},     {10, 10.0f, 18000.0f, 0},  // 10 rpm or less: none
      {10, 18000.0f, 18000.0f, 10}, {10, 25000.0f, 18000.0f, 10},
      {10, 3.0e38f, 18000.0f, 10},  // far beyond the scale: the last bar, no overflow
      {10, 9000.0f, 8000.0f, 10},   // a maximum of 8000 or less: no root of a negative
      {10, 7000.0f, 8000.0f, 1},    {10, 9000.0f, 7000.0f, 10}, {10, 9000.0f, 8000.5f, 10},
      {0, 12000.0f, 18000.0f, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hud_RevCounter::LitBars(c.n, c.rpm, c.maximum), c.lit) << c.rpm << " of " << c.maximum;
  }
  // Bars 1 to 9 of ten fall from green through yellow to red.
  const int greens[10] = {255, 228, 203, 177, 152, 126, 101, 75, 50, 24};
  // Bits 8 to 15 fall from 255 on bar 0 to 24 on bar 9, about 25 per bar, while the top byte stays
  // 0xFF on every bar.
  for (int i = 0; i < 10; ++i) {
    const u32 colour = hud_RevCounter::SegmentColour(i, 10);
    EXPECT_EQ(static_cast<int>((colour >> 8) & 0xFF), greens[i]) << i;
    EXPECT_EQ(colour >> 24, 0xFFu);
  }
  // The lowest byte is 0 on bar 0 only and 0xFF from bar 1 on.
  EXPECT_EQ(hud_RevCounter::SegmentColour(0, 10) & 0xFF, 0u);
  EXPECT_EQ(hud_RevCounter::SegmentColour(1, 10) & 0xFF, 0xFFu);
  // 27.8 reads 100 with the flag at 1 and 61 with it at 0; a huge speed is held at 999, three
  // digits, rather than overflowing.
  EXPECT_EQ(hud_RevCounter::SpeedShown(27.8f, 1), 100);
  EXPECT_EQ(hud_RevCounter::SpeedShown(27.8f, 0), 61);
  EXPECT_EQ(hud_RevCounter::SpeedShown(1.0e30f, 1), 999);
}

TEST(RevCounter, TheBarFileIsTakenWholeOrRefused) {
  const std::string good = hudfiles::RpmBarsText(hudfiles::DemoRpmBars());
  hud_RevCounter::Bars bars;
  // ParseRpmBars writes its reason for a refusal here, within the given size; the refused cases
  // compare it word for word.
  char why[128] = {};
  // Text from the demo writer parses, returning 1, into ten bars whose last has four points, with
  // an X offset of 8.
  ASSERT_EQ(hud_RevCounter::ParseRpmBars(good.data(), static_cast<int>(good.size()), &bars, why, sizeof why), 1);
  EXPECT_EQ(bars.count, 10);
  EXPECT_EQ(bars.segments[9].count, 4);
  EXPECT_FLOAT_EQ(bars.offsetX, 8.0f);
  struct Case {
    std::string text;
    const char* why;
  };
  // Dropping the last four characters leaves bar 9 short of its points, and the whole file is
  // refused rather than kept up to bar 8.
  std::string cut = good.substr(0, good.size() - 4);
  // Each text must return 0 and set this exact reason: the count must be 0 to 30, four offsets and
  // scales must follow it, each bar's point count must be 0 to 64, and a non-number where a point
  // is due counts as the bar ending early.
  const Case refused[] = {
      {"31\n0\n0\n1\n1\n", "bar count 31 outside 0-30"},
      {"-1\n0\n0\n1\n1\n", "bar count -1 outside 0-30"},
      {"2\n0\n0\n1\n", "the offsets and scales are not all there"},
      {cut, "bar 9 ends before its 4 points"},
      {"1\n0\n0\n1\n1\n65\n", "bar 0 has no point count of 0-64"},
      {"1\n0\n0\n1\n1\n1\nx\n2\n", "bar 0 ends before its 1 points"},
      {"", "no bar count"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(hud_RevCounter::ParseRpmBars(c.text.data(), static_cast<int>(c.text.size()), &bars, why, sizeof why), 0)
        << c.text;
    EXPECT_STREQ(why, c.why);
  }
}

TEST(RevCounter, LoadsTheDiscsBarsOrNoneFromADamagedFile) {
  RunHudMachine([] {
    hud_RevCounter counter;
    // With the demo bars on the disc the counter takes all ten and the origin passed in.
    counter.LoadRpmBars(359, 354);
    EXPECT_EQ(counter.SegmentCount(), 10);
    EXPECT_NE(counter.BackdropList(), nullptr);
    EXPECT_EQ(counter.OriginX(), 359);
  });
  // A disc like the usual one, but whose rpmBars.txt declares 40 bars, past the 30 allowed.
  iso::Tree damaged;
  AddHudDisc(damaged, false);
  damaged.AddFile("rpmBars.txt", std::string("40\n0\n0\n1\n1\n"));
  RunHudMachine(
      [] {
        hud_RevCounter counter;
        // The refused file leaves no bars and the origin at 0, not the -1 passed in.
        counter.LoadRpmBars(-1, 0);
        EXPECT_EQ(counter.SegmentCount(), 0) << "refused: no bars";
        EXPECT_EQ(counter.OriginX(), 0);
      },
      &damaged);
}

TEST(GearFuelGauge, GearNeedleAndWarningLight) {
  char text[8];
  // Gear -1 reads R, 0 reads N, and a forward gear its digit.
  hud_GearFuelGauge::GearText(text, sizeof text, -1);
  EXPECT_STREQ(text, "R");
  hud_GearFuelGauge::GearText(text, sizeof text, 0);
  EXPECT_STREQ(text, "N");
  hud_GearFuelGauge::GearText(text, sizeof text, 3);
  EXPECT_STREQ(text, "3");
  // The needle follows laps of fuel, fuel over use per lap: 20 laps gives 27, 40 laps the full 54,
  // more stays at 54, and negative fuel gives 0.
  EXPECT_EQ(hud_GearFuelGauge::NeedleOffset(40.0f, 1.0f), 54);
  EXPECT_EQ(hud_GearFuelGauge::NeedleOffset(100.0f, 2.0f), 54);
  EXPECT_EQ(hud_GearFuelGauge::NeedleOffset(20.0f, 1.0f), 27);
  EXPECT_EQ(hud_GearFuelGauge::NeedleOffset(5.0f, 0.0f), 54) << "no fuel use per lap: no division by zero";
  EXPECT_EQ(hud_GearFuelGauge::NeedleOffset(-5.0f, 1.0f), 0);
  // Zero use per lap still yields a finite laps count, above 2.
  EXPECT_GT(hud_GearFuelGauge::LapsOfFuel(5.0f, 0.0f), 2.0f);
  RunHudMachine([] {
    hud_GearFuelGauge gauge;
    gauge.Build(25, 370);
    // 1.5 laps left: plain for 333 ms, red for the next 333, over again.
    Renderer::Get()->BeginScene();
    // With 3.0 of fuel at 2.0 per lap, 200 ms lies in the plain third of the 666 ms cycle and 400
    // ms in the red one.
    gauge.Draw(7, 0, 2.0f, 200, 3, 3.0f);
    EXPECT_EQ(gauge.WarningColour(), 0x7F7F7F7Fu);
    gauge.Draw(7, 0, 2.0f, 400, 3, 3.0f);
    EXPECT_EQ(gauge.WarningColour(), 0x7F00007Fu);
    gauge.Draw(7, 0, 2.0f, 700, 3, 3.0f);
    // The blink clock follows the time passed to Draw.
    EXPECT_EQ(gauge.BlinkTime(), 700.0f);
    // 800 ms is 134 ms into the second cycle, so the light is plain again.
    gauge.Draw(7, 0, 2.0f, 800, 3, 3.0f);
    EXPECT_EQ(gauge.WarningColour(), 0x7F7F7F7Fu);
    Renderer::Get()->EndScene();
    // 1.5 laps is between 0.01 and 1.9: the sound module is not told.
    for (const testsupport::SoundRecord& r : testsupport::SoundQueue()) EXPECT_NE(r.command, snd::kReportHudEvent);
  });
}

TEST(Fader, StepsPerDrawnFrameAndHoldsAnInputSinkWhileDark) {
  RunHudMachine([] {
    snd_Interface* sound = snd_Interface::Get();
    hud_Fader fader;
    std::vector<int> levels;
    auto frame = [&] {
      // The queues are emptied first so that only this frame's fade-level commands are gathered.
      sound->ResetQueues();
      Renderer::Get()->BeginScene();
      fader.Update();
      Renderer::Get()->EndScene();
      for (const testsupport::SoundRecord& r : testsupport::SoundQueue()) {
        if (r.command == snd::kSetFadeLevel) levels.push_back(r.payload[0]);
      }
    };
    for (int i = 0; i < 20; ++i) frame();  // a new fader clears itself
    EXPECT_EQ(fader.m_Alpha, 0.0f);
    EXPECT_EQ(fader.m_pInputSink, nullptr) << "gone on the frame the picture is clear";
    std::vector<int> clearing;
    // Clearing sends one level per frame, rising by 5 from 5 to 100 while alpha falls by 0.05 a
    // frame.
    for (int i = 1; i <= 20; ++i) clearing.push_back(5 * i);
    EXPECT_EQ(levels, clearing);
    levels.clear();
    fader.FadeOut();
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(fader.m_Alpha, 1.0f);
    // Fading out sends 95 down to 0; from the seventh frame each level sits one below a multiple
    // of five.
    EXPECT_EQ(levels, (std::vector<int>{95, 90, 85, 80, 75, 70, 65, 59, 54, 49, 44, 39, 34, 29, 24, 19, 14, 9, 4, 0}));
    // At full dark the fader still holds its input sink.
    EXPECT_NE(fader.m_pInputSink, nullptr);
    levels.clear();
    frame();
    EXPECT_TRUE(levels.empty()) << "at the target nothing is sent";
    // The fader is set back to clear by hand and its sink deleted, so FadeIn starts from a clear
    // picture with no sink.
    fader.m_Alpha = 0.0f;
    fader.m_Target = 0.0f;
    delete fader.m_pInputSink;
    fader.m_pInputSink = nullptr;
    fader.FadeIn();  // while clear: a sink that the next frame deletes, no level
    EXPECT_NE(fader.m_pInputSink, nullptr);
    // With alpha already at the target this frame sends no level, yet it deletes the sink FadeIn
    // made.
    frame();
    EXPECT_EQ(fader.m_pInputSink, nullptr);
    EXPECT_TRUE(levels.empty());
    // The fader's frames leave no layer on the GUI's dialog stack.
    EXPECT_EQ(gui_DialogStack::Depth(), 0);
  });
}

TEST(HudResources, ReleaseAllKeepsWhatOthersHoldAndLeavesNothingBehind) {
  RunHudMachine([] {
    hud_Resources* r = hud_Resources::Get();
    Font* microbus = r->MicrobusFont();
    ASSERT_NE(microbus, nullptr);
    // The microbus font carries a y offset of -3, and asking again returns the same font.
    EXPECT_EQ(microbus->GetYOffset(), -3.0f);
    EXPECT_EQ(r->MicrobusFont(), microbus);
    // Telemetry and garage text share the gauge font, and the leaderboard strip is the same bitmap
    // as the menu strip.
    EXPECT_EQ(r->TelemetryFont(), r->GaugeFont());
    EXPECT_EQ(r->GarageFont(), r->GaugeFont());
    EXPECT_EQ(r->LeaderboardStrip(), r->MenuStrip());
    // Another user of the microbus font and of the strip bitmap.
    Font* held = FontCache::Get()->Acquire("fonts\\microbus");
    gfx_Texture* strip = gfx_TextureCache::Get()->Load("tracks\\textures\\lbstrip.tga", -1);
    ASSERT_NE(strip, nullptr);
    r->ReleaseAll();
    for (int i = 0; i < hud_Resources::kFontSlots; ++i) EXPECT_EQ(r->FontSlot(i), nullptr);
    EXPECT_EQ(FontCache::Get()->Acquire("fonts\\microbus"), held) << "the font held elsewhere survives";
    FontCache::Get()->Release(held);
    // The strip is still cached too; this test now holds two references to it, one per Load, hence
    // the two releases.
    EXPECT_EQ(gfx_TextureCache::Get()->Load("tracks\\textures\\lbstrip.tga", -1), strip);
    gfx_TextureCache::Get()->Release(strip);
    gfx_TextureCache::Get()->Release(strip);
    // Drops the reference taken before ReleaseAll.
    FontCache::Get()->Release(held);

    // Three races: preload, release; the caches hold no more after each than before.
    const int fonts = FontCache::Get()->Count();
    const int textures = gfx_TextureCache::Get()->Count();
    for (int race = 0; race < 3; ++race) {
      // The races run in regions 0, 2 and 0, since slot 13 is filled only in region 2.
      g_Region = race == 1 ? 2 : 0;
      r->Preload();
      EXPECT_EQ(r->FontSlot(13) != nullptr, race == 1) << "the jig font in region 2 only";
      EXPECT_EQ(r->MicrobusFont()->GetYOffset(), -3.0f);
      EXPECT_GT(gfx_TextureCache::Get()->Count(), textures);
      r->ReleaseAll();
      EXPECT_EQ(FontCache::Get()->Count(), fonts);
      EXPECT_EQ(gfx_TextureCache::Get()->Count(), textures);
    }
    // The region is global, so it is set back to 0 for later tests.
    g_Region = 0;
  });
}
