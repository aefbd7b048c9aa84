// The championship save: an unformatted card is asked about first; declining writes
// nothing, accepting asks for a format and then posts the save of the filled record.
#include <gtest/gtest.h>

#include <cstring>

#include "FrontEndTestMachine.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/SeasonTables.h"
#include "core/text/loc_StringTable.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "frontend/helpers/fe_GameSlot.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/strings/StringTableWriter.h"

namespace {

const iso::Tree& Disc() {
  static const iso::Tree tree = [] {
    iso::Tree t;
    strings::AddLanguageFiles(t);
    fedata::AddFrontEndData(t);
    return t;
  }();
  return tree;
}

int Stay(int) { return 0; }

// A press of the button on the popup, as a frame of the front end hands it on.
void Press(u32 button) {
  g_FePrevButtons = 0;
  g_FeButtons = button;
  g_ScreenHandler(0);
  g_FeButtons = 0;
}

TEST(GameSlot, AnUnformattedCardIsAskedAboutFirst) {
  RunFrontEnd(Disc(), [] {
    fe_ResetTextureMemory();
    loc_StringTable::Get()->LoadFile("Resource\\Languages.txt");
    ASSERT_EQ(FEGFont::Init(), 1);
    ASSERT_EQ(fe_LoadTexturePack(), 1);
    fe_Gadget* page = fe_NewPage(nullptr, nullptr, 0, 0, 512, 512, 0, "MEM CARD");
    fe_SetScreen(Stay, page);
    g_GameMode = 4;
    g_ModeTrack[4] = 5;
    g_WeekendWord = 4;
    g_PlayerDriver = 7;
    g_SeasonSeed = 0x1234;
    g_DriverStandings[0] = {7, 10};
    g_TeamStandings[10] = {3, 2};
    g_QualifyingDone = 1;
    g_Options.language = 3;

    // No: nothing is saved.
    EXPECT_EQ(fe_SaveGameSlot(0, 3, 0, 0, 0), -1);
    EXPECT_EQ(g_ScreenHandler, fe_ScreenPopup);
    Press(FE_BUTTON_CROSS);
    EXPECT_EQ(g_ScreenHandler, Stay);
    EXPECT_EQ(fe_SaveGameSlot(0, 3, 0, 0, 0), 1);

    // Yes: a format, then the save once the port is idle.
    EXPECT_EQ(fe_SaveGameSlot(0, 3, 9, 0, 0), -1);
    Press(FE_BUTTON_RIGHT);
    Press(FE_BUTTON_CROSS);
    EXPECT_EQ(g_PopupAnswer, 1);
    EXPECT_EQ(fe_SaveGameSlot(0, 3, 9, 0, 0), -1);  // the format is asked for
    // The card thread's passes (run here) end the format: no card, so it fails; then
    // the save is posted.
    int result = -1;
    for (int pass = 0; pass < 200 && result == -1; ++pass) {
      mc_Manager::Step(0);
      mc_Manager::Step(1);
      result = fe_SaveGameSlot(0, 3, 9, 0, 0);
    }
    EXPECT_EQ(result, 0);

    const fe_GameSlotRecord& r = fe_LastGameSlot();
    EXPECT_EQ(r.first, 9);
    EXPECT_EQ(r.one, 1);
    EXPECT_EQ(r.season, 1);
    EXPECT_EQ(r.track, 5);
    EXPECT_EQ(r.weekendWord, 4);
    EXPECT_EQ(r.driver, 7);
    EXPECT_EQ(r.seed, 0x1234);
    EXPECT_EQ(r.driverRows[0], 7);
    EXPECT_EQ(r.driverPoints[0], 10);
    EXPECT_EQ(r.teamRows[10], 3);
    EXPECT_EQ(r.teamPoints[10], 2);
    EXPECT_EQ(r.qualifyingDone, 1);
    EXPECT_EQ(std::memcmp(r.options, &g_Options, sizeof r.options), 0);
    // The machine's clock starts at 2001-10-01 12:00:00 local time.
    EXPECT_EQ(r.date[0], 1);
    EXPECT_EQ(r.date[1], 10);
    EXPECT_EQ(r.date[2], 1);
    EXPECT_EQ(r.date[3], 12);
    fe_SendMessage(page, FE_MSG_DESTROY);
    fe_FreeFonts();
    fe_UnloadTexturePack();
  });
}

}  // namespace
