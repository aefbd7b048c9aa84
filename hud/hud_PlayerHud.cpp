#include "hud/hud_PlayerHud.h"

hud_PlayerHud::hud_PlayerHud() : scn_Renderable(25), hud_GaugePanel(1000) {
  m_RevCounter.LoadRpmBars(359, 354);
  m_GearFuel.Build(25, 370);
}

void hud_PlayerHud::Draw() {
  if (!m_Visible) return;
  const Readout& r = m_Readout;
  m_RevCounter.Draw(r.speed, r.rpm, r.maximumRpm);
  m_GearFuel.Draw(r.soundId, r.timeAttack, r.fuelPerLap, r.raceMs, r.gear, r.fuel);
}
