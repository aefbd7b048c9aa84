/*
 * Calls each HUD module's forget routine in turn, so statics that still point at objects or flags
 * from an earlier machine in this process are cleared before the new machine's HUD code uses them.
 */
#include "hud/Hud_StartUp.h"

#include "hud/display/hud_DisplayMode.h"
#include "hud/garage/garage_Screen.h"
#include "hud/garage/garage_SetupRecord.h"
#include "hud/gui/gui_Layer.h"
#include "hud/gui/menu_ListMenu.h"
#include "hud/hud_DirectorBar.h"
#include "hud/hud_PitBoard.h"
#include "hud/hud_Resources.h"
#include "hud/screens/scr_Podium.h"
#include "hud/screens/scr_SessionPause.h"

void Hud_StartUp() {
  hud_DisplayMode::ForgetMachine();
  hud_Resources::ForgetMachine();
  gui_ForgetMachine();
  menu_ForgetMachine();
  garage_ForgetMachine();
  garage_Screen::ForgetMachine();
  scr_SessionPause::ForgetMachine();
  scr_Podium::ForgetMachine();
  hud_DirectorBar::ForgetMachine();
  hud_PitBoard::ForgetMachine();
}
