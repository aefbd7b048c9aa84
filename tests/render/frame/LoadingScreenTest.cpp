// The loading screen: its table, its strip driven by the bytes read, its frames on its
// own thread, the hand-back to the frame cycle, and its picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FrameTestMachine.h"
#include "core/files/cd_File.h"
#include "platform/display/Display.h"
#include "platform/image/Png.h"
#include "platform/machine/Machine.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/gfx_LoadingScreen.h"
#include "tools/loading/LoadingTableWriter.h"
#include "tests/support/GoldenImage.h"

namespace {

void ExpectGolden(const host::gs::Picture& picture, const std::string& name) {
  testsupport::ExpectGolden(picture, std::string(VANTRA_FRAME_GOLDEN_DIR) + "/" + name);
}

TEST(LoadingTable, SecondTableWinsAndUnknownPhasesGetTheDefault) {
  iso::Tree disc;
  disc.AddFile("resource\\loading.bin", loading::LoadingTableBytes({{"firstload", 111}}));
  disc.AddFile("resource\\loading2.bin", loading::LoadingTableBytes({{"firstload", 222}, {"reload", 333}}));
  const host::RunResult r = RunFrameMachine(
      [] {
        ASSERT_EQ(RenderDevice_Init(), 1);
        LoadingScreen_BeginPhase(100, 400, 300, 8, 0x80ffffff, "reload");
        EXPECT_EQ(LoadingScreen_Thread()->EndBytes() - LoadingScreen_Thread()->StartBytes(), 333);
        LoadingScreen_BeginPhase(100, 400, 300, 8, 0x80ffffff, "audio");
        EXPECT_EQ(LoadingScreen_Thread()->EndBytes() - LoadingScreen_Thread()->StartBytes(), 15000000);
        ASSERT_EQ(LoadingScreen_Table().size(), 3u);
        EXPECT_STREQ(LoadingScreen_Table()[2].name, "audio");
        RenderDevice_BeginFrame();
        EXPECT_EQ(LoadingScreen_IsRunning(), 0);
        EXPECT_EQ(g_FieldFlag, LoadingScreen_Parity());
      },
      &disc);
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LoadingTable, ACountBeyondTheRecordsReadsWhatIsThere) {
  std::vector<std::uint8_t> bytes = loading::LoadingTableBytes({{"firstload", 5}});
  bytes[0] = 0xff;  // count 255 with one record
  bytes[3] = 0x7f;  // ... and a huge one
  iso::Tree disc;
  disc.AddFile("resource\\loading.bin", bytes);
  const host::RunResult r = RunFrameMachine(
      [] {
        LoadingScreen_ReadTable();
        ASSERT_EQ(LoadingScreen_Table().size(), 1u);
        EXPECT_STREQ(LoadingScreen_Table()[0].name, "firstload");
        EXPECT_EQ(LoadingScreen_Table()[0].bytes, 5);
      },
      &disc);
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LoadingScreen, StripFollowsTheBytesReadAndNeverPassesItsWidth) {
  iso::Tree disc;
  disc.AddFile("resource\\loading.bin", loading::LoadingTableBytes({{"firstload", 1000}}));
  const host::RunResult r = RunFrameMachine(
      [] {
        ASSERT_EQ(RenderDevice_Init(), 1);
        LoadingScreen_BeginPhase(100, 400, 300, 8, 0x80ffffff, "firstload");
        gfx_LoadingScreen* screen = LoadingScreen_Thread();
        EXPECT_EQ(screen->StripLength(), 0);
        cd_BytesRead += 500;
        screen->UpdateStrip();
        EXPECT_EQ(screen->StripLength(), 150);
        cd_BytesRead += 5000;
        screen->UpdateStrip();
        EXPECT_EQ(screen->StripLength(), 300);
        // Frames come once per field on the loading thread while the main thread works.
        const u32 before = g_FrameCount;
        host::ConsumeTime(100000000);
        EXPECT_GE(g_FrameCount - before, 5u);
        RenderDevice_BeginFrame();
        // The phase recorded what it read.
        EXPECT_EQ(LoadingScreen_Table()[0].bytes, 5500);
      },
      &disc);
  ASSERT_EQ(r.status, 0) << r.text;
}

TEST(LoadingScreen, GoldenFrameOverAClearedScreen) {
  iso::Tree disc;
  disc.AddFile("resource\\loading.bin", loading::LoadingTableBytes({{"firstload", 1000}}));
  const host::RunResult r = RunFrameMachine(
      [] {
        ASSERT_EQ(RenderDevice_Init(), 1);
        // Two cleared frames, then the loading screen with a strip at 40 percent.
        for (int i = 0; i < 2; ++i) {
          RenderDevice_BeginFrame();
          RenderDevice_ClearScreen();
          RenderDevice_EndFrame(1, 1);
        }
        LoadingScreen_BeginPhase(106, 400, 300, 12, 0x8000c0ff, "firstload");
        cd_BytesRead += 400;
        host::ConsumeTime(5 * host::kFieldNs);
      },
      &disc);
  ASSERT_EQ(r.status, 0) << r.text;
  ExpectGolden(host::display::CurrentPicture(), "loading.png");
}

// Inside a machine with the render device set up: three frames of the cleared screen
// with three black bands drawn nearer (depths 2800, 6800 and 12000) under a tint of 32
// layers from depth 0: four sprites at 0, 2800, 6800 and 12000, each tinting only what
// lies strictly behind it. Returns the picture shown then.
host::gs::Picture TintedScreen(int blend, int alpha) {
  const void* bands[3] = {MakeSpritePacket(64, 64, 448, 160, 0x80000000, 2800),
                          MakeSpritePacket(64, 192, 448, 288, 0x80000000, 6800),
                          MakeSpritePacket(64, 320, 448, 416, 0x80000000, 12000)};
  for (int i = 0; i < 3; ++i) {
    RenderDevice_BeginFrame();
    RenderDevice_ClearScreen();
    for (const void* band : bands) RenderDevice_RefGifPacket(band);
    RenderDevice_DrawTint(32, 0x081030, alpha, blend, 0);
    RenderDevice_EndFrame(1, 1);
  }
  host::ConsumeTime(2 * host::kFieldNs);
  return host::display::CurrentPicture();
}

std::uint32_t At(const host::gs::Picture& picture, int x, int logicalY) {
  return picture.rgba[(logicalY / 2) * picture.width + x];
}

TEST(FrameCycle, GoldenFrameOfTheClearedScreenWithATint) {
  host::gs::Picture picture;
  const host::RunResult r = RunFrameMachine([&picture] {
    ASSERT_EQ(RenderDevice_Init(), 1);
    picture = TintedScreen(0, 0x80);  // additive, full strength
  });
  ASSERT_EQ(r.status, 0) << r.text;
  ASSERT_EQ(picture.width, 512);
  // Layers collected: 3 on the cleared screen, 2, 1 and 0 on the bands.
  EXPECT_EQ(At(picture, 10, 10), 0xff183090u);
  EXPECT_EQ(At(picture, 256, 100), 0xff102060u);
  EXPECT_EQ(At(picture, 256, 240), 0xff081030u);
  EXPECT_EQ(At(picture, 256, 360), 0xff000000u);
  EXPECT_EQ(At(picture, 500, 500), 0xff183090u);
  ExpectGolden(picture, "cleared.png");
}

TEST(FrameCycle, TintBlendsNormallyWhenAskedAndAddsOtherwise) {
  // Red 0x30 at alpha 0x40 over black, three layers: adding gives 0x18 each time;
  // blending gives 0x18, 0x24, 0x2a (halfway towards the colour each time).
  const host::RunResult r = RunFrameMachine([] {
    ASSERT_EQ(RenderDevice_Init(), 1);
    struct Case {
      int blend;
      std::uint32_t red;
    };
    for (const Case& c : {Case{0, 0x48}, Case{1, 0x2a}}) {
      const host::gs::Picture picture = TintedScreen(c.blend, 0x40);
      ASSERT_EQ(picture.width, 512);
      EXPECT_EQ(At(picture, 10, 10) & 0xff, c.red) << "blend " << c.blend;
    }
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

}  // namespace
