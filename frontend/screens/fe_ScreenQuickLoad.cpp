#include "frontend/screens/fe_ScreenQuickLoad.h"

#include "core/maths/math_Float.h"
#include "core/text/loc_StringTable.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/helpers/fe_GameSlot.h"
#include "frontend/helpers/fe_Helpers.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/runtime/fe_Screens.h"
#include "frontend/screens/fe_CardScreens.h"
#include "frontend/screens/fe_ScreenMain.h"

fe_Gadget* g_PageQuickLoad = nullptr;

namespace {

// The search: 0 wait for a card in port 0, 1 scan it, 2 take its newest save, 3-5 the
// same for port 1, 6 offer what was found.
struct Search {
  int state = 0;
  int wait = 0;            // frames left to wait for a card
  int bestPort = -1;       // the card of the newest save so far
  int bestSlot = 0;
  int bestDate[6] = {};    // its save date and time
  fe_GameSlotRecord best{};
  int seen[2] = {};        // a card was found in the port
  int frame = 0;
  int pulse = 0;           // the message line pulses while the search runs
};
Search s;
fe_Gadget* s_Message = nullptr;

const char16_t* Text(int id) { return loc_StringTable::Get()->GetString(id); }

void Start() {
  for (int port = 0; port < mc_Manager::kPorts; ++port) {
    // A scan of the other card may still be posted: its port goes idle when the card
    // call it is in returns.
    mc_Manager::Cancel(port);
    mc_Manager::ClearCardChanged(port);
  }
  fe_ResetSlotScan();
  g_CardIconFlags |= kCardIconShow;
  s = Search{};
  s.pulse = 1;
  s.wait = 120;
}

// Steps 0 and 3: wait for the port's card (once no request of either port is left).
void AwaitCard(int port) {
  fe_ResetSlotScan();
  if (!mc_Manager::IsIdle(0) || !mc_Manager::IsIdle(1)) return;
  if (mc_Manager::PeekCardPresent(port)) {
    s.seen[port] = 1;
    s.state = port == 0 ? 1 : 4;
  } else if (--s.wait <= 0) {
    s.state = port == 0 ? 3 : 6;
  }
}

// Steps 1 and 4: scan the card's nine slots.
void Scan(int port) {
  if (!mc_Manager::PeekCardPresent(port)) {
    s.state = port == 0 ? 3 : 6;
    return;
  }
  if (fe_ScanGameSlots(port)) ++s.state;
}

// Steps 2 and 5: a save later than the best so far becomes the best, so a save on port 1
// must be strictly later to replace one on port 0.
void TakeNewest(int port) {
  for (int slot = 0; slot < kFeGameSlots; ++slot) {
    const fe_GameSlotRecord* r = fe_SlotRecord(slot);
    if (!fe_SlotUsed(slot) || !r || r->first >= 2 || !fe_IsSaveNewer(*r, s.bestDate)) continue;
    s.bestPort = port;
    s.bestSlot = slot;
    s.best = *r;
    for (int i = 0; i < 6; ++i) s.bestDate[i] = r->date[i];
  }
  if (port == 0) s.wait = 80;
  ++s.state;
}

void Offer() {
  s.pulse = 0;
  fe_SendMessage(s_Message, FE_MSG_SET_ALPHA, 128);
  if (!s.seen[0] && !s.seen[1] && !mc_Manager::PeekCardPresent(0) && !mc_Manager::PeekCardPresent(1)) {
    fe_ShowErrorReport(-1, 594, nullptr, g_PageMain);
  } else if (s.bestPort < 0 || !mc_Manager::PeekCardPresent(s.bestPort) || mc_Manager::IsCardChanged(s.bestPort)) {
    fe_ShowErrorReport(-1, 599, nullptr, g_PageMain);
  } else {
    // mend: only the best save's port and date were kept, and LOADING SCREEN loads from
    // the slot cache, which port 1's scan had refilled: a newest save on port 0 loaded
    // port 1's record of that slot (another season, or an empty one). The record found
    // is kept and handed over with its slot.
    fe_OpenConfirmLoad(s.bestPort, s.bestSlot, s.best, nullptr, g_PageMain);
  }
}

}  // namespace

fe_Gadget* fe_NewQuickLoadPage(fe_Gadget* master) {
  g_PageQuickLoad = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, "QUICKLOAD");
  if (!g_PageQuickLoad) return nullptr;
  fe_SendMessage(g_PageQuickLoad, FE_MSG_SET_COLOUR, 0x606060);
  fe_Gadget* title = fe_NewWideText(g_PageQuickLoad, 0, 21, Text(459), g_FeFonts[2], FE_GADGET_APPEND);
  // The message line: the cards are being searched.
  s_Message = fe_NewWideText(g_PageQuickLoad, 0, 242, Text(596), g_FeFonts[1], FE_GADGET_APPEND);
  if (!title || !s_Message) return g_PageQuickLoad = nullptr;
  fe_SendMessage(title, FE_MSG_CENTRE, 0, 512);
  fe_SendMessage(s_Message, FE_MSG_CENTRE, 0, 512);
  return g_PageQuickLoad;
}

int fe_ScreenQuickLoad(int entering) {
  if (entering) {
    fe_SetButtonPrompts(nullptr, nullptr, nullptr, nullptr);
    g_FePrevButtons = g_FeButtons;
    Start();
    return 0;
  }
  if (s.pulse && (mc_Manager::IsCardChanged(0) || mc_Manager::IsCardChanged(1))) Start();
  switch (s.state) {
    case 0:
      AwaitCard(0);
      break;
    case 1:
      Scan(0);
      break;
    case 2:
      TakeNewest(0);
      break;
    case 3:
      AwaitCard(1);
      break;
    case 4:
      Scan(1);
      break;
    case 5:
      TakeNewest(1);
      break;
    default:
      if (s.pulse && s.frame > 87) {
        ++s.frame;
        Offer();
        return 0;
      }
      break;
  }
  if (s.pulse) {
    const int alpha = static_cast<int>(64.0 * Double_Sin(s.frame / 8.0)) + 64;
    fe_SendMessage(s_Message, FE_MSG_SET_ALPHA, alpha < 1 ? 1 : alpha);
  } else if (fe_Pressed(FE_BUTTON_TRIANGLE)) {
    fe_PlaySound(2);
    fe_ResetSlotScan();
    fe_GoToScreen(FE_SCREEN_MAIN);
  }
  ++s.frame;
  return 0;
}

int fe_QuickLoadState() { return s.state; }
int fe_QuickLoadBestPort() { return s.bestPort; }

void fe_ForgetQuickLoad() {
  g_PageQuickLoad = nullptr;
  s_Message = nullptr;
  s = Search{};
}
