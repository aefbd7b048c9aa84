// The car's per-sub-step integration: the drive aids, the engine, clutch and gearbox,
// fuel and temperatures, the tyre and chassis forces (vantrasv_CarDynamics_Chassis.cpp)
// and the rigid body.
#include <cfloat>
#include <cmath>

#include "core/system/Options.h"
#include "core/system/Region.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/physics/vantrasv_CarDynamics_local.h"

using namespace car;

namespace {

constexpr float kDt = vantrasv_CarDynamics::kSubStep;
constexpr float kRpmPerRadPerSecond = 9.549296f;
constexpr float kClutchRate = 0.2777778f;  // per sub-step: a change opens or closes in 0.02 s


}  // namespace

float vantrasv_CarDynamics::Ratio(int gear) const {
  const sim_TeamPart& team = *m_pEntry->team;
  if (gear > 0) return team.gear[gear - 1];
  if (gear < 0) return team.reverseRatio;
  return 0.0f;
}

float vantrasv_CarDynamics::RatioRecip(int gear) const {
  const sim_TeamPart& team = *m_pEntry->team;
  if (gear > 0) return team.gearRecip[gear - 1];
  if (gear < 0) return team.reverseRatioRecip;
  return 0.0f;
}

float vantrasv_CarDynamics::GearboxSpeed() const {
  const sv_CarStateBlock& b = Block();
  return Ratio(m_Gear) * ((b.wheelSpin.z + b.wheelSpin.w) * 0.5f);
}

void vantrasv_CarDynamics::PreStep() {
  if (InAutopilot()) return;
  sv_CarStateBlock& b = Block();
  const float mass = m_pEntry->shared->massVehicle + m_Fuel;
  b.force = {0.0f, m_pEntry->shared->gravity * mass, 0.0f, 0.0f};
  b.torque = {0.0f, 0.0f, 0.0f, 0.0f};
}

void vantrasv_CarDynamics::Integrate() {
  sv_CarStateBlock& b = Block();
  const sim_SetupEntry& entry = *m_pEntry;
  // The part in use this sub-step: a computer car's own copy, everyone else's the
  // player's set-up; and the tyre.
  m_pEntry->trackInUse = m_Controller == -1 ? m_pEntry->ownTrack : m_pEntry->playerTrack;
  if (m_Controller != -1 && sim_Setup::PlayerTyrePart() != nullptr) m_pEntry->tyre = sim_Setup::PlayerTyrePart();

  // 1. Anti-wheelspin: a player's car has none in first gear below 20 m/s on tarmac.
  m_AntiWheelspinNow = m_AntiWheelspin;
  if (m_PlayerIndex >= 0 && b.speed < 20.0f && m_Gear == 1 && m_SurfaceCode[kWheelFL] >= 1 &&
      m_SurfaceCode[kWheelFL] <= 8) {
    m_AntiWheelspinNow = 0;
  }

  // 2. Throttle and clutch, unless a gear change sets them.
  const bool changing = m_Request != 0 && m_Gearbox != 0 && m_Running != 0;
  if (InAutopilot()) {
    m_Clutch = m_ClutchPedal;
    if (m_Running) m_Cut = FMin(0.915f, 1.0f - m_Throttle);
    return;  // the computer holds the car where it stands
  }
  if (!changing) {
    if (m_Gear == -1) {
      m_Cut = FMin(0.5f, 1.0f - m_Throttle);
      m_Clutch = 1.0f - m_Throttle * 0.5f;
    } else {
      m_Cut = FMin(0.915f, 1.0f - m_Throttle);
      m_Clutch = m_ClutchPedal;
    }
  }

  DriveTrain();

  // 10. Mass.
  b.mass = entry.shared->massVehicle + m_Fuel;
  b.inverseMass = 1.0f / b.mass;

  // 11. Before the start, with the rules off, the gearbox is held in neutral.
  if (g_Options.rules == 0 && !RaceStarted()) {
    m_Gear = 0;
    m_Request = 0;
  }

  // 12. The gear change.
  if (m_Request != 0 && m_Gearbox != 0) GearChange();

  // 13. The starter (and a push start), 14. gear selection.
  const bool noRestart = g_Region == 2 && (g_Options.skillLevel == 2 || g_Options.skillLevel == 3);
  if (!m_Running) {
    if (noRestart) {
      AddLog(kLogStall);
    } else if ((m_Buttons & 1) != 0 && (m_Gear == 0 || m_ClutchPedal == 1.0f)) {
      if (m_EngineSpeed == 0.0f) AddLog(kLogStarter);
      m_EngineSpeed = FMin(m_EngineSpeed + 5.0f, 500.0f);
      m_StarterTime += kDt;
      if (m_StarterTime >= 0.3f) {
        m_Running = 1;
        m_StarterTime = 0.0f;
        AddLog(kLogStarted);
      }
    } else {
      m_StarterTime = 0.0f;
      if (m_Clutch < 1.0f) {
        // A push start: the engine turns with the gearbox, and in gear it brakes the rear
        // axle.
        m_EngineSpeed = GearboxSpeed();
        if (m_Gear != 0) m_DriveTorque = -100.0f * ((b.wheelSpin.z + b.wheelSpin.w) * 0.5f);
      }
    }
    m_Rpm = m_EngineSpeed * kRpmPerRadPerSecond;
  }
  SelectGear();

  // 15. Tyre and chassis forces.
  ChassisForces();

  // 16. Engine cooling.
  {
    const float te = m_EngineTemperature;
    const float k = Clamp((te - 100.0f) * 0.05f, 0.01f, 1.0f);
    m_EngineTemperature = te + -0.0004f * k * m_Airflow * (te - entry.trackInUse->trackTemperature) * kDt;
  }

  // 17. Tyre temperatures and wear, grip, brakes, wet grip.
  TyresAfterForces();

  // 18. Rigid body.
  RigidBody();
}

