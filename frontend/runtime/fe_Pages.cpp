#include "frontend/runtime/fe_Pages.h"

#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/helpers/fe_Helpers.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/outline/fe_TrackOutline.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_CardScreens.h"
#include "frontend/screens/fe_ScreenLanguage.h"
#include "frontend/screens/fe_ScreenMain.h"

fe_Gadget* g_PageMaster = nullptr;
fe_Gadget* g_PagePadBackdrop = nullptr;
fe_Gadget* g_PageBackdrop = nullptr;
fe_Gadget* g_PageNoiseMaster = nullptr;
fe_Gadget* g_PageMain = nullptr;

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
  if (!g_PageBackdrop) g_PageBackdrop = fe_NewPage(nullptr, "backdrop_ntsc", 0, 0, 512, 512, 0, "BACKDROP");
  if (!g_PageBackdrop) return 0;
  fe_SendMessage(g_PageBackdrop, FE_MSG_SET_COLOUR, 0x5A5A5A);
  return 1;
}

int fe_BuildNoiseMaster() {
  if (!g_PageNoiseMaster) g_PageNoiseMaster = fe_NewPage(nullptr, nullptr, 0, 0, 512, 512, 0, "NOISEMASTER");
  if (!g_PageNoiseMaster) return 0;
  fe_SendMessage(g_PageNoiseMaster, FE_MSG_SET_COLOUR, 0x606060);
  return 1;
}

int fe_BuildMainPage() {
  // MAIN: two bands of cloth across the top and the foot, and the language's flag.
  g_PageMain = fe_NewPage(g_PageMaster, nullptr, 0, 0, 512, 512, 0, "MAIN");
  if (!g_PageMain) return 0;
  fe_NewFlag(g_PageMain, "backgd", 5, -10, 24, 532, 35, FE_GADGET_ANIMATE);
  fe_NewFlag(g_PageMain, "backgd", 5, -10, 396, 532, 35, FE_GADGET_ANIMATE);
  fe_NewFlag(g_PageMain, fe_LanguageFlagName(), 1, 0, 0, 180, 140, 0);
  return 1;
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
      {"track outlines", fe_LoadTrackOutlines},
      {"MEM CARD", fe_BuildCardPages},
  };
  for (const Step& step : kSteps) {
    if (!step.build()) {
      *failed = step.name;
      return 0;
    }
  }
  fe_AllocRenderBuffers();
  fe_ChooseStartScreen();
  g_FeButtons = 0;
  g_FePrevButtons = 0;
  return 1;
}

void fe_ReleasePages() {
  Destroy(g_PageMaster);
  g_PageMain = nullptr;
  Destroy(g_PagePadBackdrop);
  fe_ForgetPrompts();
  Destroy(g_PageBackdrop);
  Destroy(g_PageNoiseMaster);
  fe_ReleaseTrackOutlines();
  fe_FreeRenderBuffers();
}

void fe_ChooseStartScreen() { fe_SetScreen(fe_ScreenMain, g_PageMain); }

void fe_ForgetPages() {
  g_PageMaster = g_PagePadBackdrop = g_PageBackdrop = g_PageNoiseMaster = g_PageMain = nullptr;
}
