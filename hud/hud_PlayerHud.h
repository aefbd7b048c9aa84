// The one-player HUD (render layer OverlayBack, 25): so far the rev counter with the
// speed read-out (origin 359, 354) and the gear and fuel gauge (origin 25, 370). It is
// the display mode's HUD through its gauge panel, and draws nothing while the panel's
// visible word is 0. Its owner hands it the car's readings each frame.
#pragma once

#include "hud/hud_GaugePanel.h"
#include "hud/hud_GearFuelGauge.h"
#include "hud/hud_RevCounter.h"
#include "render/scene/scn_Renderable.h"

class hud_PlayerHud : public scn_Renderable, public hud_GaugePanel {
 public:
  // What the HUD shows of the car and the session.
  struct Readout {
    float speed = 0.0f;        // m/s
    float rpm = 0.0f;          // engine speed
    float maximumRpm = 0.0f;   // the car's maximum engine speed (rad/s x 9.549296) - 200
    int gear = 0;              // -1 reverse, 0 neutral
    float fuel = 0.0f;         // the car's fuel units
    float fuelPerLap = 1.0f;   // the track's fuel use per lap
    int soundId = 0;           // the car's sound source
    int raceMs = 0;            // the race clock in whole milliseconds
    int timeAttack = 0;        // a time-attack session shows no fuel
  };

  hud_PlayerHud();
  ~hud_PlayerHud() override = default;
  void Draw() override;

  Readout m_Readout;
  hud_RevCounter m_RevCounter;
  hud_GearFuelGauge m_GearFuel;
};
