#include "hud/Hud_StartUp.h"

#include "hud/display/hud_DisplayMode.h"
#include "hud/garage/garage_Setup.h"

void Hud_StartUp() {
  hud_DisplayMode::ForgetMachine();
  garage_ForgetMachine();
}
