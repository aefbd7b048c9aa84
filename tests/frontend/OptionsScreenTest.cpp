// OPTIONS: the settings' ranges and the skill level's rules, the cursor's way past the
// headings, the undo on leaving, the groups folding open and the card sub-page's start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FrontEndPages.h"
#include "FrontEndTestMachine.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_ScreenOptions.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/strings/StringTableWriter.h"

namespace {

// Runs body with every page built and OPTIONS entered.
void OnOptions(const std::function<void()>& body) {
  // The options handler is installed and the page entered before body runs, so Frame and Press in
  // body drive fe_ScreenOptions from its first frame.
  WithFrontEndPages([&] {
    fe_SetScreen(fe_ScreenOptions, g_PageOptions);
    body();
  });
}

// One frame of the screen with these buttons held.
void Frame(u32 buttons) {
  // The last mask moves into g_FePrevButtons before the new one is stored, so the handler can
  // compare this frame's buttons with the previous frame's.
  g_FePrevButtons = g_FeButtons;
  g_FeButtons = buttons;
  // The handler may be null once a screen has handed over, and then the frame does nothing.
  if (g_ScreenHandler) g_ScreenHandler(0);
}
// The release frame makes the next Press of the same button start from a clear mask.
void Press(u32 button) {
  Frame(button);
  Frame(0);
}

std::string TextOf(fe_Gadget* g) {
  // The buffer starts zeroed, so text shorter than 128 bytes still ends in a terminator.
  char buffer[128] = {};
  fe_SendMessage(g, FE_MSG_GET_TEXT, fe_Ptr(buffer));
  return buffer;
}

// One row of the change table: the region, skill level and switch value set first, the row and
// step given to fe_ChangeOption, and the skill, five switches and seven aids expected after.
struct ChangeCase {
  const char* what;
  int region;
  int skill;
  int switches;  // the five switches' value before
  int row, delta;
  int wantSkill;
  int wantSwitches[5];
  int wantAids[7];
};

TEST(OptionsScreen, ChangeOptionKeepsRangesAndTheSkillRules) {
  // Row 1 is the skill level and rows 2 to 6 are switches 0 to 4. For example, row 3 at -1 from
  // level 3 with every switch 1 clears switch 1 and drops the level to 2. The aids follow the
  // level: all seven at 0, the last three at 1, the last two at 2, none at 3.
  const ChangeCase cases[] = {
      {"left at level 0 keeps 0", 1, 0, 0, 1, -1, 0, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
      {"level 1 clears the first four aids", 1, 0, 0, 1, 1, 1, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 1}},
      {"level 3 raises the switches, no aids", 1, 2, 0, 1, 1, 3, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}},
      {"right at level 3 keeps 3", 1, 3, 1, 1, 1, 3, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}},
      {"a switch off at level 3 drops to 2", 1, 3, 1, 3, -1, 2, {1, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 1, 1}},
      {"switches below level 3 stay as set", 1, 1, 0, 6, 1, 1, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 1, 1}},
      {"lowering the level lowers the switches", 1, 3, 1, 1, -1, 2, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 1}},
  };
  OnOptions([&] {
    for (const ChangeCase& c : cases) {
      g_Region = c.region;
      g_Options.skillLevel = c.skill;
      int32_t* switches = &g_Options.rules;
      // Aids are never reset between cases, so each expected aid row can only come from
      // fe_ChangeOption setting them from the resulting level.
      for (int i = 0; i < 5; ++i) switches[i] = c.switches;
      fe_ChangeOption(c.row, c.delta);
      EXPECT_EQ(g_Options.skillLevel, c.wantSkill) << c.what;
      for (int i = 0; i < 5; ++i) EXPECT_EQ(switches[i], c.wantSwitches[i]) << c.what << " switch " << i;
      for (int i = 0; i < 7; ++i) EXPECT_EQ(g_Options.aids[i], c.wantAids[i]) << c.what << " aid " << i;
    }
  });
}

