// The car's driving step, once per 1/60 s step: the shared wet values from the weather,
// then the four inputs the integration reads (steering, throttle, brake and the button
// word) from whoever drives: the computer driver's commands, a recorded ghost, or a
// human player's message 15 inputs shaped by the region and the control mode.
#include <cmath>

#include "core/system/Region.h"
#include "server/race/sim_Simulator.h"
#include "server/race/sv_GhostLapStore.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/physics/vantrasv_CarDynamics_local.h"

using namespace car;

namespace {

// Message 15's button bits.
constexpr int kSteerLeft = 1 << 0;
constexpr int kSteerRight = 1 << 1;
constexpr int kThrottleDown = 1 << 2;
constexpr int kBrakeDown = 1 << 3;
constexpr int kGearUp = 1 << 4;
constexpr int kGearDown = 1 << 5;
constexpr int kStarter = 1 << 6;
constexpr int kFourthButton = 1 << 7;
constexpr int kDigitalSteerLeft = 1 << 10;
constexpr int kDigitalSteerRight = 1 << 11;
constexpr int kDigitalThrottle = 1 << 12;
constexpr int kDigitalBrake = 1 << 13;


}  // namespace

void vantrasv_CarDynamics::TickStep() {
  if (m_pTracking != nullptr) {
    m_pTracking->Think(sim_Simulator::kStep);
    // The computer holds the car where it is.
    if (m_pTracking->state == ai_Tracking::kAutopilot) return;
  }
  DriveStep();
}

void vantrasv_CarDynamics::DriveStep() {
  SetWetValues();
  sv_GhostLapStore& ghost = *sv_GhostLapStore::Get();
  if (m_Controller == -1) {
    SetInputs(m_pEntry->trackInUse->steeringAngle * m_ComputerSteering, m_ComputerThrottle, m_ComputerBrake,
              m_ComputerGearBits);
    // While the ghost records this car (the computer driving the player's car).
    ghost.RecordFrame(this, {m_Steer, m_Throttle, m_Brake, m_Buttons, AidBits()});
  } else if (m_Controller == -2) {
    // The ghost plays its lap back from the ghost store, the aids with the controls. A
    // car driven as a ghost that the store does not hold keeps its inputs as they are.
    if (!ghost.IsGhost(this)) return;
    sv_GhostFrame frame{0.0f, 0.0f, 0.0f, 0, AidBits()};
    ghost.PlayFrame(this, frame);
    SetInputs(frame.steering, frame.throttle, frame.brake, frame.buttons);
    SetAidBits(frame.aids);
  } else {
    // A human driver: the instant replay records the control record as it arrived (and
    // the clutch pedal, which the record sets directly), or plays a recorded one back in
    // its place; the shaping below then runs on it either way, so a replayed step
    // repeats the recorded one with the shaping's own state (steering ramp, brake hold).
    m_ClutchPedal = sv_ReplayRecorder::Get()->RecordOrPlay(this, m_ClutchPedal);
    if (m_ControlMode < 0 || m_ControlMode > kMaxControlMode) return;
    HumanInputs();
    ghost.RecordFrame(this, {m_Steer, m_Throttle, m_Brake, m_Buttons, AidBits()});
  }
}

void vantrasv_CarDynamics::GetControlRecord(int& mode, float& steering, float& throttle, float& brake,
                                            int& buttons) const {
  mode = m_ControlMode;
  steering = m_ControlSteering;
  throttle = m_ControlThrottle;
  brake = m_ControlBrake;
  buttons = m_ControlButtons;
}

void vantrasv_CarDynamics::SetControlRecord(int mode, float steering, float throttle, float brake, int buttons) {
  m_ControlMode = mode;
  m_ControlSteering = steering;
  m_ControlThrottle = throttle;
  m_ControlBrake = brake;
  m_ControlButtons = buttons;
}

int vantrasv_CarDynamics::AidBits() const {
  return (m_Abs != 0 ? 1 : 0) | (m_AntiWheelspin != 0 ? 2 : 0) | (m_Automatic != 0 ? 4 : 0) |
         (m_HelpSteering != 0 ? 8 : 0) | (m_HelpThrottle != 0 ? 16 : 0) | (m_HelpBrake != 0 ? 32 : 0);
}

void vantrasv_CarDynamics::SetAidBits(int bits) {
  m_Abs = bits & 1;
  m_AntiWheelspin = (bits >> 1) & 1;
  m_Automatic = (bits >> 2) & 1;
  m_HelpSteering = (bits >> 3) & 1;
  m_HelpThrottle = (bits >> 4) & 1;
  m_HelpBrake = (bits >> 5) & 1;
}

