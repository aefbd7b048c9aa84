/*
 * Shows the boot pages and runs the language and memory-card loops. Each timed page is a full
 * 512x512 page that is stepped, loads data behind it and is destroyed at the end. It records
 * g_VblankCount before the loading work, and ShowUntil fills only the rest, so load time counts
 * toward the 180 or 300 blanks instead of adding to them. The language choice and the card check
 * each build a master page, enter a screen with fe_SetScreen and call fe_Frame until their screen
 * clears its loop flag. They then destroy the master and null its pointer.
 */
#include "frontend/screens/fe_StartUpScreens.h"

#include "core/maths/math_Float.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "frontend/helpers/fe_Helpers.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_ScreenBootCardCheck.h"
#include "frontend/screens/fe_ScreenLanguage.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/gfx_LoadingScreen.h"
#include "server/race/info_DriverList.h"
#include "server/race/info_TeamList.h"
#include "server/race/info_TrackList.h"

int g_LanguageLoop = 0;
int g_CardCheckLoop = 0;

namespace {

fe_Gadget* s_LanguageMaster = nullptr;
fe_Gadget* s_CardMaster = nullptr;

fe_Gadget* FullPage(const char* texture, const char* name) {
  // With a null parent the page is its own root, so each caller destroys it when done.
  return fe_NewPage(nullptr, texture, 0, 0, 512, 512, 0, name);
}

// Shows the page frame by frame until count vertical blanks have passed since start.
void ShowUntil(fe_Gadget* page, int start, int count) {
  while (g_VblankCount - start < count) fe_ScreenStep(page);
}

void TickStep() { fe_Tick(); }
void TickWithPadStep() { fe_TickWithPad(); }

}  // namespace

const char* fe_WebAddressPicture(int region) {
  static const char* const kPictures[3] = {"webaddress_eu", "webaddress_us", "webaddress_jp"};
  // A region outside 0-2 gets region 0's picture.
  return kPictures[region >= 0 && region <= 2 ? region : 0];
}

void fe_ShowWebAddressScreen() {
  fe_Gadget* page = FullPage(fe_WebAddressPicture(g_Region), "WEBADDRESS");
  fe_ScreenStep(page);
  fe_ScreenStep(page);
  // Start is taken after the two steps, so those frames do not count toward the 180.
  const int start = g_VblankCount;
  LoadingScreen_Start();
  info_TrackList::Get();
  info_TeamList::Get();
  info_DriverList::Get();
  if (g_Region == 0) FEGFont::Init();
  ShowUntil(page, start, 180);
  fe_SendMessage(page, FE_MSG_DESTROY);
  fe_SyncGraphics();
  LoadingScreen_Start();
}

void fe_ShowLegalScreen() {
  fe_Gadget* page = FullPage(g_Region == 0 ? "legalscreen2" : "legalscreen_NTSC", "LEGAL");
  fe_WaitLoader();
  // Here start is taken before the two steps, so they do count toward the 180.
  const int start = g_VblankCount;
  fe_ScreenStep(page);
  fe_ScreenStep(page);
  LoadingScreen_Start();
  if (g_Region == 0) {
    loc_StringTable::Get()->LoadFile("Resource\\Languages.txt");
    loc_StringTable::Get()->GetString(0);
  }
  ShowUntil(page, start, 180);
  LoadingScreen_Start();
  fe_SendMessage(page, FE_MSG_DESTROY);
}

void fe_ShowLegalScreenNtsc() {
  fe_Gadget* page = FullPage("legal_new_NTSC", "LEGAL");
  const int start = g_VblankCount;
  fe_ScreenStep(page);
  fe_ScreenStep(page);
  ShowUntil(page, start, 300);
  LoadingScreen_Start();
  fe_SendMessage(page, FE_MSG_DESTROY);
}

fe_Gadget* fe_NewPressStartPage() { return FullPage(g_Region == 0 ? "pressstart" : "ntscpressstart", "START"); }

void fe_ShowFirstLoad() {
  fe_Gadget* page = fe_NewPressStartPage();
  fe_WaitLoader();
  // A fixed count of 30 frames; unlike the timed pages this wait is not measured in vertical
  // blanks.
  for (int i = 0; i < 30; ++i) fe_ScreenStep(page);
  LoadingScreen_BeginPhase(0, 282, 512, 4, 0x60606060, "firstload");
  fe_SendMessage(page, FE_MSG_DESTROY);
}

