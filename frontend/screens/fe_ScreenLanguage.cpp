/*
 * Runs the start-up language choice. fe_BuildLanguagePage makes the page and its rows;
 * fe_ScreenLanguage moves g_Options.language as the cursor and, on accept, clears the language
 * loop flag. The row count and names depend on g_Region: region 2 shows two rows and a wide
 * Japanese title. Show recolours the rows and retextures the flag gadget given through
 * fe_SetLanguageFlagGadget.
 */
#include "frontend/screens/fe_ScreenLanguage.h"

#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_StartUpScreens.h"

namespace {

constexpr int kEuropeanCount = 6;
constexpr const char16_t* kEuropean[kEuropeanCount] = {u"English",  u"Deutsch", u"Fran\u00e7ais",
                                                       u"Italiano", u"Espa\u00f1ol", u"Suomi"};
constexpr const char* kEuropeanFlags[kEuropeanCount] = {"uk", "germany", "france", "italy", "spain", "finland"};
constexpr const char16_t* kJapanese[2] = {u"Japanese", u"English"};
constexpr const char* kJapaneseFlags[2] = {"japan", "uk"};
// The Japanese title: "choose the commentator's voice".
constexpr char16_t kJapaneseTitle[] =
    u"\u30b3\u30e1\u30f3\u30c6\u30fc\u30bf\u30fc\u306e\u97f3\u58f0\u3092\u9078\u629e\u3057\u3066\u4e0b\u3055\u3044";

fe_Gadget* s_Page = nullptr;
fe_Gadget* s_Flag = nullptr;
fe_Gadget* s_Rows[kEuropeanCount] = {};
int s_Delay = 0;

// Two rows in region 2 and six elsewhere; the loops over shown rows use this count.
int Count() { return g_Region == 2 ? 2 : kEuropeanCount; }

void Show() {
  for (int i = 0; i < Count(); ++i)
    fe_SendMessage(s_Rows[i], FE_MSG_SET_COLOUR, i == g_Options.language ? 0x6B7F : 0x7F7F7F);
  fe_SendMessage(s_Flag, FE_MSG_SET_TEXTURE, fe_Ptr(fe_LanguageFlagName()), 1);
}

}  // namespace

const char* fe_LanguageFlagName() {
  const int i = g_Options.language;
  // In region 2 only language 1 gives "uk", and any other value gives "japan"; elsewhere an
  // out-of-range language falls back to entry 0.
  if (g_Region == 2) return kJapaneseFlags[i == 1 ? 1 : 0];
  return kEuropeanFlags[i >= 0 && i < kEuropeanCount ? i : 0];
}

int fe_BuildLanguagePage(fe_Gadget* master) {
  s_Page = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, "Language Select");
  if (!s_Page) return 0;
  const bool japan = g_Region == 2;
  fe_Gadget* title = japan ? fe_NewWideText(s_Page, 0, 150, kJapaneseTitle, g_FeFonts[2], FE_GADGET_APPEND)
                           : fe_NewText(s_Page, 0, 21, "Language Select", g_FeFonts[2], FE_GADGET_APPEND);
  fe_SendMessage(title, FE_MSG_CENTRE, 0, 512);
  // All six slots are cleared first, so rows past Count stay null.
  for (int i = 0; i < kEuropeanCount; ++i) s_Rows[i] = nullptr;
  for (int i = 0; i < Count(); ++i)
    s_Rows[i] = fe_NewWideText(s_Page, 35, 180 + 26 * i, japan ? kJapanese[i] : kEuropean[i], g_FeFonts[1],
                               FE_GADGET_APPEND);
  return 1;
}

fe_Gadget* fe_LanguagePage() { return s_Page; }

void fe_SetLanguageFlagGadget(fe_Gadget* flag) { s_Flag = flag; }

int fe_ScreenLanguage(int entering) {
  loc_StringTable* strings = loc_StringTable::Get();
  if (entering) {
    s_Delay = 30;
    // Each entry starts the cursor on the first row and holds accept off for 30 frames. In region
    // 2 the last prompt is a literal "OK".
    g_Options.language = 0;
    fe_SetButtonPrompts(strings->GetString(762), nullptr, nullptr, g_Region == 2 ? u"OK" : strings->GetString(738));
    Show();
    return 0;
  }
  if (s_Delay > 0) --s_Delay;
  int cursor = g_Options.language;
  // The cursor stops at the ends rather than wrapping; the options' language itself serves as the
  // cursor.
  if (fe_Pressed(FE_BUTTON_UP) && cursor > 0) --cursor;
  if (fe_Pressed(FE_BUTTON_DOWN) && cursor < Count() - 1) ++cursor;
  if (cursor != g_Options.language) {
    g_Options.language = cursor;
    fe_PlaySound(0);
    Show();
  }
  // Accept needs the delay spent and a connected controller. It clears g_LanguageLoop and sets
  // speedUnit to 0 only for the first row outside region 2, and to 1 otherwise.
  if (s_Delay == 0 && fe_AcceptPressed() && fe_ControllerConnected()) {
    g_LanguageLoop = 0;
    g_Options.speedUnit = cursor == 0 && g_Region != 2 ? 0 : 1;
    fe_PlaySound(1);
  }
  return 0;
}
