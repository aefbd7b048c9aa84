#include "frontend/screens/fe_ScreenBootCardCheck.h"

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
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/runtime/fe_Runtime.h"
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

void StartScan() {
  s_Result[0] = s_Result[1] = 0;
  s_Seen[0] = s_Seen[1] = 0;
  s_DataPort = 0;
  s_DataStep = 0;
  s_Scan = 0;
  s_Waiting = 0;
  SetText(s_Status, 688);
  fe_SendMessage(s_Continue, FE_MSG_SET_TEXT, 0);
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
}

void End(int port) {
  g_SaveCardPort = static_cast<std::uint8_t>(port < 0 ? 255 : port);
  if (port >= 0 && s_Result[port] == 4) g_Options = s_Options[port];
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
    fe_NewPicture(s_Page, port == 0 ? "one" : "two", 120 + 200 * port, 190, 32, 32, FE_GADGET_APPEND);
    s_PortLabel[port] = fe_NewText(s_Page, 70 + 200 * port, 230, "", g_FeFonts[0], FE_GADGET_APPEND);
  }
  s_Title = fe_NewText(s_Page, 0, 60, "", g_FeFonts[2], FE_GADGET_APPEND);
  s_Status = fe_NewText(s_Page, 60, 290, "", g_FeFonts[1], FE_GADGET_APPEND);
  s_Continue = fe_NewText(s_Page, 60, 330, "", g_FeFonts[1], FE_GADGET_APPEND);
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
    else fe_MessageBox(strings->GetString(826), nullptr, nullptr, 0, s_Selection, -1);
  }
  return 0;
}
