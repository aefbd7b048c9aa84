// The client car as the race's sound source: the car state of each drawn frame and the
// one-shot reports of its record.
#include <cstring>

#include "game/car/cl_Car.h"
#include "game/car/cl_CarSoundLog.h"
#include "server/physics/sim_Setup.h"

namespace {

std::int32_t Truncate(float v) { return static_cast<std::int32_t>(v); }

}  // namespace

void cl_Car::UpdateSound() {
  cl_SoundState& s = m_SoundState;
  s.gear = static_cast<std::int16_t>(m_Record.gear);
  s.engineSpeed = static_cast<std::int16_t>(m_Shown ? static_cast<int>(m_Record.engineSpeed) : 0);
  s.throttle = static_cast<std::int16_t>(static_cast<int>(m_Record.throttle * 1024.0f));
  s.trackPoint = m_TrackLinePoint;
  for (int i = 0; i < 4; ++i) {
    s.surface[i] = static_cast<std::uint8_t>(m_Record.surface[i]);
    s.wheelFlags[i] = m_WheelFlags[i];
  }
  for (int k = 0; k < 3; ++k) {
    s.velocity[k] = Truncate(m_Record.velocity[k]);
    s.position[k] = Truncate(m_Body.m[3][k]);
    s.axisX[k] = Truncate(m_Body.m[0][k] * 4096.0f);
    s.axisY[k] = Truncate(m_Body.m[1][k] * 4096.0f);
    s.axisZ[k] = Truncate(m_Body.m[2][k] * 4096.0f);
  }
  if (m_RearScrape) m_SoundFlags |= kSoundRearScrape;
  if (m_Record.throttle > 0.01f) m_SoundFlags |= kSoundThrottle;
  s.flags = m_SoundFlags;
  cl_CarSoundLog::Get().SetCarState(s);
  m_SoundFlags = 0;
}

void cl_Car::SendSetupToSound() {
  std::int32_t plan[5] = {};
  if (m_pEntry != nullptr && m_pEntry->pitPlan != nullptr) {
    const int stops = m_pEntry->pitPlan[0] < 4 ? m_pEntry->pitPlan[0] : 4;
    plan[0] = stops;
    for (int k = 1; k <= stops; ++k) plan[k] = m_pEntry->pitPlan[k];
  }
  cl_CarSoundLog::Get().Command(15, SoundId(), plan[0]);
  QueueSound(16, SoundId(), m_pEntry != nullptr && m_pEntry->aids != nullptr ? m_pEntry->aids->tyreChoice : 0);
}

void cl_Car::ReportContact(int kind, int directionCode, int impact, int other) {
  const std::int32_t report[8] = {SoundId(), kind, directionCode, impact, other, 0, 0, 0};
  cl_CarSoundLog::Get().Contact(report);
}

void cl_Car::ReportDamage(int part) { QueueSound(80, SoundId(), part); }

void cl_Car::QueueSound(int command, std::int32_t a, std::int32_t b) { cl_CarSoundLog::Get().Command(command, a, b); }