void vantrasv_CarDynamics::HumanInputs() {
  const sim_AidsPart& aids = *m_pEntry->aids;
  const float steeringAngle = m_pEntry->trackInUse->steeringAngle;
  const float speed = Block().speed;
  const int mode = m_ControlMode;
  const int region = g_Region;
  int bits = m_ControlButtons;
  const float steerIn = m_ControlSteering;
  const float throttleIn = m_ControlThrottle;
  const float brakeIn = m_ControlBrake;
  float u = m_Steer;
  float throttle = m_Throttle;
  float brake = m_Brake;

  // 1. Steering.
  const int digitalSide = steerIn < 0.0f ? kDigitalSteerLeft : kDigitalSteerRight;
  if (m_HelpSteering) {
    const float c = ComputerSteering();
    u = c > 0.0f ? FMax(steerIn, c) : FMin(steerIn, c);
  } else if (bits & digitalSide) {
    // Digital: a steady rate away from the centre, twice that back to it, and less lock
    // the faster the car goes.
    const float limit = steeringAngle / (1.0f + 0.00025f * (speed * speed));
    const float rate = aids.steeringMinRate / 180.0f;
    if (bits & kSteerLeft) {
      u -= rate;
    } else if (bits & kSteerRight) {
      u += rate;
    } else {
      const float back = aids.steeringMinRate / 90.0f;
      u = u > 0.0f ? FMax(u - back, 0.0f) : FMin(u + back, 0.0f);
    }
    u = Clamp(u, -limit, limit);
  } else {
    const float zone = (region == 1 || region == 2) && mode == 0 ? 0.3f : 0.1f;
    float v = 0.0f;
    if (steerIn > zone) {
      v = (steerIn - zone) / (1.0f - zone);
    } else if (steerIn < -zone) {
      v = (steerIn + zone) / (1.0f - zone);
    }
    if (region == 2) {
      if (mode == 0) v = v * std::fabs(v);
      else if (mode == 1) v = v * FMax(std::fabs(v), 0.3f);
    }
    u = steeringAngle * v;
  }

  // 2. Throttle.
  if (bits & kDigitalThrottle) {
    if (bits & kThrottleDown) {
      throttle += 1.0f / 36.0f;
      if (m_Gear == -1) {
        if (bits & kBrakeDown) {
          throttle = 0.0f;
        } else if (m_Automatic && m_Clutch < 1.0f) {
          throttle = 0.0f;
          bits = (bits | kGearUp) & ~kGearDown;
        }
      }
    } else {
      throttle = 0.0f;
    }
  } else {
    if (throttleIn < 0.1f) {
      throttle = 0.0f;
    } else {
      throttle = region == 2 && mode == 1 ? throttleIn * throttleIn * throttleIn : throttleIn * throttleIn;
    }
    if (region == 2 && mode == 0 && m_Automatic && throttleIn > 0.0f && brakeIn == 0.0f && m_Gear == -1) {
      bits = (bits | kGearUp) & ~kGearDown;
    }
  }
  throttle = Clamp(throttle, 0.0f, 1.0f);

  // 3. Brake. At a standstill a released brake keeps its value, so the car stays held.
  const bool standstill = !(speed > 5.0f || throttle > 0.1f);
  if (m_HelpBrake) {
    const float c = ComputerBrake();
    brake = FMax(brakeIn, c);
    if (c > 0.0f) throttle = 0.0f;
  } else if (bits & kDigitalBrake) {
    if (bits & kBrakeDown) {
      brake += 1.0f / 36.0f;
    } else if (!standstill) {
      brake = 0.0f;
    }
  } else {
    if (brakeIn >= 0.1f) {
      brake = region == 2 && mode == 1 ? brakeIn * brakeIn : brakeIn;
    } else if (!standstill) {
      brake = 0.0f;
    }
  }

  // 4. Holding the brake at a standstill selects reverse; in reverse the pedals swap.
  const bool digitalBrake = (bits & kDigitalBrake) != 0;
  if (m_Automatic && (digitalBrake || (region == 2 && mode == 0))) {
    const bool held = digitalBrake ? (bits & kBrakeDown) != 0 : brakeIn > 0.3f;
    const bool lowGear = m_Gear == 0 || m_Gear == 1 || (digitalBrake && m_Gear == -1);
    if (!held) {
      m_BrakeHoldSteps = 0;
    } else if (throttle == 0.0f && lowGear) {
      m_BrakeHoldSteps += 1;
    }
    if (m_BrakeHoldSteps > 40 && (m_Gear == 0 || m_Gear == 1) && m_Request == 0) {
      bits = (bits | kGearDown) & ~kGearUp;
    }
    if (m_Gear == -1) {
      if (digitalBrake) {
        if (m_BrakeHoldSteps > 40) {
          throttle = 1.0f;
          brake = 0.0f;
        }
      } else {
        const float swapped = throttle;
        throttle = Clamp(brake, 0.0f, 1.0f);
        brake = swapped;
      }
    }
  }

  // 5. The button word of the integration.
  brake = Clamp(brake, 0.0f, 1.0f);
  int buttons = 0;
  if (bits & kGearUp) buttons |= 8;
  if (bits & kGearDown) buttons |= 4;
  if (bits & kStarter) buttons |= 1;
  if (bits & kFourthButton) buttons |= 2;
  SetInputs(u, throttle, brake, buttons);
}

void vantrasv_CarDynamics::SetInputs(float steering, float throttle, float brake, int buttons) {
  m_Steer = steering;
  m_Throttle = throttle;
  m_Brake = brake;
  m_Buttons = buttons;
}
