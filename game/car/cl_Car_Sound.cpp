// The client car as the race's sound source: the car state of each drawn frame and the
// one-shot reports of its record, all through the sound interface.
#include <cstring>

#include "core/maths/math_Float.h"
#include "game/car/cl_Car.h"
#include "server/physics/sim_Setup.h"
#include "soundclient/snd_Interface.h"

namespace {

static_assert(sizeof(cl_SoundState) == sizeof(snd_CarState), "the car's sound state is command 63's record");

}  // namespace

void cl_Car::UpdateSound() {
  cl_SoundState& s = m_SoundState;
  s.gear = static_cast<std::int16_t>(m_Record.gear);
  // A stopped engine (stalled, out of fuel, broken) is silent even while its speed still
  // follows the gearbox; so is a car that is not shown.
  s.engineSpeed = static_cast<std::int16_t>(m_Shown && m_EngineRunning ? Float_ToInt(m_Record.engineSpeed) : 0);
  s.throttle = static_cast<std::int16_t>(Float_ToInt(m_Record.throttle * 1024.0f));
  s.trackPoint = m_TrackLinePoint;
  for (int i = 0; i < 4; ++i) {
    s.surface[i] = static_cast<std::uint8_t>(m_Record.surface[i]);
    s.wheelFlags[i] = m_WheelFlags[i];
  }
  for (int k = 0; k < 3; ++k) {
    s.velocity[k] = Float_ToInt(m_Record.velocity[k]);
    s.position[k] = Float_ToInt(m_Body.m[3][k]);
    s.axisX[k] = Float_ToInt(m_Body.m[0][k] * 4096.0f);
    s.axisY[k] = Float_ToInt(m_Body.m[1][k] * 4096.0f);
    s.axisZ[k] = Float_ToInt(m_Body.m[2][k] * 4096.0f);
  }
  if (m_RearScrape) m_SoundFlags |= kSoundRearScrape;
  if (m_Record.throttle > 0.01f) m_SoundFlags |= kSoundThrottle;
  s.flags = m_SoundFlags;
  snd_CarState state;
  std::memcpy(&state, &s, sizeof state);
  snd_Interface::Get()->SetCarState(state);
  m_SoundFlags = 0;
}

void cl_Car::ClaimSoundSlot() { snd_Interface::Get()->CallInt(snd::kClaimCar, SoundId()); }

void cl_Car::SendSetupToSound() {
  snd_CarInfo info{};
  if (m_pEntry != nullptr && m_pEntry->pitPlan != nullptr) {
    const int stops = m_pEntry->pitPlan[0] < 4 ? m_pEntry->pitPlan[0] : 4;
    info.count = stops;
    for (int k = 1; k <= stops; ++k) info.values[k - 1] = m_pEntry->pitPlan[k];
  }
  snd_Interface* sound = snd_Interface::Get();
  sound->SetCarInfo(SoundId(), info);
  sound->SetCarParam(SoundId(), m_pEntry != nullptr && m_pEntry->aids != nullptr ? m_pEntry->aids->tyreChoice : 0);
}

void cl_Car::ReportContact(int kind, int directionCode, int impact, int other) {
  const snd_ContactReport report{SoundId(), kind, directionCode, impact, other, {0, 0, 0}};
  snd_Interface::Get()->ReportCarContact(report);
}

void cl_Car::ReportDamage(int part) { snd_Interface::Get()->ReportCarDamage(SoundId(), part); }
