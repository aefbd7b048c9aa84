// GALLERY: locked rows refuse with their message, the credits row asks the loop for the
// credits, an open set scrolls its two strips under the lit place and shows the full
// picture; the language page's unit choice per region.
#include <gtest/gtest.h>

#include <string>

#include "FrontEndTestMachine.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_ScreenGallery.h"
#include "frontend/screens/fe_ScreenLanguage.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "frontend/screens/fe_StartUpScreens.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/strings/StringTableWriter.h"

namespace {

const iso::Tree& Disc() {
  static const iso::Tree tree = [] {
    iso::Tree t;
    strings::AddLanguageFiles(t);
    std::vector<fedata::Outline> outlines(17, fedata::Outline{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    fedata::AddFrontEndData(t, outlines);
    return t;
  }();
  return tree;
}

void WithPages(const std::function<void()>& body) {
  RunFrontEnd(Disc(), [&] {
    fe_ResetTextureMemory();
    loc_StringTable::Get()->LoadFile("Resource\\Languages.txt");
    ASSERT_EQ(FEGFont::Init(), 1);
    ASSERT_EQ(fe_LoadTexturePack(), 1);
    const char* failed = nullptr;
    ASSERT_EQ(fe_BuildPages(&failed), 1) << failed;
    body();
    fe_ReleasePages();
    fe_FreeFonts();
    fe_UnloadTexturePack();
  });
}

void Frame(u32 buttons) {
  g_FePrevButtons = g_FeButtons;
  g_FeButtons = buttons;
  if (g_ScreenHandler) g_ScreenHandler(0);
}
void Press(u32 button) {
  Frame(button);
  Frame(0);
}

TEST(GalleryScreen, LockedRowsRefuseAndTheCreditsRowAsksForTheCredits) {
  WithPages([] {
    g_Options.unlockBits = 1;
    fe_GalleryCursor() = 0;
    fe_SetScreen(fe_ScreenGallery, g_PageGallery);
    Press(FE_BUTTON_CROSS);  // within the first 30 frames: ignored
    EXPECT_EQ(g_FeReturnWord, 0);
    for (int i = 0; i < 30; ++i) Frame(0);
    Press(FE_BUTTON_CROSS);
    EXPECT_EQ(g_FeReturnWord, 1);
    g_FeReturnWord = 0;
    for (int row = 1; row < kGalleryRows; ++row) {
      Press(FE_BUTTON_DOWN);
      ASSERT_EQ(fe_GalleryCursor(), row);
      Press(FE_BUTTON_CROSS);
      EXPECT_EQ(g_ScreenHandler, fe_ScreenPopup) << "row " << row;
      g_ScreenHandler = fe_ScreenGallery;  // as the box does when it closes
      EXPECT_EQ(g_ScreenRoot, g_PageGallery);
    }
    Press(FE_BUTTON_DOWN);
    EXPECT_EQ(fe_GalleryCursor(), 0);  // wraps
    Press(FE_BUTTON_UP);
    EXPECT_EQ(fe_GalleryCursor(), 4);
    Press(FE_BUTTON_TRIANGLE);
    EXPECT_EQ(g_ScreenRoot, g_PageMain);
    EXPECT_EQ(g_MainMenuActive, 1);
  });
}

TEST(GalleryScreen, AnOpenSetLightsUpperAndLowerPicturesInTurnAndShowsTheFullPicture) {
  WithPages([] {
    g_Options.unlockBits = 1 | 4;  // set 2 (row 2)
    fe_GalleryCursor() = 2;
    fe_SetScreen(fe_ScreenGallery, g_PageGallery);
    for (int i = 0; i < 30; ++i) Frame(0);
    Press(FE_BUTTON_CROSS);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenPicture);
    EXPECT_EQ(fe_GallerySet(), 1);
    EXPECT_EQ(fe_GalleryLitEntry(), 5);  // the upper strip's first picture
    std::vector<int> lit;
    for (int press = 0; press < 4; ++press) {
      Press(FE_BUTTON_RIGHT);
      for (int i = 0; i < 12; ++i) Frame(0);
      lit.push_back(fe_GalleryLitEntry());
    }
    EXPECT_EQ(lit, (std::vector<int>{1, 6, 2, 7}));
    Press(FE_BUTTON_LEFT);
    for (int i = 0; i < 12; ++i) Frame(0);
    EXPECT_EQ(fe_GalleryLitEntry(), 2);
    Press(FE_BUTTON_CROSS);
    ASSERT_NE(fe_GalleryPicturePage(), nullptr);
    EXPECT_EQ(g_ScreenRoot, fe_GalleryPicturePage());
    EXPECT_EQ(g_GalleryWord, 0);
    Press(FE_BUTTON_TRIANGLE);
    EXPECT_EQ(g_ScreenRoot, g_PageGallery2);
    EXPECT_EQ(g_GalleryWord, 1);
    for (int i = 0; i < 12; ++i) Frame(0);  // the closed page is gone
    Press(FE_BUTTON_TRIANGLE);
    EXPECT_EQ(g_ScreenHandler, fe_ScreenGallery);
  });
}

}  // namespace
