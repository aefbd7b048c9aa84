#include "world/sky/sky_Clouds.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/world/WorldTestMachine.h"
#include "world/sky/sky_Dome.h"
#include "world/weather/wx_Random.h"

namespace {

TEST(CloudFade, OneImageFadesInThenTheOtherOutIn1531Ticks) {
  RunWorldMachine([] {
    sky_Dome* dome = sky_Dome::Get();
    dome->StartCloudFade();
    int ticks = 0;
    while (!dome->IsCloudFadeDone() && ticks < 5000) {
      dome->StepCloudFade();
      ++ticks;
      if (ticks == 766) {
        EXPECT_EQ(dome->GetFadeIn(), 255);
        EXPECT_EQ(dome->GetFadeOut(), 255);
      }
    }
    EXPECT_EQ(ticks, 1531);
    EXPECT_EQ(dome->GetFadeOut(), 0);
  });
}

TEST(Clouds, APaletteClearsUpToHAndDarkensWithRain) {
  RunWorldMachine([] {
    sky_Clouds* clouds = sky_Clouds::Get();
    struct Case {
      float rainLevel;
      int clear, top;
      float darkness;
    } cases[] = {{0.0f, 16, 255, 0.0f}, {1.0f, 4, 204, 0.857143f}, {0.6f, 10, 231, 0.4f}};
    for (const Case& c : cases) {
      clouds->SetCover(0.9f, 1.0f - c.rainLevel);
      clouds->Update(1, 1);
      EXPECT_NEAR(clouds->GetDarkness(), c.darkness, 1e-4f) << "level " << c.rainLevel;
      EXPECT_EQ(clouds->GetClearEntries(), c.clear) << "level " << c.rainLevel;
      const u8* p = clouds->GetPalette();
      EXPECT_EQ(p[0], c.top);
      for (int i = 0; i < 256; ++i) {
        // The alpha grows after the entry past H is written: entries 0 to H + 1 are clear.
        if (i <= c.clear + 1) {
          EXPECT_EQ(p[4 * i + 3], 0) << "entry " << i;
        }
        EXPECT_GE(p[4 * i], 97);
        EXPECT_LE(p[4 * i + 3], 127);
      }
      EXPECT_GT(p[4 * (c.clear + 2) + 3], 0);
      EXPECT_EQ(p[4 * 255 + 3], 127);
    }
    // Within every block of 32 the texture's palette takes entries 8-15 and 16-23 the
    // other way round.
    const int slots[][2] = {{0, 0}, {7, 7}, {8, 16}, {15, 23}, {16, 8}, {24, 24}, {40, 48}, {255, 255}};
    for (const auto& s : slots) EXPECT_EQ(sky_Clouds::PaletteSlot(s[0]), s[1]) << s[0];
  });
}

TEST(Clouds, AForcedImageFillsBothAndRowsWaitForTheFade) {
  RunWorldMachine([] {
    wx_RandomRestore(4242, 0);
    sky_Clouds* clouds = sky_Clouds::Get();
    clouds->SetCover(0.9f, 0.5f);
    clouds->Update(1, 1);
    EXPECT_EQ(std::memcmp(clouds->GetImage(0), clouds->GetImage(1), sky_Clouds::kBytes), 0);
    // The forced image's fade is not pending: a row a frame, an image in 256 frames.
    const int before = clouds->GetCurrentIndex();
    for (int frame = 0; frame < 255; ++frame) EXPECT_TRUE(clouds->Update(1, 0));
    EXPECT_EQ(clouds->GetCurrentIndex(), before);
    EXPECT_TRUE(clouds->Update(1, 0));
    EXPECT_EQ(clouds->GetCurrentIndex(), before ^ 1);
    EXPECT_EQ(clouds->IsFadePending(), 1);
    EXPECT_FLOAT_EQ(clouds->GetBlend(), 0.9f);
    // While the new image fades, no row is made: 1,531 frames, then the next image.
    int waited = 0;
    while (!clouds->Update(1, 0) && waited < 5000) ++waited;
    EXPECT_EQ(waited, 1531);
  });
}

}  // namespace
