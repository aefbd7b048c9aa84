#include "frontend/screens/fe_ScreenBootCardCheck.h"

#include <cstdio>
#include <cstring>

#include "core/maths/math_Float.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/card/mc_SaveFiles.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/helpers/fe_Helpers.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_ScreenOptions.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "frontend/screens/fe_StartUpScreens.h"

namespace {

constexpr int kContinue = 2;  // the selection row for continuing without a card
constexpr int kScanWait = 40;

fe_Gadget* s_Page = nullptr;
fe_Gadget* s_Title = nullptr;
fe_Gadget* s_Status = nullptr;
fe_Gadget* s_PortLabel[2] = {};
fe_Gadget* s_Continue = nullptr;
// What shows the chosen row: a box round it, the animated "lodsav" marker beside it and
// the "flipflop" highlight under its label.
fe_Gadget* s_Box = nullptr;
fe_Gadget* s_Marker = nullptr;
fe_Gadget* s_Flip = nullptr;

int s_Result[2] = {};
OptionsRecord s_Options[2];
int s_Selection = kContinue;
int s_Fresh = 1;
// The scan: -1 done; otherwise the frame count of the presence and data passes.
int s_Scan = 0;
int s_Waiting = 0;
int s_Frame = 0;
int s_Asked = -1;  // the row a popup was opened for, -1 none
int s_Seen[2] = {};  // a present, formatted card found by the presence pass
int s_DataPort = 0;  // the data pass: the port at work (2 done) and its step
int s_DataStep = 0;
u8 s_IconProbe[kMcIconSysSize];

bool Selectable(int port) { return s_Result[port] >= 2 && s_Result[port] != 255; }

void SetText(fe_Gadget* g, int id) { fe_SendMessage(g, FE_MSG_SET_WIDE_TEXT, fe_Ptr(loc_StringTable::Get()->GetString(id))); }

// Puts the box, the marker and the highlight on the chosen row: a port's card, number
// and label, or the line for going on without a card; off the page while the cards are
// scanned (-1).
void ShowChoice(int row) {
  int boxX = 600, boxY = 600, boxW = 0, boxH = 0, markX = 600, markY = 600, flipX = 600, flipY = 600;
  if (row == 0 || row == 1) {
    const int x = 200 * row;
    boxX = x + 84, boxY = 112, boxW = 96, boxH = 146;
    markX = x + 56, markY = 140;
    flipX = x + 62, flipY = 222;
  } else if (row == kContinue) {
    boxX = 48, boxY = 322, boxW = 416, boxH = 32;
    markX = 20, markY = 326;
    flipX = 52, flipY = 320;
  }
  fe_SendMessage(s_Box, FE_MSG_SET_POS, boxX, boxY);
  fe_SendMessage(s_Box, FE_MSG_SET_SIZE, boxW, boxH);
  fe_SendMessage(s_Marker, FE_MSG_SET_POS, markX, markY);
  fe_SendMessage(s_Flip, FE_MSG_SET_POS, flipX, flipY);
}

void StartScan() {
  s_Result[0] = s_Result[1] = 0;
  s_Seen[0] = s_Seen[1] = 0;
  s_DataPort = 0;
  s_DataStep = 0;
  s_Scan = 0;
  s_Waiting = 0;
  SetText(s_Status, 688);
  fe_SendMessage(s_Continue, FE_MSG_SET_TEXT, 0);
  ShowChoice(-1);
}

// One frame of the scan: the presence pass checks port 1, 0, then 1 again, each after
// kScanWait frames and once the port is idle; then the data pass reads the seen cards,
// port 0 then port 1, each step once the port is idle again.
void Scan() {
  if (!fe_ControllerConnected()) {
    if (++s_Waiting == 120) SetText(s_Status, 697);
    return;
  }
  if (s_Scan < 3 * kScanWait) {
    ++s_Scan;
    static const int kOrder[3] = {1, 0, 1};
    for (int step = 0; step < 3; ++step) {
      if (s_Scan == kScanWait * (step + 1)) {
        const int port = kOrder[step];
        if (!mc_Manager::IsIdle(port)) {
          --s_Scan;
          return;
        }
        s_Seen[port] = 0;
        s_Result[port] = 0;
        if (mc_Manager::IsCardPresent(port)) {
          if (mc_Manager::IsFormatted(port)) s_Seen[port] = 1;
          else s_Result[port] = 255;
        }
      }
    }
    if (s_Scan < 3 * kScanWait) return;
    s_DataPort = 0;
    s_DataStep = 0;
  }
  // The data pass: the icon file tells whether the save directory is there; then the
  // card's saved options become the port's buffer.
  while (s_DataPort < 2) {
    const int port = s_DataPort;
    if (!s_Seen[port]) {
      ++s_DataPort;
      continue;
    }
    if (!mc_Manager::IsIdle(port)) return;
    if (s_DataStep == 0) {
      mc_Manager::RequestLoad(port, mc_IconFileName(g_Region), mc_Manager::kKindGame, s_IconProbe, sizeof s_IconProbe);
      s_DataStep = 1;
      return;
    }
    if (s_DataStep == 1) {
      if (mc_Manager::HasFailed()) {
        s_Result[port] = mc_Manager::GetFreeBytes(port) > 81919 ? 2 : 1;
      } else {
        mc_Manager::RequestLoad(port, "options", mc_Manager::kKindOptions, &s_Options[port], sizeof(OptionsRecord));
        s_DataStep = 2;
        return;
      }
    } else if (mc_Manager::HasFailed()) {
      s_Result[port] = 3;
    } else {
      // mend: the options were taken as they came from the card; a field out of its
      // range now falls back to the value the program starts with.
      mc_RepairOptions(&s_Options[port], g_Region);
      s_Result[port] = 4;
    }
    ++s_DataPort;
    s_DataStep = 0;
  }
  s_Scan = -1;
  SetText(s_Title, 883);
  fe_SendMessage(s_Title, FE_MSG_CENTRE, 0, 512);
  for (int port = 0; port < 2; ++port) {
    static const int kStatus[] = {887, 881, 880, 879, 879};
    const int r = s_Result[port];
    SetText(s_PortLabel[port], r == 255 ? 882 : kStatus[r > 4 ? 0 : r]);
    fe_SendMessage(s_PortLabel[port], FE_MSG_SET_COLOUR, Selectable(port) ? 0x7F7F7F : 0x141414);
  }
  s_Selection = Selectable(0) ? 0 : Selectable(1) ? 1 : kContinue;
  SetText(s_Status, s_Selection == kContinue ? (Selectable(0) || Selectable(1) ? 874 : 878) : 879);
  SetText(s_Continue, Selectable(0) || Selectable(1) ? 876 : 877);
  ShowChoice(s_Selection);
}

// mend: the question about a card named no card and had only its first line; it names
// the card (" %d?" with its number, in Japan the port's own text) over its two lines.
void AskAboutCard(int port) {
  loc_StringTable* strings = loc_StringTable::Get();
  static char16_t question[160];
  if (g_Region == 2) {
    fe_WStrCopy(question, 160, strings->GetString(port == 1 ? 827 : 826));
  } else {
    fe_WStrCopy(question, 160, strings->GetString(826));
    char number[16];
    std::snprintf(number, sizeof number, " %d?", port + 1);
    fe_WStrCatNarrow(question, 160, number);
  }
  fe_MessageBox(question, strings->GetString(809), strings->GetString(810), 0, port, -1);
}

void End(int port) {
  g_SaveCardPort = static_cast<std::uint8_t>(port < 0 ? 255 : port);
  // mend: the card's options became g_Options only, so the last-saved copy kept the
  // start values: the season's last page then put those in force (losing the gallery's
  // earlier unlocks) and a save from its card page wrote them over the card's options.
  if (port >= 0 && s_Result[port] == 4) g_Options = g_OptionsLastSaved = s_Options[port];
  fe_ApplyVolumes();
  g_CardCheckLoop = 0;
}

}  // namespace

