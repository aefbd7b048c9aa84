#include "frontend/runtime/fe_Pages.h"

#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/helpers/fe_Helpers.h"
#include "core/maths/crt_Random.h"
#include "core/system/FrontEndSettings.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/outline/fe_TrackOutline.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_CardScreens.h"
#include "frontend/screens/fe_ScreenLanguage.h"
#include "core/system/SeasonTables.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_ScreenQrGrid.h"
#include "frontend/screens/fe_ScreenRace.h"
#include "frontend/screens/fe_ScreenTeamSelect.h"
#include "frontend/screens/fe_ScreenTrackSelect.h"
#include "frontend/screens/fe_ScreenChamp.h"
#include "frontend/screens/fe_ScreenGallery.h"
#include "frontend/screens/fe_ScreenOptions.h"
#include "frontend/screens/fe_ScreenRaceWeekend.h"
#include "frontend/screens/fe_ScreenQuickLoad.h"
#include "frontend/screens/fe_SetupState.h"

#include <cstdio>

fe_Gadget* g_PageMaster = nullptr;
fe_Gadget* g_PagePadBackdrop = nullptr;
fe_Gadget* g_PageBackdrop = nullptr;
fe_Gadget* g_PageNoiseMaster = nullptr;
fe_Gadget* g_PageMain = nullptr;
fe_Gadget* g_BackdropBands[2] = {};

namespace {

void Destroy(fe_Gadget*& root) {
  fe_SendMessage(root, FE_MSG_DESTROY);
  root = nullptr;
}

}  // namespace

int fe_BuildPadBackdrop() {
  if (g_PagePadBackdrop) return 1;
  g_PagePadBackdrop = fe_NewPage(nullptr, nullptr, 0, 0, 512, 512, 0, "PADBACKDROP");
  if (!g_PagePadBackdrop) return 0;
  fe_BuildPromptStrip(g_PagePadBackdrop);
  return 1;
}

int fe_BuildBackdrop() {
  if (!g_PageBackdrop) {
    g_PageBackdrop = fe_NewPage(nullptr, "backdrop_ntsc", 0, 0, 512, 512, 0, "BACKDROP");
    if (!g_PageBackdrop) return 0;
    // Two bands of cloth across the top and the foot, and the flag picture (the
    // language's, or a set-up screen's country): on the backdrop, under every screen.
    // mend: they were MAIN's own, so the country that TEAMSELECT, TRACK SELECT, QR GRID
    // and RACE WEEKEND put on the flag picture was never seen.
    g_BackdropBands[0] = fe_NewFlag(g_PageBackdrop, "backgd", 5, -10, 24, 532, 35, FE_GADGET_ANIMATE);
    g_BackdropBands[1] = fe_NewFlag(g_PageBackdrop, "backgd", 5, -10, 396, 532, 35, FE_GADGET_ANIMATE);
    g_MainFlag = fe_NewFlag(g_PageBackdrop, fe_LanguageFlagName(), 1, 0, 0, 180, 140, 0);
  }
  fe_SendMessage(g_PageBackdrop, FE_MSG_SET_COLOUR, 0x5A5A5A);
  return 1;
}

void fe_ShowBackdropBands(int shown) {
  for (fe_Gadget* band : g_BackdropBands) fe_SendMessage(band, FE_MSG_SET_TEXTURE, fe_Ptr(shown ? "backgd" : nullptr), 5);
}

int fe_BuildNoiseMaster() {
  if (!g_PageNoiseMaster) g_PageNoiseMaster = fe_NewPage(nullptr, nullptr, 0, 0, 512, 512, 0, "NOISEMASTER");
  if (!g_PageNoiseMaster) return 0;
  fe_SendMessage(g_PageNoiseMaster, FE_MSG_SET_COLOUR, 0x606060);
  return 1;
}

int fe_BuildMainPage() {
  // The ring's page under the master page, then MAIN with the ring's caption (its bands
  // and flag picture are the backdrop's).
  if (!fe_BuildMainRing(g_PageMaster)) return 0;
  g_PageMain = fe_NewPage(g_PageMaster, nullptr, 0, 0, 512, 512, 0, "MAIN");
  if (!g_PageMain) return 0;
  return fe_BuildMainCaption(g_PageMain);
}