void vantrasv_CarDynamics::DriveTrain() {
  sv_CarStateBlock& b = Block();
  const sim_TeamPart& team = *m_pEntry->team;
  m_DriveTorque = 0.0f;
  float torque = 0.0f;
  if (m_Running) {
    // 3. Engine torque, friction and the rev limit.
    const float w = m_EngineSpeed;
    const float x = w / team.enginePeakTorqueRpm;
    // At a standstill (the engine marked running with speed 0) the friction has no bound.
    const float friction = w > 0.0f ? 20000.0f / w + 0.00002f * w * w : FLT_MAX;
    if (m_Cut == 1.0f) {
      torque = w > 0.0f ? -3.0f * friction : -FLT_MAX;
    } else {
      const float k = 2.0f / 3.0f + 1.0f / (3.0f * (1.0f - m_Cut));
      torque = m_PowerFactor * 2.0f * team.enginePeakTorque * x - k * team.enginePeakTorque * (x * x) - 50.0f;
    }
    const float floor = m_Clutch == 1.0f ? -friction : -0.1f * friction;
    if (torque < floor) torque = floor;
    const float limit =
        m_Gear == -1 ? -5.0f * team.reverseRatio / m_WheelRadius[kWheelRR] : team.engineMaxRpm;
    if (w > limit) torque = 100.0f * (limit - w);

    // 4, 5. Gearbox and coupling.
    m_GearboxSpeed = GearboxSpeed();
    if (m_Gear != 0) {
      const float open = 1.0f - m_Clutch;
      const float slip = m_EngineSpeed - m_GearboxSpeed;
      m_DriveTorque = Ratio(m_Gear) * open * (torque + slip);
      m_EngineSpeed += (torque - open * (m_AxleReaction + slip)) / 9.0f;
    } else {
      m_EngineSpeed += torque / 9.0f;
    }

    // 6. Idle and stall.
    if (m_EngineSpeed < team.engineMinRpm) {
      if (m_Automatic) {
        m_ClutchPedal = 1.0f;
        m_EngineSpeed = team.engineMinRpm;
      } else if (m_Gear == 0 || m_ClutchPedal == 1.0f) {
        m_EngineSpeed = team.engineMinRpm;
      } else if (m_EngineSpeed < 0.0f) {
        m_Gauge = 0.0f;
        m_EngineSpeed = 0.0f;
        m_Running = 0;
        AddLog(kLogStall);
        ReportStall();
      }
    }
  }

  // 7. Rpm.
  m_Rpm = m_EngineSpeed * kRpmPerRadPerSecond;

  if (m_Running) {
    // 8. Fuel.
    const float power = FMax(torque, 1.0f) * m_EngineSpeed;
    if (m_FuelUse && m_pEntry->options[sim_Setup::kOptionFuel - 1] != 0) {
      const float used = power * 2.777778e-8f * kDt;
      m_Fuel -= used;
      m_FuelUsed += used;
      if (m_Fuel <= 0.0f) {
        m_Fuel = 0.0f;
        m_EngineSpeed = 0.0f;
        m_Rpm = 0.0f;
        m_Clutch = 1.0f;
        m_Running = 0;
        m_DriveTorque = 0.0f;
        AddLog(kLogOutOfFuel);
      }
    }
    // 9. Engine temperature.
    m_EngineTemperature += power * 5.5555556e-8f;
  }
  // 9. The gauge follows the engine speed; a stopped engine (4000 / 0) takes it to 0.
  if (m_EngineSpeed > 0.0f) {
    m_Gauge += (10.0f - 4000.0f / m_EngineSpeed - m_Gauge) / 360.0f;
    if (m_Gauge < 0.0f) m_Gauge = 0.0f;
  } else {
    m_Gauge = 0.0f;
  }
  m_Distance += b.speed * kDt;
}

