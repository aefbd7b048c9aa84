#include "frontend/screens/fe_ScreenPopup.h"

#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/helpers/fe_Helpers.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/runtime/fe_Runtime.h"

int g_PopupAnswer = 0;

namespace {

constexpr int kLineSize = 100;
char16_t s_Lines[3][kLineSize] = {};
int s_Kind = 1;
int s_Port = -1;
FEGFont* s_Font = nullptr;
fe_ScreenHandler s_Saved = nullptr;
int s_Open = 0;
int s_CardWasPresent = 0;
fe_Gadget* s_Box = nullptr;  // a group over the page holding the popup's gadgets
fe_Gadget* s_Answers[2] = {};
fe_Gadget* s_Highlight = nullptr;

void ShowAnswer() {
  for (int i = 0; i < 2; ++i) fe_SendMessage(s_Answers[i], FE_MSG_SET_COLOUR, (i == 0) == (g_PopupAnswer == 0) ? 0x6B7F : 0x7F7F7F);
  fe_SendMessage(s_Highlight, FE_MSG_SET_POS, g_PopupAnswer == 0 ? 204 : 288, 312);
}

void Close(int answer) {
  g_PopupAnswer = answer;
  fe_UnlinkGadget(s_Box);
  fe_SendMessage(s_Box, FE_MSG_DESTROY);
  s_Box = nullptr;
  s_Answers[0] = s_Answers[1] = s_Highlight = nullptr;
  s_Open = 0;
  g_ScreenHandler = s_Saved;
}

void Build() {
  loc_StringTable* strings = loc_StringTable::Get();
  s_Box = fe_CreateGadget(g_ScreenRoot, FE_KIND_GROUP, 0, 0, 0, 0, 0);
  int widest = 0;
  for (auto& line : s_Lines) {
    int w = 0, h = 0;
    fe_MeasureText(line, s_Font, &w, &h);
    if (w > widest) widest = w;
  }
  const int width = widest + 60;
  const int left = 256 - width / 2;
  // Created in drawing order's reverse: each new gadget is drawn over the ones before.
  fe_NewBox(s_Box, 0, 0, 512, 512, FE_GADGET_APPEND);
  fe_Gadget* shade = s_Box->child;
  fe_SendMessage(shade, FE_MSG_SET_COLOUR, 0);
  fe_SendMessage(shade, FE_MSG_SET_ALPHA, 32);
  fe_NewPicture(s_Box, "popup1", left - 64, 176, 128, 128, 0);
  fe_NewPicture(s_Box, "popup2", left + 64, 176, width - 128 > 0 ? width - 128 : 1, 128, 0);
  // mend: the right end was placed with its pivot 64 units past the box's right edge and
  // drawn at the three quarters of its width a rotated sprite takes, so it stood 80 units
  // clear of the middle, partly off the screen. It is made 171 wide (128 once narrowed)
  // with its pivot at its centre on the box's right edge: the mirror of the left end.
  fe_NewPivotSprite(s_Box, "popup1", left + width, 240, 171, 128, 85, 64, 180, FE_GADGET_ROTATED);
  const int ys[3] = {200, 225, 245};
  for (int i = 0; i < (s_Kind == 1 ? 1 : 3); ++i) {
    fe_Gadget* t = fe_NewWideText(s_Box, 0, ys[i], s_Lines[i], s_Font, 0);
    fe_SendMessage(t, FE_MSG_CENTRE, 0, 512);
  }
  if (s_Kind == 0) {
    s_Highlight = fe_NewPicture(s_Box, "flipflop", 204, 312, 65, 36, 0);
    fe_SendMessage(s_Highlight, FE_MSG_SET_ALPHA, 64);
    s_Answers[0] = fe_NewWideText(s_Box, 214, 320, strings->GetString(687), s_Font, 0);
    s_Answers[1] = fe_NewWideText(s_Box, 298, 320, strings->GetString(686), s_Font, 0);
    fe_SetButtonPrompts(nullptr, strings->GetString(755), nullptr, strings->GetString(738));
    ShowAnswer();
  } else {
    fe_SetButtonPrompts(nullptr, nullptr, nullptr, strings->GetString(738));
  }
}

}  // namespace

void fe_OpenPopup(const char16_t* line1, const char16_t* line2, const char16_t* line3, int kind, int port, int font) {
  const char16_t* lines[3] = {line1, line2, line3};
  for (int i = 0; i < 3; ++i) fe_WStrCopy(s_Lines[i], kLineSize, lines[i] ? lines[i] : u"");
  s_Kind = kind;
  s_Port = port;
  s_Font = g_FeFonts[font >= 0 && font < FEGFont::kSlots ? font : 1];
  s_Saved = g_ScreenHandler;
  g_ScreenHandler = fe_ScreenPopup;
  g_PopupAnswer = 0;
  fe_ScreenPopup(1);
}

int fe_ScreenPopup(int entering) {
  if (entering) {
    s_Open = 1;
    g_PopupAnswer = 0;
    if (s_Port >= 0) {
      mc_Manager::ClearCardChanged(s_Port);
      s_CardWasPresent = mc_Manager::PeekCardPresent(s_Port);
    }
    Build();
    return 0;
  }
  if (s_Port >= 0 && (mc_Manager::IsCardChanged(s_Port) || (s_CardWasPresent && !mc_Manager::PeekCardPresent(s_Port)))) {
    Close(-1);
    return 0;
  }
  if (s_Kind == 0 && (fe_Pressed(FE_BUTTON_LEFT) || fe_Pressed(FE_BUTTON_RIGHT))) {
    g_PopupAnswer = 1 - g_PopupAnswer;
    fe_PlaySound(0);
    ShowAnswer();
  }
  if (fe_AcceptPressed()) {
    fe_PlaySound(1);
    Close(s_Kind == 0 ? g_PopupAnswer : 0);
  }
  return 0;
}

int fe_PopupOpen() { return s_Open; }

void fe_ForgetPopup() {
  s_Open = 0;
  s_Box = nullptr;
  s_Saved = nullptr;
  s_Answers[0] = s_Answers[1] = s_Highlight = nullptr;
  g_PopupAnswer = 0;
}
