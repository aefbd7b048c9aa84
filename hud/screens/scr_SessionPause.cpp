#include "hud/screens/scr_SessionPause.h"

namespace {

scr_SessionPause* s_pLive = nullptr;

}  // namespace

scr_SessionPause::scr_SessionPause(sv_RaceState* state) : m_pRaceState(state) { s_pLive = this; }

scr_SessionPause::~scr_SessionPause() {
  if (s_pLive == this) s_pLive = nullptr;
}

void scr_SessionPause::RefreshAll() {
  if (s_pLive != nullptr) s_pLive->Refresh();
}

scr_SessionPause* scr_SessionPause::Live() { return s_pLive; }

void scr_SessionPause::ForgetMachine() { s_pLive = nullptr; }