TEST(OptionsScreen, RangesClampAndTheControllerRowsFollowTheRegionAndTheWheel) {
  OnOptions([] {
    struct Case {
      int region, row, delta;
      int32_t* field;
      int before, after;
    } cases[] = {
        {1, 15, 1, &g_Options.masterVolume, 100, 100}, {1, 16, -1, &g_Options.effectsVolume, 0, 0},
        {1, 17, -1, &g_Options.musicVolume, 50, 49},   {1, 27, 1, &g_Options.screenX, 64, 64},
        {1, 28, -1, &g_Options.screenY, -25, -25},     {1, 12, 1, &g_Options.raceLength, 3, 3},
        {1, 11, 1, &g_Options.weather, 4, 5},          {1, 22, 1, &g_Options.controller[0], 1, 1},
        {2, 23, 1, &g_Options.controller[1], 1, 1},    {0, 22, 1, &g_Options.controller[0], 1, 2},
        {0, 22, 1, &g_Options.controller[0], 2, 2},
    };
    for (const Case& c : cases) {
      g_Region = c.region;
      *c.field = c.before;
      fe_ChangeOption(c.row, c.delta);
      EXPECT_EQ(*c.field, c.after) << "row " << c.row << " region " << c.region;
    }
    // With a wheel the pad switch's row edits the wheel's word.
    g_Region = 0;
    g_Options.controller[0] = 1;
    g_Options.padSwitch[0] = 0;
    g_Options.wheelSwitch[0] = 0;
    // Row 24 shows the wheel's switch while controller 0 is 1, and the pad's switch once it is 0.
    fe_ChangeOption(24, 1);
    EXPECT_EQ(g_Options.padSwitch[0], 0);
    EXPECT_EQ(g_Options.wheelSwitch[0], 1);
    EXPECT_EQ(TextOf(fe_OptionGadget(24, 0)), strings::TextUtf8(516, "en"));
    g_Options.controller[0] = 0;
    fe_ChangeOption(24, 1);
    EXPECT_EQ(g_Options.padSwitch[0], 1);
    EXPECT_EQ(TextOf(fe_OptionGadget(24, 0)), strings::TextUtf8(514, "en"));
    fe_RefreshOptionTexts();
    // The row's text is only rebuilt from g_Options by fe_RefreshOptionTexts, so race length 1
    // reads 25% after the second refresh.
    g_Options.raceLength = 1;
    fe_RefreshOptionTexts();
    EXPECT_EQ(TextOf(fe_OptionGadget(12, 1)), "25%");
  });
}

TEST(OptionsScreen, TheCursorWrapsAndStepsOverTheHeadings) {
  OnOptions([] {
    struct Step {
      int from;
      u32 button;
      int to;
    } steps[] = {{1, FE_BUTTON_UP, 28},  {28, FE_BUTTON_DOWN, 1}, {6, FE_BUTTON_DOWN, 8},  {9, FE_BUTTON_DOWN, 11},
                 {11, FE_BUTTON_UP, 9},  {22, FE_BUTTON_UP, 20},  {25, FE_BUTTON_DOWN, 27}, {8, FE_BUTTON_UP, 6}};
    for (const Step& s : steps) {
      // fe_OptionsCursor returns a reference, so the test places the cursor directly.
      fe_OptionsCursor() = s.from;
      Press(s.button);
      EXPECT_EQ(fe_OptionsCursor(), s.to) << "from " << s.from;
    }
  });
}

TEST(OptionsScreen, HeldRightRepeatsAfterTwentyFramesThenEverySecondFrame) {
  OnOptions([] {
    fe_OptionsCursor() = 15;
    g_Options.masterVolume = 0;
    // The first held frame steps at once (0 to 1). Frames 2 to 20 do nothing, frame 21 gives 2,
    // and frames 23 and 25 give 4.
    Frame(FE_BUTTON_RIGHT);
    EXPECT_EQ(g_Options.masterVolume, 1);
    for (int i = 0; i < 19; ++i) Frame(FE_BUTTON_RIGHT);
    EXPECT_EQ(g_Options.masterVolume, 1);
    Frame(FE_BUTTON_RIGHT);
    EXPECT_EQ(g_Options.masterVolume, 2);
    for (int i = 0; i < 4; ++i) Frame(FE_BUTTON_RIGHT);
    EXPECT_EQ(g_Options.masterVolume, 4);
  });
}

