// GALLERY: locked rows refuse with their message, the credits row asks the loop for the
// credits, an open set scrolls its two strips under the lit place and shows the full
// picture; the language page's unit choice per region.
#include <gtest/gtest.h>

#include <string>

#include "FrontEndPages.h"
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

void WithPages(const std::function<void()>& body) { WithFrontEndPages(body); }


TEST(GalleryScreen, LockedRowsRefuseAndTheCreditsRowAsksForTheCredits) {
  WithPages([] {
    g_Options.unlockBits = 1;
    fe_GalleryCursor() = 0;
    fe_SetScreen(fe_ScreenGallery, g_PageGallery);
    HandlerPress(FE_BUTTON_CROSS);  // within the first 30 frames: ignored
    EXPECT_EQ(g_FeReturnWord, 0);
    for (int i = 0; i < 30; ++i) HandlerFrame(0);
    HandlerPress(FE_BUTTON_CROSS);
    EXPECT_EQ(g_FeReturnWord, 1);
    g_FeReturnWord = 0;
    for (int row = 1; row < kGalleryRows; ++row) {
      HandlerPress(FE_BUTTON_DOWN);
      ASSERT_EQ(fe_GalleryCursor(), row);
      HandlerPress(FE_BUTTON_CROSS);
      EXPECT_EQ(g_ScreenHandler, fe_ScreenPopup) << "row " << row;
      g_ScreenHandler = fe_ScreenGallery;  // as the box does when it closes
      EXPECT_EQ(g_ScreenRoot, g_PageGallery);
    }
    HandlerPress(FE_BUTTON_DOWN);
    EXPECT_EQ(fe_GalleryCursor(), 0);  // wraps
    HandlerPress(FE_BUTTON_UP);
    EXPECT_EQ(fe_GalleryCursor(), 4);
    HandlerPress(FE_BUTTON_TRIANGLE);
    EXPECT_EQ(g_ScreenRoot, g_PageMain);
    EXPECT_EQ(g_MainMenuActive, 1);
  });
}

TEST(GalleryScreen, AnOpenSetLightsUpperAndLowerPicturesInTurnAndShowsTheFullPicture) {
  WithPages([] {
    g_Options.unlockBits = 1 | 4;  // set 2 (row 2)
    fe_GalleryCursor() = 2;
    fe_SetScreen(fe_ScreenGallery, g_PageGallery);
    for (int i = 0; i < 30; ++i) HandlerFrame(0);
    HandlerPress(FE_BUTTON_CROSS);
    ASSERT_EQ(g_ScreenHandler, fe_ScreenPicture);
    EXPECT_EQ(fe_GallerySet(), 1);
    EXPECT_EQ(fe_GalleryLitEntry(), 5);  // the upper strip's first picture
    std::vector<int> lit;
    for (int press = 0; press < 4; ++press) {
      HandlerPress(FE_BUTTON_RIGHT);
      for (int i = 0; i < 12; ++i) HandlerFrame(0);
      lit.push_back(fe_GalleryLitEntry());
    }
    EXPECT_EQ(lit, (std::vector<int>{1, 6, 2, 7}));
    HandlerPress(FE_BUTTON_LEFT);
    for (int i = 0; i < 12; ++i) HandlerFrame(0);
    EXPECT_EQ(fe_GalleryLitEntry(), 2);
    HandlerPress(FE_BUTTON_CROSS);
    ASSERT_NE(fe_GalleryPicturePage(), nullptr);
    EXPECT_EQ(g_ScreenRoot, fe_GalleryPicturePage());
    EXPECT_EQ(g_GalleryWord, 0);
    HandlerPress(FE_BUTTON_TRIANGLE);
    EXPECT_EQ(g_ScreenRoot, g_PageGallery2);
    EXPECT_EQ(g_GalleryWord, 1);
    for (int i = 0; i < 12; ++i) HandlerFrame(0);  // the closed page is gone
    HandlerPress(FE_BUTTON_TRIANGLE);
    EXPECT_EQ(g_ScreenHandler, fe_ScreenGallery);
  });
}

}  // namespace
