/*
 * Runs the start-up sequence into the front end and turns a region and an options language word
 * into the string table's language and the commentary's language. The boot loads the region's
 * string file before any text screen, starts sound, and applies the chosen languages through
 * Game_ChooseLanguages before the memory-card check. Game_LoadRegionTexts gives a race started
 * without the boot the same string file and region default.
 */
#include "game/app/game_FrontEnd.h"

#include <cstdio>

#include "core/system/FatalErrorScreen.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/movie/Vplayer.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_CardScreens.h"
#include "frontend/screens/fe_StartUpScreens.h"
#include "game/app/champ_Season.h"
#include "platform/machine/Traces.h"
#include "render/device/gfx_LoadingScreen.h"
#include "soundclient/snd_Interface.h"

int Game_CommentaryLanguage(int region, int language) {
  // Region 1 always gets commentary 0. Region 2 maps language 0 to 6 and any other value to 0.
  // Every other region passes the word through, so language 3 stays 3.
  if (region == 1) return 0;
  if (region == 2) return language == 0 ? 6 : 0;
  return language;
}

void Game_ChooseLanguages(int region, int language) {
  loc_StringTable* strings = loc_StringTable::Get();
  switch (region) {
    case 0: {
      fe_SetCommentaryLanguage(language);
      // Options word to string-table language: words 1 and 2 swap, so word 1 selects table
      // language 2, while 0, 3, 4 and 5 keep their values.
      static constexpr int kTexts[6] = {0, 2, 1, 3, 4, 5};
      // An out-of-range word still sets the commentary above but leaves the text language
      // unchanged.
      if (language >= 0 && language < 6) strings->SetLanguage(kTexts[language]);
      break;
    }
    case 1:
      fe_SetCommentaryLanguage(0);
      strings->SetLanguage(6);
      break;
    case 2:
      // The same pairs as Game_CommentaryLanguage for region 2. A word other than 0 or 1 changes
      // neither language.
      if (language == 0) {
        fe_SetCommentaryLanguage(6);
        strings->SetLanguage(1);
      } else if (language == 1) {
        fe_SetCommentaryLanguage(0);
        strings->SetLanguage(0);
      }
      break;
    default:
      FatalErrorScreen("Unknown region");
  }
}

void Game_BootFrontEnd() {
  fe_RegisterGadgets();
  // A season loaded from a memory card takes its standings into the season.
  fe_SetRestoreStandings(&champ_Season::RestoreDriverStandings);
  // Outside region 0, the font and string file are ready here because the start-up pages come
  // later. Region 0 shows them before the audio phase.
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
  // The movie plays only in region 1, after sound has started.
  if (g_Region == 1) Vplayer_Play("pelk.pss", 640, 480);
  fe_ShowFirstLoad();
  fe_RunLanguageSelect();
  // A negative options word, meaning no language chosen, is treated as 0.
  Game_ChooseLanguages(g_Region, g_Options.language < 0 ? 0 : g_Options.language);
  fe_RunBootCardCheck();
  if (g_Region != 0) {
    fe_ShowWebAddressScreen();
    fe_ShowLegalScreen();
    fe_ShowLegalScreenNtsc();
  }
}

void Game_LoadRegionTexts() {
  loc_StringTable* strings = loc_StringTable::Get();
  // A table that already has strings keeps its loaded language. Only the first call loads the
  // file.
  if (strings->Count() != 0) return;
  strings->LoadFile(g_Region == 2 ? "Resource\\LanguageJ.txt" : "Resource\\Languages.txt");
  // Region 2 selects 1, region 1 selects 6, and any other region selects 0. These match the text
  // languages Game_ChooseLanguages gives region 1 and region 2's word 0.
  strings->SetLanguage(g_Region == 2 ? 1 : g_Region == 1 ? 6 : 0);
  strings->GetString(0);
}

void Game_PrintChoice() {
  if (!host::TracesOn()) return;
  std::printf("Front end: %s, game mode %d, track %d, session %d, card port %d\n",
              g_DemoRace ? "attract race" : "race chosen", g_GameMode, g_TrackIndex, g_WeekendSession,
              static_cast<int>(g_SaveCardPort));
}