TEST(OptionsScreen, BackAndTheLeaveRowUndoEveryChange) {
  for (const bool leaveRow : {false, true}) {
    OnOptions([&] {
      // The whole record is snapshot and later compared byte by byte, so any field left changed
      // fails the check.
      const OptionsRecord before = g_Options;
      fe_OptionsCursor() = 15;
      // Master volume down and skill level up give two edits for the undo to reverse.
      Press(FE_BUTTON_LEFT);
      fe_OptionsCursor() = 1;
      Press(FE_BUTTON_RIGHT);
      EXPECT_NE(std::memcmp(&before, &g_Options, sizeof before), 0);
      // Cleared first, so the check that leaving sets it back to 1 has meaning.
      g_MainMenuActive = 0;
      if (leaveRow) {
        // Cross on row 9 leaves like Triangle does.
        fe_OptionsCursor() = 9;
        Press(FE_BUTTON_CROSS);
      } else {
        Press(FE_BUTTON_TRIANGLE);
      }
      EXPECT_EQ(std::memcmp(&before, &g_Options, sizeof before), 0);
      EXPECT_EQ(g_ScreenRoot, g_PageMain);
      EXPECT_EQ(g_ScreenRoot, g_PageMain);
      EXPECT_EQ(g_MainMenuActive, 1);
    });
  }
}

TEST(OptionsScreen, TheCursorsGroupUnfoldsBelowItsHeadingAndTheOthersArePacked) {
  OnOptions([] {
    fe_OptionsCursor() = 16;  // group 3: heading row 14, rows 15-20
    // Re-entering with the cursor in group 3 lays the page out with that group open.
    fe_SetScreen(fe_ScreenOptions, g_PageOptions);
    // Twelve frames are enough for the ten-frame unfold to finish.
    for (int i = 0; i < 12; ++i) Frame(0);
    fe_Gadget* heading = fe_OptionGadget(14, 0);
    EXPECT_EQ(heading->y, kOptionHeadingY[3][3] - 40);
    // Rows fall 26 apart, starting 36 below the heading: row 15 at heading + 36, row 20 at heading
    // + 166.
    for (int row = 15; row <= 20; ++row) EXPECT_EQ(fe_OptionGadget(row, 0)->y, heading->y + (row - 14) * 26 + 10);
    // The cursor's row has a colour of its own, distinct from the group's other rows.
    EXPECT_EQ(fe_OptionGadget(16, 0)->colour, 0x00D7FFu);
    EXPECT_EQ(fe_OptionGadget(15, 0)->colour, 0x7F7F7Fu);
    EXPECT_EQ(fe_OptionGadget(2, 0)->x, 512);  // group 0 is shut
    // Moving into group 4 folds group 3 away over ten frames.
    fe_OptionsCursor() = 20;
    // Down from 20 skips heading 21 and enters group 4.
    Press(FE_BUTTON_DOWN);
    EXPECT_EQ(fe_OptionsCursor(), 22);
    for (int i = 0; i < 12; ++i) Frame(0);
    EXPECT_EQ(fe_OptionGadget(15, 0)->x, 512);
    EXPECT_EQ(fe_OptionGadget(21, 0)->y, kOptionHeadingY[4][4] - 40);
    EXPECT_EQ(fe_OptionGadget(22, 0)->y, kOptionHeadingY[4][4] - 40 + 36);
  });
}

TEST(OptionsScreen, TheCardRowOpensTheSubPageWhichAsksForASlotWithoutACard) {
  OnOptions([] {
    g_Region = 1;
    g_SaveCardPort = 0;
    fe_OptionsCursor() = 8;
    Press(FE_BUTTON_CROSS);
    EXPECT_EQ(g_ScreenHandler, fe_ScreenOptions);
    // The card sub-page runs inside fe_ScreenOptions while the option rows sit off the page.
    EXPECT_EQ(fe_OptionGadget(1, 0)->x, 512);  // the rows are parked
    for (int i = 0; i < 130; ++i) Frame(0);   // no card: the wait runs out
    // The slot menu: slot 1 again, slot 2, go on without saving.
    bool found = false;
    // Text 831 appears only once the slot menu has been built among the page's children.
    for (fe_Gadget* g = g_PageOptions->child; g; g = g->sibling)
      if (TextOf(g) == strings::TextUtf8(831, "en")) found = true;
    EXPECT_TRUE(found);
    // In Japan the card row keeps the changes and goes back at once.
    g_Region = 2;
    fe_SetScreen(fe_ScreenOptions, g_PageOptions);
    fe_OptionsCursor() = 8;
    // A change made before leaving lets the check below show it was kept, not undone.
    fe_ChangeOption(17, -1);
    const int music = g_Options.musicVolume;
    Press(FE_BUTTON_CIRCLE);
    EXPECT_EQ(g_ScreenRoot, g_PageMain);
    EXPECT_EQ(g_Options.musicVolume, music);
  });
}

}  // namespace