int fe_BuildBootCardPage(fe_Gadget* master) {
  s_Page = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, "MEM CARD");
  if (!s_Page) return 0;
  const bool japan = g_Region == 2;
  for (int port = 0; port < 2; ++port) {
    fe_Gadget* card = fe_NewPicture(s_Page, "memcard1", 100 + 200 * port, 120, 64, 64, FE_GADGET_APPEND);
    fe_SendMessage(card, FE_MSG_SET_COLOUR, 0x6B7F);
    if (japan) fe_SendMessage(card, FE_MSG_SET_POS, 600, 120);
    // Under the card a small card and the port's number: in Japan, without the large
    // cards, these tell the two ports apart.
    fe_NewPicture(s_Page, "memcard1", 100 + 200 * port, 190, 32, 32, FE_GADGET_APPEND);
    fe_NewPicture(s_Page, port == 0 ? "one" : "two", 132 + 200 * port, 190, 32, 32, FE_GADGET_APPEND);
    s_PortLabel[port] = fe_NewText(s_Page, 70 + 200 * port, 230, "", g_FeFonts[0], FE_GADGET_APPEND);
  }
  s_Title = fe_NewText(s_Page, 0, 60, "", g_FeFonts[2], FE_GADGET_APPEND);
  s_Status = fe_NewText(s_Page, 60, 290, "", g_FeFonts[1], FE_GADGET_APPEND);
  s_Continue = fe_NewText(s_Page, 60, 330, "", g_FeFonts[1], FE_GADGET_APPEND);
  // mend: nothing on the page showed which card was chosen; the chosen row has a box,
  // a marker and a highlight. The last children are drawn first, under the rest.
  s_Marker = fe_NewSprite(s_Page, "lodsav", 60, 600, 600, 24, 24, FE_GADGET_APPEND | FE_GADGET_ANIMATE);
  s_Flip = fe_NewPicture(s_Page, "flipflop", 600, 600, 65, 36, FE_GADGET_APPEND);
  s_Box = fe_NewBox(s_Page, 600, 600, 0, 0, FE_GADGET_APPEND);
  if (!s_Marker || !s_Flip || !s_Box) return 0;
  // The highlight band behind the title and the cards, four strips across the page,
  // drawn under everything else.
  static const char* const kStrips[4] = {"highl_a", "highl_b", "highl_c", "highl_d"};
  for (int i = 0; i < 4; ++i)
    if (!fe_NewPicture(s_Page, kStrips[i], 128 * i, 52, 128, 128, FE_GADGET_APPEND)) return 0;
  fe_SendMessage(s_Flip, FE_MSG_SET_ALPHA, 64);
  // A box adds its colour to what lies under it: a gold tint over the chosen row.
  fe_SendMessage(s_Box, FE_MSG_SET_COLOUR, 0x00202C);
  fe_SendMessage(s_Box, FE_MSG_SET_ALPHA, 128);
  return 1;
}

