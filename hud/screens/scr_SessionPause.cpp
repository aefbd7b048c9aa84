#include "hud/screens/scr_SessionPause.h"

#include "core/input/evt_EventSystem.h"
#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"

namespace {

scr_SessionPause* s_pLive = nullptr;

}  // namespace

scr_SessionPause::scr_SessionPause(sv_RaceState* state) : m_pRaceState(state) { s_pLive = this; }

scr_SessionPause::~scr_SessionPause() {
  if (s_pLive == this) s_pLive = nullptr;
}

void scr_SessionPause::SetGarageOpen(int open) {
  if (open == 1) {
    m_GarageOpen = 1;
    m_Visible = 0;
    inp_PadManager::Get()->ResetAll();
    inp_WheelManager::Get()->ResetAll();
    evt_EventSystem::Get()->SetDefaultHandlers();
  } else {
    m_Visible = 1;
    m_GarageOpen = 0;
  }
}

void scr_SessionPause::RefreshAll() {
  if (s_pLive != nullptr) s_pLive->Refresh();
}

scr_SessionPause* scr_SessionPause::Live() { return s_pLive; }

void scr_SessionPause::ForgetMachine() { s_pLive = nullptr; }