void vantrasv_CarDynamics::GearChange() {
  const sim_TeamPart& team = *m_pEntry->team;
  const int step = m_Request > 0 ? 1 : -1;
  if (!m_Running) {
    // Without the engine a request moves the lever at once.
    const int gear = m_Gear + step;
    if (gear >= -1 && gear <= team.forwardGears) {
      m_Gear = gear;
      AddLog(step > 0 ? kLogGearUp : kLogGearDown);
    }
    m_Request -= step;
    m_Phase = 0;
    return;
  }
  switch (m_Phase) {
    case 0:
      // Open the clutch, cutting the engine for an upshift and blipping it for a
      // downshift.
      if (m_ClutchPedal == 1.0f) {
        m_Clutch = 1.0f;
        m_Phase = 1;
      } else {
        m_Cut = step > 0 ? 1.0f : 0.0f;
        m_Clutch += kClutchRate;
        if (m_Clutch >= 1.0f) {
          m_Clutch = 1.0f;
          m_Phase = 1;
        }
      }
      break;
    case 1: {
      const int gear = m_Gear + step;
      if (gear >= -1 && gear <= team.forwardGears) m_Gear = gear;
      AddLog(step > 0 ? kLogGearUp : kLogGearDown);
      m_Phase = 2;
      break;
    }
    case 2: {
      // Wait for the engine to reach the new gear's speed.
      if (m_ClutchPedal == 1.0f) {
        m_Phase = 3;
        break;
      }
      const float delta = m_EngineSpeed - GearboxSpeed();
      if (delta > -10.0f && delta < 0.0f) {
        m_Cut = 0.0f;
        if (m_Brake > 0.5f) AddLog(kLogSyncBraking);
        m_Phase = 3;
      } else if (delta >= 0.0f && m_Gear < 2) {
        m_Phase = 3;
      } else if (delta >= 0.0f && delta < 10.0f) {
        m_Cut = 1.0f;
        m_Phase = 3;
      } else {
        // mend: the engine was only ever cut for an upshift and opened for a downshift
        // here, so an engine that passed the new gear's speed by 10 rad/s or more (the
        // full-throttle blip of a downshift does in one sub-step, and so does braking hard
        // towards a stop) went on the wrong way until it sat at its limiter and the
        // counter below gave the change up and reversed it: a car braked to a stop could
        // hunt between gears without moving off. The engine is now cut while it runs
        // faster than the gearbox and opened while it runs slower, so it settles into
        // the window above.
        m_Cut = delta > 0.0f ? 1.0f : 0.0f;
        if (m_EngineSpeed > team.engineMaxRpm || m_EngineSpeed < team.engineMinRpm) m_PhaseCounter += 1;
        if (m_PhaseCounter >= 91) {
          // The engine cannot reach the gear: give up and go the other way.
          m_PhaseCounter = 0;
          m_Request = m_EngineSpeed < team.engineMinRpm ? -1 : 1;
          m_Phase = 0;
        }
      }
      break;
    }
    default:
      // Close the clutch again.
      if (m_ClutchPedal == 1.0f || m_Gear == -1) {
        m_Phase = 0;
        m_Request -= step;
      } else {
        m_Clutch -= kClutchRate;
        if (m_Clutch <= 0.0f) {
          m_Clutch = 0.0f;
          m_Phase = 0;
          m_Request -= step;
        }
      }
      break;
  }
}