int fe_BuildPages(const char** failed) {
  struct Step {
    const char* name;
    int (*build)();
  };
  static const Step kSteps[] = {
      {"MASTER", [] { return (g_PageMaster = fe_NewPage(nullptr, nullptr, 0, 0, 0, 0, 0, "MASTER")) != nullptr ? 1 : 0; }},
      {"PADBACKDROP", fe_BuildPadBackdrop},
      {"BACKDROP", fe_BuildBackdrop},
      {"NOISEMASTER", fe_BuildNoiseMaster},
      {"MAIN", fe_BuildMainPage},
      // The race set-up screens.
      {"RACE", [] { return fe_NewRacePage(g_PageMaster) ? 1 : 0; }},
      {"NUM PLAYERS", [] { return fe_NewNumPlayersPage(g_PageMaster) ? 1 : 0; }},
      {"NUM LAPS", [] { return fe_NewQuickLapsPage(g_PageMaster) ? 1 : 0; }},
      {"NUM LAPS", [] { return fe_NewTimeAttackLapsPage(g_PageMaster) ? 1 : 0; }},
      {"QUICKRACE", [] { return fe_NewQuickRacePage(g_PageMaster) ? 1 : 0; }},
      {"SELECT MODE", [] { return fe_NewSelectModePage(g_PageMaster) ? 1 : 0; }},
      {"SELECT CAR", [] { return fe_NewSelectCarPage(g_PageMaster) ? 1 : 0; }},
      {"TEAMSELECT", [] { return fe_NewTeamSelectPage(g_PageMaster) ? 1 : 0; }},
      {"ENTER NAME", [] { return fe_NewEnterNamePage(g_PageMaster) ? 1 : 0; }},
      {"TRACK SELECT", [] { return fe_NewTrackSelectPage(g_PageMaster) ? 1 : 0; }},
      {"SHOW TRACK", [] { return fe_NewShowTrackPage(g_PageMaster) ? 1 : 0; }},
      {"QR GRID", [] { return fe_NewQrGridPage(g_PageMaster) ? 1 : 0; }},
      {"OPTIONS", [] { return fe_BuildOptionsPage(g_PageMaster); }},
      {"RACE WEEKEND", [] { return fe_NewRaceWeekendPage(g_PageMaster) && fe_NewSeasonEndPage(g_PageMaster) ? 1 : 0; }},
      {"STANDINGS", [] {
         return fe_NewResultsPage(g_PageMaster) && fe_NewDriverChampPage(g_PageMaster) &&
                        fe_NewConstructorChampPage(g_PageMaster)
                    ? 1
                    : 0;
       }},
      {"GALLERY", [] { return fe_BuildGalleryPages(g_PageMaster); }},
      {"shared textures", fe_LoadSharedTextures},
      {"track outlines", fe_LoadTrackOutlines},
      {"MEM CARD", fe_BuildCardPages},
      {"QUICKLOAD", [] { return fe_NewQuickLoadPage(g_PageMaster) ? 1 : 0; }},
  };
  for (const Step& step : kSteps) {
    if (!step.build()) {
      *failed = step.name;
      return 0;
    }
  }
  // A loaded season that does not start its race at once goes on at its weekend.
  fe_SetWeekendEntry(fe_ScreenRaceWeekend, g_PageRaceWeekend, fe_ScreenRaceWeekend2, g_PageSeasonEnd);
  fe_AllocRenderBuffers();
  fe_ChooseStartScreen();
  g_FeButtons = 0;
  g_FePrevButtons = 0;
  return 1;
}

void fe_ReleasePages() {
  Destroy(g_PageMaster);
  g_PageMain = nullptr;
  g_PageRing = nullptr;
  g_MainFlag = nullptr;
  g_BackdropBands[0] = g_BackdropBands[1] = nullptr;
  fe_ForgetRacePages();
  fe_ForgetTeamPages();
  fe_ForgetTrackPages();
  fe_ForgetQrGridPage();
  g_PageOptions = nullptr;
  g_PageRaceWeekend = g_PageSeasonEnd = nullptr;
  g_PageResults = g_PageDriverChamp = g_PageConstructorChamp = nullptr;
  g_PageGallery = g_PageGallery2 = g_PageCredits = nullptr;
  fe_ForgetQuickLoad();
  Destroy(g_PagePadBackdrop);
  fe_ForgetPrompts();
  Destroy(g_PageBackdrop);
  Destroy(g_PageNoiseMaster);
  fe_FreeSharedTextures();
  fe_ReleaseTrackOutlines();
  fe_FreeRenderBuffers();
}

namespace {

// The grid qualifying left in g_GridOrder becomes the entrants' order, so that QR GRID
// shows it and the race starts from it. Only a whole order is taken (every driver once):
// a damaged one would drop drivers from the season's entrants for good.
void TakeQualifyingOrder() {
  bool seen[kRosterDrivers] = {};
  for (const int driver : g_GridOrder) {
    if (driver < 0 || driver >= kRosterDrivers || seen[driver]) {
      std::printf("Qualifying order damaged (driver %d): the grid keeps the entrants' order\n", driver);
      return;
    }
    seen[driver] = true;
  }
  for (int i = 0; i < kRosterDrivers; ++i) g_SeasonDrivers[i] = g_GridOrder[i];
}

}  // namespace

void fe_ChooseStartScreen() {
  const int mode = g_GameMode >= 0 && g_GameMode < kFeGameModes ? g_GameMode : 0;
  if (g_WeekendWord == 6 && mode == 0) g_WeekendWord = -1;
  if (g_WeekendWord == 6 && mode == 4) {
    // The season's race is over: the set-up kept through this weekend is dropped (and
    // keeping starts again), and the next weekend is at the next track.
    fe_KeepGarageSetup(0);
    fe_KeepGarageSetup(1);
    g_WeekendWord = -1;
    ++g_ModeTrack[4];
  }
  if (g_WeekendWord == -1) {
    if (g_ModeTrack[mode] == kFrontEndTracks) {
      fe_SetScreen(fe_ScreenRaceWeekend2, g_PageSeasonEnd);
    } else if (mode == 4 && g_ChampSessions != 0) {
      // The season goes on: the next track's page, then its weekend.
      fe_SetScreen(fe_ScreenShowTrack, g_PageShowTrack);
    } else {
      g_MainMenuActive = 1;
      g_SeasonSeed = crt::rand() & 0x3FFF;
      fe_SetScreen(nullptr, g_PageMain);
    }
    return;
  }
  if (g_WeekendSession == 4) {
    // Qualifying is over: its grid, read-only, before the weekend goes on.
    TakeQualifyingOrder();
    g_QuickRaceWord = 1;
    fe_SetScreen(fe_ScreenQrGrid, g_PageQrGrid);
    return;
  }
  fe_SetScreen(fe_ScreenRaceWeekend, g_PageRaceWeekend);
}

void fe_ForgetPages() {
  g_PageMaster = g_PagePadBackdrop = g_PageBackdrop = g_PageNoiseMaster = g_PageMain = nullptr;
  g_BackdropBands[0] = g_BackdropBands[1] = nullptr;
  fe_ForgetRacePages();
  fe_ForgetTeamPages();
  fe_ForgetTrackPages();
  fe_ForgetQrGridPage();
}
