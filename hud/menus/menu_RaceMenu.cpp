/*
 * Builds the pause menu's rows into two file-scope arrays that construction and Run share. The
 * list menu keeps a pointer to s_RowTexts, and Run maps the chosen index through s_RowCodes. As a
 * result, building a second pause menu replaces the rows of any pause menu still open. The confirm
 * and notice menus use fixed tables instead.
 */
#include "hud/menus/menu_RaceMenu.h"

#include "core/system/Options.h"
#include "core/system/Region.h"

int g_HiddenMenuEnabled = 0;

namespace {

// The pause menu's rows, rebuilt by every construction.
int s_RowTexts[menu_RaceMenu::kMaxRows];
int s_RowCodes[menu_RaceMenu::kMaxRows];
const int kConfirmTexts[2] = {64, 63};
const int kConfirmCodes[2] = {0, 1};
const int kNoticeTexts[1] = {66};

// Called from the base-class initialiser, so both arrays are filled before the list menu reads the
// texts and count.
int RowsFor(const menu_RaceState& race, int optionsAllowed, int replayAllowed) {
  return menu_RaceMenu::BuildRows(race, optionsAllowed, replayAllowed, s_RowTexts, s_RowCodes);
}

}  // namespace

int menu_RaceMenu::BuildRows(const menu_RaceState& race, int optionsAllowed, int replayAllowed, int* texts,
                             int* codes) {
  int n = 0;
  // Rows past kMaxRows are dropped without notice.
  auto add = [&](int text, int code) {
    if (n < kMaxRows) {
      texts[n] = text;
      codes[n] = code;
      ++n;
    }
  };
  const int g = race.gameType, k = race.sessionKind;
  const bool x = race.replayPlaying != 0;
  // The replay row needs replayAllowed, and either a replay already playing or more than 120
  // recorded ticks: 120 ticks is not enough, while 121 is.
  const bool wanted = replayAllowed != 0 && (x || race.recordedTicks > 120);
  auto addReplay = [&] {
    if (wanted) add(x ? 96 : 95, 2);
  };
  add(91, 0);
  switch (g) {
    case 0:
      if (!x) {
        add(92, 1);
        add(151, 6);
        add(108, 11);
      }
      break;
    case 1:
      if (k == 9) add(92, 1);
      if (k == 10) add(99, 4);
      break;
    case 2:
      if (!x) add(92, 1);
      addReplay();
      if (!x) {
        add(104, 10);
        if (optionsAllowed) add(100, 5);
      }
      break;
    case 3:
    case 4:
      // In region 2 at skill level 2 or above, weekends offer no restart.
      if (!x && !(g_Region == 2 && g_Options.skillLevel >= 2)) add(92, 1);
      addReplay();
      if (!x) {
        if (k >= 1 && k <= 6 && k != 5) add(104, 10);
        if (k == 5) {
          add(104, 10);
          add(151, 6);
        }
        if (k == 7) add(151, 6);
        if (optionsAllowed) add(100, 5);
      }
      break;
    case 5:
      if (!x) add(92, 1);
      addReplay();
      if (!x) {
        if (optionsAllowed) add(100, 5);
        if ((g_Region == 0 && race.playerCount == 1) || g_Region == 1) add(151, 6);
      }
      break;
    default:
      break;
  }
  // Quit appears outside sessions 1-6, except while a replay plays in any region other than 0.
  if ((k <= 0 || k >= 7) && !(x && g_Region != 0)) add(101, 7);
  if (g_HiddenMenuEnabled) add(107, 13);
  return n;
}

menu_RaceMenu::menu_RaceMenu(const menu_RaceState& race, int optionsAllowed, int replayAllowed)
    : menu_ListMenu(90, s_RowTexts, RowsFor(race, optionsAllowed, replayAllowed), 0, 0, 0, 0, 1) {}

int menu_RaceMenu::Run() {
  Dialog::Run();
  // Any index outside the rows built, such as none chosen, maps to code 0, resume.
  return m_Result >= 0 && m_Result < m_Count ? s_RowCodes[m_Result] : 0;
}

menu_Confirm::menu_Confirm() : menu_ListMenu(62, kConfirmTexts, 2, 0, 0, 0, 0, 1) {}

int menu_Confirm::Run() {
  Dialog::Run();
  // An index out of range answers 0, the "no" code.
  return m_Result >= 0 && m_Result < 2 ? kConfirmCodes[m_Result] : 0;
}

menu_Notice::menu_Notice() : menu_ListMenu(65, kNoticeTexts, 1, 0, 0, 0, 0, 1) {}

int menu_Notice::Run() {
  Dialog::Run();
  return 0;
}