void vantrasv_CarDynamics::SelectGear() {
  const sim_TeamPart& team = *m_pEntry->team;
  const sv_CarStateBlock& b = Block();
  // Each button counts once until it is released.
  const bool up = (m_Buttons & 8) != 0 && !m_UpLatch;
  const bool down = (m_Buttons & 4) != 0 && !m_DownLatch;
  m_UpLatch = (m_Buttons & 8) != 0;
  m_DownLatch = (m_Buttons & 4) != 0;
  const int target = m_Gear + m_Request;

  if (!m_Automatic) {
    if (up && target < team.forwardGears) m_Request += 1;
    if (down && target >= 0) m_Request -= 1;
    return;
  }
  if (m_Gear == -1) {
    if (up) m_Request = 1;
  } else if (m_Gear == 0) {
    if (up) m_Request += 1;
    if (down) m_Request -= 1;
  } else if (m_ClutchPedal == 1.0f) {
    if (down) m_Request -= 1;
    if (m_Gear >= 2 && m_Request == 0) m_Request = -1;
  } else {
    const float rearSlip = (std::fabs(b.combinedSlip.z) + std::fabs(b.combinedSlip.w)) * 0.5f;
    const int g = m_Gear - 1 < sim_TeamPart::kGears ? m_Gear - 1 : sim_TeamPart::kGears - 1;
    if (m_Rpm > team.autoChangeUp[g] && rearSlip < m_pEntry->tyre->skidEffect && m_Gear < team.forwardGears &&
        m_Request == 0) {
      m_Request = 1;
    } else if (m_Rpm < team.autoChangeDown[g] && m_Request == 0) {
      m_Request = -1;
    }
  }
  if (m_Throttle > 0.0f) {
    if (m_Gear == -1) {
      m_ClutchPedal = 0.0f;
    } else if (m_EngineSpeed > 1500.0f) {
      if (m_Gear == 0 && m_Request == 0) m_Request = 1;
      if (m_ClutchPedal == 1.0f) m_ClutchPedal = 0.0f;
    }
  } else if (m_Gear == 0) {
    m_ClutchPedal = 1.0f;
  }
}

void vantrasv_CarDynamics::RigidBody() {
  sv_CarStateBlock& b = Block();
  const sim_SharedPart& shared = *m_pEntry->shared;
  Vec4& p = b.position;
  Vec4& v = b.velocity;
  Vec4& w = b.angularVelocity;
  p.x += v.x * kDt;
  p.y += v.y * kDt;
  p.z += v.z * kDt;
  const float k = b.inverseMass * kDt;
  v.x += b.force.x * k;
  v.y += b.force.y * k;
  v.z += b.force.z * k;

  // Each axis turns by (w dt) x axis; then Gram-Schmidt.
  const Vec4 turn{w.x * kDt, w.y * kDt, w.z * kDt, 0.0f};
  Matrix33R& r = b.rotation;
  for (auto& row : r.m) {
    const float x = row[0], y = row[1], z = row[2];
    row[0] = x + (turn.y * z - turn.z * y);
    row[1] = y + (turn.z * x - turn.x * z);
    row[2] = z + (turn.x * y - turn.y * x);
  }
  Orthonormalise(r);

  // World inverse inertia = R^T diag R.
  const float d[3] = {shared.inversePitch, shared.inverseYaw, shared.inverseRoll};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      b.inverseInertia.m[i][j] =
          (r.m[0][i] * d[0] * r.m[0][j] + r.m[1][i] * d[1] * r.m[1][j]) + r.m[2][i] * d[2] * r.m[2][j];
    }
  }
  Vec4 dw;
  Apply(dw, b.inverseInertia, b.torque);
  w.x += dw.x * kDt;
  w.y += dw.y * kDt;
  w.z += dw.z * kDt;

  b.speed = Float_Sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
  UpdateReference();
}