fe_Gadget* fe_BootCardPage() { return s_Page; }

int fe_BootCardResult(int port) { return port == 0 || port == 1 ? s_Result[port] : 0; }

int fe_ScreenBootCardCheck(int entering) {
  loc_StringTable* strings = loc_StringTable::Get();
  if (entering) {
    fe_SetButtonPrompts(nullptr, nullptr, strings->GetString(755), strings->GetString(738));
    for (int port = 0; port < 2; ++port) {
      mc_Manager::Cancel(port);
      mc_Manager::ClearCardChanged(port);
      s_Options[port] = g_Options;
    }
    s_Fresh = 1;
    s_Frame = 0;
    s_Asked = -1;
    StartScan();
    return 0;
  }
  ++s_Frame;
  // An answer to the question asked.
  if (s_Asked >= 0) {
    const int row = s_Asked;
    s_Asked = -1;
    if (g_PopupAnswer == 1) {
      End(row == kContinue ? -1 : row);
      return 0;
    }
    StartScan();
    return 0;
  }
  for (int port = 0; port < 2; ++port) {
    const bool gone = s_Scan < 0 && s_Result[port] != 0 && !mc_Manager::PeekCardPresent(port);
    if (mc_Manager::IsCardChanged(port) || gone) {
      mc_Manager::ClearCardChanged(port);
      StartScan();
    }
  }
  if (s_Scan >= 0) {
    Scan();
    return 0;
  }
  if (s_Selection == kContinue)
    fe_SendMessage(s_Continue, FE_MSG_SET_ALPHA, static_cast<int>(96.0 + 32.0 * Double_Sin(s_Frame * 0.125)));
  const int before = s_Selection;
  if (fe_Pressed(FE_BUTTON_UP)) {
    if (s_Selection == kContinue && Selectable(1)) s_Selection = 1;
    else if (s_Selection != 0 && Selectable(0)) s_Selection = 0;
  }
  if (fe_Pressed(FE_BUTTON_DOWN)) {
    if (s_Selection == 0 && Selectable(1)) s_Selection = 1;
    else s_Selection = kContinue;
  }
  if (s_Selection != before) {
    s_Fresh = 0;
    fe_PlaySound(0);
    ShowChoice(s_Selection);
  }
  if (fe_AcceptPressed()) {
    fe_PlaySound(1);
    if (s_Selection == kContinue && s_Fresh && !Selectable(0) && !Selectable(1)) {
      s_Fresh = 0;
      StartScan();
      return 0;
    }
    s_Asked = s_Selection;
    if (s_Selection == kContinue) fe_MessageBox(strings->GetString(915), strings->GetString(963), strings->GetString(964), 0, -1, -1);
    else AskAboutCard(s_Selection);
  }
  return 0;
}
