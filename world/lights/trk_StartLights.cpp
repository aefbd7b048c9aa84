#include "world/lights/trk_StartLights.h"

namespace {

trk_StartLights* s_pLights = nullptr;

}  // namespace

trk_StartLights* trk_StartLights::Get() {
  if (s_pLights == nullptr) s_pLights = new trk_StartLights;
  return s_pLights;
}

void trk_StartLights::Destroy() {
  delete s_pLights;
  s_pLights = nullptr;
}

void trk_StartLights::ForgetMachine() { s_pLights = nullptr; }

void trk_StartLights::AllOff() {
  for (int& lamp : m_Lamps) lamp = 0;
}

void trk_StartLights::SaveLamps() {
  for (int i = 0; i < kLamps; ++i) m_Saved[i] = m_Lamps[i];
  AllOff();
}

void trk_StartLights::RestoreLamps() {
  for (int i = 0; i < kLamps; ++i) m_Lamps[i] = m_Saved[i];
}

void trk_StartLights::SetLamps(int step, int on) {
  if (step < 0) step = 0;
  if (step > kLamps) step = kLamps;
  for (int i = 0; i < step; ++i) m_Lamps[i] = on ? 1 : 0;
}

void trk_StartLights::BuildFromScene(const info_Track* track) { AllOff(); }

int trk_StartLights::LitCount() const {
  int lit = 0;
  for (int lamp : m_Lamps) lit += lamp;
  return lit;
}
