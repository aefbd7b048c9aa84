#include "game/app/game_FrontEnd.h"

#include <cstdio>

#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_StartUpScreens.h"
#include "render/device/gfx_LoadingScreen.h"
#include "soundclient/snd_Interface.h"

void Game_BootFrontEnd() {
  mc_Manager::Start();
  fe_RegisterGadgets();
  if (g_Region != 0) {
    FEGFont::Init();
    loc_StringTable::Get()->LoadFile(g_Region == 2 ? "Resource\\LanguageJ.txt" : "Resource\\Languages.txt");
    loc_StringTable::Get()->GetString(0);
  } else {
    fe_ShowWebAddressScreen();
    fe_ShowLegalScreen();
  }
  LoadingScreen_BeginPhase(0, 282, 512, 4, 0x60606060, "audio");
  snd_Interface::Get()->SetRegion(g_Region);
  snd_Interface::Get()->Init();
  fe_ShowFirstLoad();
  fe_RunLanguageSelect();
  // The commentary speaks the chosen language; in Europe the texts follow it.
  const int language = g_Options.language < 0 ? 0 : g_Options.language;
  fe_SetCommentaryLanguage(language);
  if (g_Region == 0) loc_StringTable::Get()->SetLanguage(language);
  fe_RunBootCardCheck();
  if (g_Region != 0) {
    fe_ShowWebAddressScreen();
    fe_ShowLegalScreen();
    fe_ShowLegalScreenNtsc();
  }
}

void Game_RunFrontEnd() {
  Game_BootFrontEnd();
  fe_Run();
  char phase[64];
  fe_LoadingPhaseName(phase, sizeof phase);
  std::printf("Front end: %s, game mode %d, track %d, session %d, card port %d\n",
              g_DemoRace ? "attract race" : "race chosen", g_GameMode, g_TrackIndex, g_WeekendSession,
              static_cast<int>(g_SaveCardPort));
}
