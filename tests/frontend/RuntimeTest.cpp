// The front end's loop on a disc of its own data: press start and the attract race,
// the reload page of later entries, the flags' files on every path that builds them,
// and the cross-fade between screens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FrontEndPages.h"
#include "FrontEndTestMachine.h"
#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_FlagPackets.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_StartUpScreens.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/strings/StringTableWriter.h"

namespace {

// Start pressed and released every 10 fields until field 1000 (a pad in port 0 from the
// start: the press-start page begins once the pages are built); then nothing.
std::string StartPresses() {
  std::string s = "0 pad 0 attach 7\n";
  for (int f = 10; f < 1000; f += 10) s += std::to_string(f) + " pad 0 buttons 0x8\n" + std::to_string(f + 5) + " pad 0 buttons 0\n";
  return s;
}

void Boot() {
  fe_ResetTextureMemory();
  loc_StringTable::Get()->LoadFile("Resource\\Languages.txt");
  ASSERT_EQ(FEGFont::Init(), 1);
  g_AttractFrames = 20;
}

TEST(FrontEndRun, StartThenIdleOnMainStartsTheAttractRace) {
  RunFrontEnd(FrontEndTestDisc(), [] {
    Boot();
    EXPECT_EQ(fe_Run(), 1);
    EXPECT_EQ(g_DemoRace, 1);
    EXPECT_EQ(g_FeFirstVisit, 0);  // start was pressed
    EXPECT_EQ(g_FeReload, 1);
    EXPECT_EQ(g_PageMaster, nullptr);  // everything freed at the hand-over
    for (FEGFont* f : g_FeFonts) EXPECT_EQ(f, nullptr);
    EXPECT_EQ(fe_TexturePackLoaded(), 0);
    // The next entry reloads, skips the press-start page and idles on MAIN again.
    EXPECT_EQ(fe_Run(), 1);
    EXPECT_EQ(g_DemoRace, 1);
    EXPECT_EQ(g_PageMaster, nullptr);
  }, StartPresses());
}

TEST(FrontEndRun, IdleOnThePressStartPageStartsTheAttractRace) {
  RunFrontEnd(FrontEndTestDisc(), [] {
    Boot();
    EXPECT_EQ(fe_Run(), 1);
    EXPECT_EQ(g_DemoRace, 1);
    EXPECT_EQ(g_FeFirstVisit, 1);  // the next entry shows the press-start page again
    EXPECT_EQ(g_AttractCounter, 0);
  }, "0 pad 0 attach 7\n");
}

// Every flag gadget under root has its packet file, and every packet stays inside the
// gadget's rectangle.
int CheckFlags(fe_Gadget* g) {
  int flags = 0;
  for (; g; g = g->sibling) {
    if (g->type->id == FE_KIND_FLAG) {
      ++flags;
      const auto* flag = static_cast<const fe_GadgetFlag*>(g);
      EXPECT_NE(flag->file, nullptr) << "flag at " << g->x << ", " << g->y;
      for (int p = 0; flag->file && p < flag->file->count; ++p) {
        const u8* packet = flag->file->packets[p];
        for (int q = 3; q < flag->file->qwords; ++q) {
          u64 data, reg;
          std::memcpy(&data, packet + 16 * q, 8);
          std::memcpy(&reg, packet + 16 * q + 8, 8);
          if (reg != 0x05) continue;  // XYZ2
          const int x = static_cast<int>(data & 0xffff), y = static_cast<int>(data >> 16 & 0xffff);
          EXPECT_GE(x, (1792 + g->x) * 16);
          EXPECT_LE(x, (1792 + g->x + g->width) * 16);
          EXPECT_GE(y, (1920 + (g->y >> 1)) * 16);
          EXPECT_LE(y, (1920 + (g->y >> 1) + (g->height >> 1)) * 16);
        }
      }
    }
    flags += CheckFlags(g->child);
  }
  return flags;
}

TEST(FrontEndRun, EveryFlagGadgetGetsAFileDrawnInsideItsRectangle) {
  RunFrontEnd(FrontEndTestDisc(), [] {
    {
      Boot();
      ASSERT_EQ(fe_LoadTexturePack(), 1);
      // The language pages, then the first entry's pages without a reset: the
      // backdrop's bands and flag picture serve both.
      ASSERT_EQ(fe_BuildLanguagePages(), 1);
      EXPECT_EQ(CheckFlags(g_PageBackdrop), 3);
      const char* failed = nullptr;
      ASSERT_EQ(fe_BuildPages(&failed), 1) << failed;
      EXPECT_EQ(CheckFlags(g_PageBackdrop), 3);
      EXPECT_EQ(CheckFlags(g_PageMaster), 0);
      EXPECT_EQ(g_FlagCounter, 3);
      fe_ReleasePages();
      fe_FreeFonts();
      fe_UnloadTexturePack();
      // A later entry: after the reset the numbers start again.
      Boot();
      ASSERT_EQ(fe_LoadTexturePack(), 1);
      ASSERT_EQ(fe_BuildPages(&failed), 1) << failed;
      EXPECT_EQ(CheckFlags(g_PageBackdrop), 3);
      EXPECT_EQ(g_FlagCounter, 3);
      fe_ReleasePages();
      fe_FreeFonts();
      fe_UnloadTexturePack();
    }
  });
}

fe_Gadget* g_Other = nullptr;
int Stay(int) { return 0; }
// Moves to the other page on its first frame; the same page on later ones.
int Switcher(int entering) {
  if (!entering) fe_SetScreen(g_ScreenRoot == g_Other ? Stay : Switcher, g_Other);
  return 0;
}

TEST(FrontEndRun, ANewRootCrossFadesAndTheSameRootDoesNot) {
  RunFrontEnd(FrontEndTestDisc(), [] {
    Boot();
    ASSERT_EQ(fe_LoadTexturePack(), 1);
    const char* failed = nullptr;
    ASSERT_EQ(fe_BuildPages(&failed), 1) << failed;
    g_Other = fe_NewPage(g_PageMaster, nullptr, 0, 0, 512, 512, 0, "OTHER");
    fe_Gadget* line = fe_NewText(g_Other, 10, 10, "x", g_FeFonts[1], 0);
    g_FadeFrame = kFeFadeFrames - 2;  // the end of the fade-in
    for (int i = 0; i < 3; ++i) fe_Frame(fe_Tick);
    EXPECT_EQ(g_FadeFrame, kFeFadeFrames);
    EXPECT_EQ(g_FadeRoot, nullptr);
    line->depth = 9;
    fe_SetScreen(Switcher, g_PageMain);
    fe_Frame(fe_Tick);  // the switch: the old root fades out, the new one restarts
    EXPECT_EQ(g_ScreenRoot, g_Other);
    EXPECT_EQ(g_FadeRoot, g_PageMain);
    EXPECT_EQ(g_FadeFrame, 1);
    EXPECT_EQ(line->depth, 1);
    fe_SetScreen(Switcher, g_Other);
    fe_Frame(fe_Tick);  // the same root again: no new fade
    EXPECT_EQ(g_FadeRoot, nullptr);
    EXPECT_EQ(g_FadeFrame, 2);
    fe_ReleasePages();
    fe_FreeFonts();
    fe_UnloadTexturePack();
  });
}

}  // namespace
