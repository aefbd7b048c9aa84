// The table of the front end's screens: each screen's handler and the page it shows,
// by screen id. Screens move on with fe_GoToScreen, so a screen names where it goes
// without knowing the module behind it.
#pragma once

#include "frontend/runtime/fe_Runtime.h"

struct fe_Gadget;

enum fe_ScreenId : int {
  FE_SCREEN_MAIN,
  FE_SCREEN_QUICKLOAD,
  FE_SCREEN_GALLERY,
  FE_SCREEN_OPTIONS,
  FE_SCREEN_MEMCARD,
  FE_SCREEN_RACE,
  FE_SCREEN_NUM_PLAYERS,
  FE_SCREEN_NUM_LAPS_QR,
  FE_SCREEN_NUM_LAPS_TA,
  FE_SCREEN_TEAMSELECT,
  FE_SCREEN_ENTER_NAME,
  FE_SCREEN_TRACK_SELECT,
  FE_SCREEN_SHOW_TRACK,
  FE_SCREEN_QR_GRID,
  FE_SCREEN_RACE_WEEKEND,
  FE_SCREEN_SEASON_END,
  FE_SCREEN_COUNT,
};

struct fe_ScreenRow {
  fe_ScreenId id;
  fe_ScreenHandler handler;
  fe_Gadget** page;  // where the page's builder keeps the root
};

// The row of a screen, or null for an id without one.
const fe_ScreenRow* fe_FindScreen(int id);
// Makes the screen current (fe_SetScreen); 0 and nothing changed when the screen has
// no row or its page is not built. MAIN has no handler (the ring is the front end's
// per-frame update): going there sets g_MainMenuActive.
int fe_GoToScreen(int id);
// The id of the screen whose handler is current, or -1.
int fe_CurrentScreenId();