void fe_RunPressStart() {
  fe_Gadget* page = fe_NewPressStartPage();
  fe_ReadPad();
  fe_ReadPad();
  fe_Gadget* prompt = fe_NewWideText(page, 200, 350, loc_StringTable::Get()->GetString(703), g_FeFonts[1], 0);
  fe_SendMessage(prompt, FE_MSG_CENTRE, 0, 512);
  fe_WaitLoader();
  // The counter drops once per pass, so an idle wait ends after g_AttractFrames frames with it at
  // 0. Pressing start refills it, and the check after the loop uses that to play the sound only on
  // a real press.
  g_AttractCounter = g_AttractFrames;
  g_DemoRace = 0;
  for (int i = 0;; ++i) {
    fe_ReadPad();
    // A pulse between 0 and 128, about 50 frames long.
    fe_SendMessage(prompt, FE_MSG_SET_ALPHA, static_cast<int>(Double_Sin(i * 0.125) * 64.0 + 64.0));
    fe_ScreenStep(page);
    if (fe_Pressed(FE_BUTTON_START)) {
      g_AttractCounter = g_AttractFrames;
      break;
    }
    if (--g_AttractCounter <= 0) break;
  }
  if (g_AttractCounter > 0) fe_PlaySound(1);
  fe_SendMessage(page, FE_MSG_DESTROY);
}

int fe_BuildLanguagePages() {
  s_LanguageMaster = fe_NewPage(nullptr, nullptr, 0, 0, 0, 0, 0, "MASTER");
  // Each build step returns 0 on failure, and the steps after it are skipped.
  if (!s_LanguageMaster) return 0;
  if (!fe_BuildLanguagePage(s_LanguageMaster)) return 0;
  // The backdrop comes with its bands and the flag picture, which shows the language.
  if (!fe_BuildPadBackdrop() || !fe_BuildBackdrop()) return 0;
  fe_SetLanguageFlagGadget(g_MainFlag);
  if (!fe_BuildNoiseMaster()) return 0;
  static const char* const kHighlights[4] = {"highl_a", "highl_b", "highl_c", "highl_d"};
  // Four 128-wide pictures placed side by side cover x 0 to 512 at y 1092.
  for (int i = 0; i < 4; ++i) fe_NewPicture(g_PageBackdrop, kHighlights[i], 128 * i, 1092, 128, 128, 0);
  fe_AllocRenderBuffers();
  // Both button words start at 0, so the first frame sees no pressed buttons.
  g_FeButtons = 0;
  g_FePrevButtons = 0;
  return 1;
}

void fe_RunLanguageSelect() {
  fe_LoadTexturePack();
  // Region 1 gets language 0 with no pages built and no loop run.
  if (g_Region == 1) {
    g_Options.language = 0;
    return;
  }
  g_LanguageLoop = 1;
  fe_InstallInputHandlers();
  fe_BuildLanguagePages();
  fe_WaitLoader();
  fe_SetScreen(fe_ScreenLanguage, fe_LanguagePage());
  fe_SyncGraphics();
  // Both words start equal, so the first frame sees no change in the buttons.
  g_FePrevButtons = g_FeButtons;
  while (g_LanguageLoop) fe_Frame(TickStep);
  // In region 2 language 0 sets the string table to language 1.
  if (g_Region == 2 && g_Options.language == 0) loc_StringTable::Get()->SetLanguage(1);
  fe_SyncGraphics();
  fe_SendMessage(s_LanguageMaster, FE_MSG_DESTROY);
  s_LanguageMaster = nullptr;
  LoadingScreen_Start();
}

int fe_BuildCardCheckPages() {
  s_CardMaster = fe_NewPage(nullptr, nullptr, 0, 0, 512, 512, 0, "MASTER");
  if (!s_CardMaster) return 0;
  if (!fe_BuildBootCardPage(s_CardMaster)) return 0;
  fe_AllocRenderBuffers();
  g_FeButtons = 0;
  g_FePrevButtons = 0;
  return 1;
}

void fe_RunBootCardCheck() {
  fe_InstallInputHandlers();
  fe_BuildCardCheckPages();
  fe_WaitLoader();
  g_CardCheckLoop = 1;
  fe_SetScreen(fe_ScreenBootCardCheck, fe_BootCardPage());
  while (g_CardCheckLoop) fe_Frame(TickWithPadStep);
  // Only the card check fades out before its master is destroyed.
  fe_FadeOut(fe_TickWithPad);
  fe_SendMessage(s_CardMaster, FE_MSG_DESTROY);
  s_CardMaster = nullptr;
  fe_SyncGraphics();
  LoadingScreen_Start();
}

// The masters' pointers are only cleared here; no page is destroyed.
void fe_ForgetStartUpScreens() {
  g_LanguageLoop = 0;
  g_CardCheckLoop = 0;
  s_LanguageMaster = nullptr;
  s_CardMaster = nullptr;
}
