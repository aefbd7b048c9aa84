/*
 * Keeps one row per screen id, pairing a handler with the global where that screen's page builder
 * stores its root, and uses the table both ways. fe_GoToScreen turns an id into a current handler
 * and page, and fe_CurrentScreenId turns the current handler and root back into an id. The row
 * holds a pointer to the page global rather than the root itself, so it sees whatever the builders
 * have stored by then. A row whose root is still null is refused.
 */
#include "frontend/runtime/fe_Screens.h"

#include "frontend/runtime/fe_Pages.h"
#include "frontend/screens/fe_ScreenGallery.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_ScreenOptions.h"
#include "frontend/screens/fe_ScreenQuickLoad.h"
#include "frontend/screens/fe_ScreenRaceWeekend.h"
#include "frontend/screens/fe_SetupState.h"
#include "frontend/screens/fe_ScreenRace.h"
#include "frontend/screens/fe_ScreenTeamSelect.h"
#include "frontend/screens/fe_ScreenTrackSelect.h"
#include "frontend/screens/fe_ScreenQrGrid.h"

namespace {

// One row per screen that fe_GoToScreen opens. MEM CARD has none: the card screens
// open it themselves (fe_SetScreen) in the role they give it, loading or saving.
const fe_ScreenRow kScreens[] = {
    {FE_SCREEN_MAIN, nullptr, &g_PageMain},  // the ring runs in fe_UpdateMainMenu
    {FE_SCREEN_RACE, fe_ScreenRace, &g_PageRace},
    {FE_SCREEN_NUM_PLAYERS, fe_ScreenNumPlayers, &g_PageNumPlayers},
    {FE_SCREEN_NUM_LAPS_QR, fe_ScreenNumLaps, &g_PageQuickLaps},
    {FE_SCREEN_NUM_LAPS_TA, fe_ScreenNumLaps2, &g_PageTimeAttackLaps},
    {FE_SCREEN_TEAMSELECT, fe_ScreenTeamSelect, &g_PageTeamSelect},
    {FE_SCREEN_ENTER_NAME, fe_ScreenEnterName, &g_PageEnterName},
    {FE_SCREEN_TRACK_SELECT, fe_ScreenTrackSelect, &g_PageTrackSelect},
    {FE_SCREEN_SHOW_TRACK, fe_ScreenShowTrack, &g_PageShowTrack},
    {FE_SCREEN_QR_GRID, fe_ScreenQrGrid, &g_PageQrGrid},
    {FE_SCREEN_GALLERY, fe_ScreenGallery, &g_PageGallery},
    {FE_SCREEN_OPTIONS, fe_ScreenOptions, &g_PageOptions},
    {FE_SCREEN_RACE_WEEKEND, fe_ScreenRaceWeekend, &g_PageRaceWeekend},
    {FE_SCREEN_SEASON_END, fe_ScreenRaceWeekend2, &g_PageSeasonEnd},
    {FE_SCREEN_QUICKLOAD, fe_ScreenQuickLoad, &g_PageQuickLoad},
};

}  // namespace

// Linear search in table order, so the first row with the id wins. MEMCARD, FE_SCREEN_COUNT and
// any other id without a row give null.
const fe_ScreenRow* fe_FindScreen(int id) {
  for (const fe_ScreenRow& row : kScreens)
    if (row.id == id) return &row;
  return nullptr;
}

int fe_GoToScreen(int id) {
  const fe_ScreenRow* row = fe_FindScreen(id);
  // All refusals happen before anything is touched, so g_MainMenuActive is only set when a screen
  // really opens.
  if (!row || !row->page || !*row->page) return 0;
  if (id == FE_SCREEN_MAIN) g_MainMenuActive = 1;
  fe_SetScreen(row->handler, *row->page);
  return 1;
}

int fe_CurrentScreenId() {
  // Both the handler and the root must match. MAIN's row has a null handler, so it matches only
  // while the handler is null and the root is g_PageMain. Rows whose page is not built yet are
  // skipped.
  for (const fe_ScreenRow& row : kScreens)
    if (row.handler == g_ScreenHandler && row.page && *row.page == g_ScreenRoot) return row.id;
  return -1;
}
