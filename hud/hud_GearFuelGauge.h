// The gear digit and the fuel needle with its low-fuel warning light of the one-player
// HUD, on HUD bits A (backdrop) and C (needle and light). The needle's full scale of 54
// units is 40 laps of fuel; under 2 laps the light blinks red (333 ms plain, 333 ms
// red) and the sound module hears of the fuel.
#pragma once

#include "platform/ee/eetypes.h"

class TextObject;

class hud_GearFuelGauge {
 public:
  hud_GearFuelGauge();
  ~hud_GearFuelGauge();
  hud_GearFuelGauge(const hud_GearFuelGauge&) = delete;
  hud_GearFuelGauge& operator=(const hud_GearFuelGauge&) = delete;

  void Build(int x, int y);
  // gear -1 reverse, 0 neutral; fuel in the car's units; fuelPerLap the track's use per
  // lap; raceMs the race clock in whole milliseconds; soundId the car's sound source. A
  // time-attack session shows no fuel.
  void Draw(int soundId, int timeAttack, float fuelPerLap, int raceMs, int gear, float fuel);

  // "R", "N" or the gear's number.
  static void GearText(char* out, int size, int gear);
  // The needle's offset, 0 to 54.
  static int NeedleOffset(float fuel, float fuelPerLap);
  // Laps of fuel left (a track without fuel use never runs dry).
  static float LapsOfFuel(float fuel, float fuelPerLap);

  float BlinkTime() const { return m_BlinkTime; }
  u32 WarningColour() const { return m_WarningColour; }

 private:
  int m_OriginX = 0;
  int m_OriginY = 0;
  TextObject* m_pFuelLabel;
  TextObject* m_pGearDigit;
  void* m_pBackdropList = nullptr;
  float m_BlinkTime = 0.0f;
  u32 m_WarningColour = 0x7F7F7F7Fu;
};
