// The chassis step of the car's integration: wheel torques and spin, tyre contact and
// loads, suspension, steering, tyre slips and forces, the holding of a stopped car,
// slipstream, drag and downforce (ChassisForces); then tyre temperatures and wear, the
// grip of the next sub-step, brake cooling and wet grip (TyresAfterForces).
//
// Per-wheel values live in the state block four to a quadword, lane = wheel.
#include <cfloat>
#include <cmath>

#include "server/physics/vantrasv_CarDynamics.h"
#include "server/physics/vantrasv_CarDynamics_local.h"

using namespace car;

namespace {

constexpr float kDt = vantrasv_CarDynamics::kSubStep;
constexpr float kRate = 180.0f;  // 1 / the sub-step


// The tyre's friction curve: rises from 0 towards 1 with the combined slip.
float Friction(const float (&c)[5], float s) {
  const float s2 = s * s;
  const float s3 = s2 * s;
  return (s3 + c[1] * s2 + c[4] * s) / ((c[0] * s3 + c[2] * s2) + c[3] * s + 1.0f);
}

}  // namespace

void vantrasv_CarDynamics::ChassisForces() {
  sv_CarStateBlock& b = Block();
  const sim_SetupEntry& entry = *m_pEntry;
  const sim_SharedPart& shared = *entry.shared;
  const sim_TrackPart& track = *entry.trackInUse;
  const sim_TyrePart& tyre = *entry.tyre;
  const Vec4 xAxis = Row(b.rotation, 0);
  const Vec4 up = Row(b.rotation, 1);
  const Vec4 zAxis = Row(b.rotation, 2);

  // 1. Wheel torques and spin.
  float reaction = 0.0f;
  float driveShare = 1.0f;
  if (m_AntiWheelspinNow) {
    const float a = FMin(b.speed / 24.0f, 1.0f);
    for (int i = kWheelRR; i <= kWheelRL; ++i) {
      const float f = Clamp(1.0f + a * (std::fabs(Lane(b.combinedSlip, i)) - tyre.squealSpeed) * tyre.squealSkidRecip,
                            0.0f, 1.0f);
      driveShare = FMin(driveShare, f);
    }
  }
  for (int i = 0; i < 4; ++i) {
    const bool front = i < 2;
    const float spin = Lane(b.wheelSpin, i);
    const float fx = Lane(b.forceX, i);
    const float rolling = -m_Rolling[i] *
                          (tyre.baseRollingResistance * Lane(b.load, i) +
                           tyre.scrubRollingResistance * std::fabs(Lane(b.forceY, i))) *
                          spin;
    float brake = m_Brake * (front ? m_BrakeFailureFront : m_BrakeFailureRear) *
                  (front ? track.brakesFront : track.brakesRear);
    if (m_Abs) {
      // The brake fades from full at the squeal slip to nothing at the skid slip.
      brake *= Clamp(1.0f + (std::fabs(Lane(b.combinedSlip, i)) - tyre.squealSpeed) * tyre.squealSkidRecip, 0.0f,
                     1.0f);
    }
    m_BrakeTemperature[i] += std::fabs(brake * spin) * 0.01f * kDt;
    float torque = rolling - Sign(spin) * brake;
    // Never more than brings the wheel to rest within the sub-step.
    const float limit = m_WheelRadius[i] * fx - shared.wheelInertia * spin * kRate;
    if ((torque > 0.0f && limit > 0.0f) || (torque < 0.0f && limit < 0.0f)) {
      if (std::fabs(limit) < std::fabs(torque)) torque = limit;
    } else {
      torque = 0.0f;
    }
    const float drive = front ? 0.0f : m_DriveTorque * 0.5f * driveShare;
    Lane(b.wheelAngle, i) += spin * kDt;
    Lane(b.wheelSpin, i) = spin + (drive + torque - m_WheelRadius[i] * fx) * shared.wheelInertiaRecip * kDt;
    if (!front) reaction += m_WheelRadius[i] * fx - torque;
  }
  m_AxleReaction = reaction * RatioRecip(m_Gear);

  // 2. Tyre contact; 3. suspension; 4. tyre loads.
  float x[4];
  for (int i = 0; i < 4; ++i) {
    x[i] = shared.suspMaxLen[i] + track.rideHeight - Lane(b.suspLength, i);
  }
  float suspension[4];
  for (int i = 0; i < 4; ++i) {
    Vec4 mount;
    BodyToWorld(mount, shared.mountPoint[i]);
    const float length = Lane(b.suspLength, i);
    Vec4& centre = b.wheelCentre[i];
    centre = {mount.x - up.x * length, mount.y - up.y * length, mount.z - up.z * length, 1.0f};
    b.contactPoint[i] = {centre.x, Lane(b.groundHeight, i), centre.z, 1.0f};
    Lane(b.prevCompression, i) = Lane(b.compression, i);
    Lane(b.compression, i) = FMax(Lane(b.groundHeight, i) - centre.y + m_WheelRadius[i], 0.0f);

    const int other = i == kWheelFL ? kWheelFR : i == kWheelFR ? kWheelFL : i == kWheelRR ? kWheelRL : kWheelRR;
    const float antiroll = (i < 2 ? track.antirollFront : track.antirollRear) * (x[i] - x[other]) *
                           Lane(b.suspFactor, other);
    const float v = Lane(b.suspSpeed, i);
    suspension[i] = (track.springConst[i] * x[i] + antiroll + FMax(track.bumpDamping[i] * v, 0.0f) +
                     FMin(track.reboundDamping[i] * v, 0.0f)) *
                    Lane(b.suspFactor, i);
    const float lo = shared.suspMinLen[i] + track.rideHeight;
    const float hi = shared.suspMaxLen[i] + track.rideHeight;
    Lane(b.suspLength, i) = Clamp(length + v * kDt, lo, hi);

    const bool front = i < 2;
    const float stiffness = front ? shared.tyreFrontStiffness : shared.tyreRearStiffness;
    const float damping = front ? shared.tyreFrontDamping : shared.tyreRearDamping;
    const float limitDamping = front ? shared.tyreFrontDampingLimit : shared.tyreRearDampingLimit;
    const float spring = stiffness * Lane(b.compression, i);
    const float damper =
        Clamp(damping * (Lane(b.prevCompression, i) - Lane(b.compression, i)) * kRate, limitDamping, -limitDamping);
    Lane(b.springPart, i) = spring;
    Lane(b.load, i) = FMax(spring + damper, 0.0f);
  }

  // 5. The unsprung masses and the wheels' forces on the body. Gravity pulls the wheels
  // down only while the car is near the ground.
  const float unsprungGravity = m_FloorHeight[0] <= 0.2f ? shared.gravity : 0.0f;
  Vec4 wheelForce[4];
  for (int i = 0; i < 4; ++i) {
    const Vec4& n = b.normal[i];
    const float nu = Dot(n, up);
    const float load = Lane(b.load, i);
    const float mass = i < 2 ? shared.tyreFrontMass : shared.tyreRearMass;
    Lane(b.suspSpeed, i) += (suspension[i] - load * nu - mass * unsprungGravity * up.y) * 0.04f * kDt;
    wheelForce[i] = Sum(Scaled(up, suspension[i]), Scaled(Difference(n, Scaled(up, nu)), load));
  }

  // 6. Steering: the state follows the input, pushed back by the front tyres.
  b.steering += (20.0f * (m_Steer - b.steering) - 0.00125f * (b.forceY.x + b.forceY.y)) * kDt;
  float angle[4] = {shared.steeringGearing * b.steering, shared.steeringGearing * b.steering, 0.0f, 0.0f};
  if (angle[kWheelFL] > 0.0f) angle[kWheelFL] *= shared.ackermannRatio;
  if (angle[kWheelFR] < 0.0f) angle[kWheelFR] *= shared.ackermannRatio;
  const float flip = b.rotation.m[1][1] < 0.0f ? -1.0f : 1.0f;

  int flags = b.flags;
  // The wheels' sums build up in registers, in the same order, and are stored once.
  Vec4 force = b.force;
  Vec4 torque = b.torque;
  for (int i = 0; i < 4; ++i) {
    const bool front = i < 2;
    // The wheel's heading and side axes: the body's turned about the up axis.
    Vec4 heading = zAxis;
    Vec4 side = xAxis;
    if (front) {
      const float a = angle[i];
      const float s = a + (a * a * a) / 6.0f;
      const float c = Float_Sqrt(FMax(1.0f - s * s, 0.0f));
      heading = Sum(Scaled(zAxis, c), Scaled(xAxis, s));
      side = Difference(Scaled(xAxis, c), Scaled(zAxis, s));
    }
    heading = Scaled(heading, flip);
    side = Scaled(side, flip);

    // 7. Slips.
    Vec4 pointVelocity;
    PointVelocity(pointVelocity, b.contactPoint[i]);
    const float u = Dot(pointVelocity, heading);
    const float w = Dot(pointVelocity, side);
    const float d = FMax(std::fabs(u), 16.0f);
    const float sx = (u - m_WheelRadius[i] * Lane(b.wheelSpin, i)) / d;
    const float sy = w / d;
    Lane(b.slipX, i) = sx;
    Lane(b.slipY, i) = sy;

    // 8. Combined slip and the friction curve.
    const float ax = std::fabs(sx);
    const float ay = std::fabs(sy);
    const float kx = front ? tyre.fxStiffness : tyre.rxStiffness;
    const float ky = front ? tyre.fyStiffness : tyre.ryStiffness;
    const float combined = ay + ax * (1.0f - ay);
    const float clamped = Clamp(combined, 0.0f, 1.0f);
    const float k = kx + (ky - kx) * clamped;
    const float sigma = ax * k + ay * ky;
    const float mu = Friction(shared.frictionCurve, sigma);
    Lane(b.clampedSlip, i) = clamped;
    Lane(b.slipStiffness, i) = k;
    Lane(b.combinedSlip, i) = sigma;

    // 9. Peak forces; camber acts on the lateral one only.
    const float spring = Lane(b.springPart, i);
    const float grip = Lane(b.grip, i);
    const float fxMax = spring * m_XFriction[i] * (front ? tyre.fxFriction : tyre.rxFriction) *
                        (1.0f - combined * (front ? tyre.fxFrictionLoss : tyre.rxFrictionLoss)) * grip;
    const float q = track.camber[i] + Dot(xAxis, b.normal[i]);
    const float camber = 1.0f + FMax(0.2f - 500.0f * (q * q), -0.2f);
    const float fyMax = spring * m_YFriction[i] * (front ? tyre.fyFriction : tyre.ryFriction) *
                        (1.0f - combined * (front ? tyre.fyFrictionLoss : tyre.ryFrictionLoss)) * grip * camber;

    // 10. The tyre force, against the slip.
    const float m = FMax(ax, ay);
    float dx = 0.0f;
    float dy = 0.0f;
    if (m > 0.0f) {
      // host: with no slip at all the console divided 0 by 0 and its floats, which
      // have no NaN, gave a direction that the zero friction value then cancelled; here
      // a car without slip simply gets no tyre force.
      const float vx = k * sx / m;
      const float vy = ky * sy / m;
      const float length = Float_Sqrt(vx * vx + vy * vy);
      dx = vx / length;
      dy = vy / length;
    }
    const float longitudinal = -fxMax * dx * mu;
    const float lateral = -fyMax * dy * mu;
    Vec4 tyreForce = Sum(Scaled(heading, longitudinal), Scaled(side, lateral));
    Lane(b.forceX, i) = longitudinal;
    Lane(b.forceY, i) = lateral;
    if (sigma > tyre.skidEffect) {
      flags |= 1 << (sv_CarStateBlock::kSkidBit + i);
    } else if (sigma > tyre.squealEffect) {
      flags |= 1 << (sv_CarStateBlock::kSquealBit + i);
    }

    // 11. Holding a stopped car on its anchor.
    const Vec4 offset = Difference(b.contactPoint[i], m_Anchor[i]);
    if (m_DriveTorque == 0.0f && Length(offset) < 0.05f) {
      tyreForce = Sum(tyreForce, Sum(Scaled(offset, -20000.0f), Scaled(pointVelocity, -500.0f)));
    } else if (std::fabs(Lane(b.wheelSpin, i)) < 1.0f && Length(pointVelocity) < 0.5f && Lane(b.load, i) != 0.0f) {
      m_Anchor[i] = b.contactPoint[i];
      m_Brake = 1.0f;
    }

    // 12. Into the car's force and torque.
    const Vec4 total = Sum(wheelForce[i], tyreForce);
    const Vec4 arm = Difference(b.contactPoint[i], b.position);
    force = Sum(force, total);
    torque = Sum(torque, Cross(arm, total));
  }
  b.force = force;
  b.torque = torque;
  b.flags = flags;

  // 13. Slipstream behind the car ahead.
  float slip = 0.0f;
  if (const vantrasv_CarDynamics* ahead = CarAhead()) {
    const Vec4 e{-zAxis.x, 0.0f, -zAxis.z, 0.0f};
    const Vec4 delta = Difference(b.position, ahead->Block().position);
    const float ee = Dot(e, e);
    if (ee > 0.0f) {
      const float t = Dot(e, delta) / ee;
      const Vec4 lateralOffset = Difference(delta, Scaled(e, t));
      const float l2 = Dot(lateralOffset, lateralOffset);
      const float wake = shared.slipstreamLength * (b.speed * b.speed);
      const float width = shared.slipstreamAngle * t;
      if (t > 0.0f && t < wake && l2 < width * width) slip = 0.5f * (wake - t) / wake * (1.0f - l2 / (width * width));
    }
  }
  m_Slipstream = slip;
  StoreSlipstream(slip);

  // 14. Drag and downforce.
  Vec4 direction = b.velocity;
  direction.w = 0.0f;
  const float speed = Length(direction);
  if (speed > 0.0f) direction = Scaled(direction, 1.0f / speed);
  const float forward = Dot(b.velocity, zAxis);
  const float wakeFactor = 1.0f - shared.slipstreamShare * slip;
  const float q = forward * forward * wakeFactor;
  const float drag = entry.team->bodyDrag * q;
  b.force = Sum(b.force, Scaled(direction, -drag));
  const float down = track.aeroBodyDown * FMax(0.1f - 0.5f * (m_FloorHeight[0] + m_FloorHeight[1]), 0.0f) * q;
  b.force = Sum(b.force, Scaled(up, -down));
  m_DragForce = drag;

  // The wings push along -(v + up), at their points.
  Vec4 wingDirection = Sum(direction, up);
  const float wingLength = Length(wingDirection);
  if (wingLength > 0.0f) wingDirection = Scaled(wingDirection, -1.0f / wingLength);
  const float incidence = Dot(up, direction);
  m_FrontWingForce = 0.0f;
  m_RearWingForce = 0.0f;
  if (m_Attached & (1 << kPieceFrontWing)) {
    m_FrontWingForce = track.aeroFront * (track.aeroFrontAngle + incidence) * q;
    Vec4 point;
    BodyToWorld(point, shared.frontWingPoint);
    const Vec4 f = Scaled(wingDirection, m_FrontWingForce);
    b.force = Sum(b.force, f);
    b.torque = Sum(b.torque, Cross(Difference(point, b.position), f));
  }
  if (m_Attached & (1 << kPieceRearWing)) {
    m_RearWingForce = track.aeroRear * (track.aeroRearAngle + incidence) * q;
    Vec4 point;
    BodyToWorld(point, shared.rearWingPoint);
    const Vec4 f = Scaled(wingDirection, m_RearWingForce);
    b.force = Sum(b.force, f);
    b.torque = Sum(b.torque, Cross(Difference(point, b.position), f));
  }
  m_Airflow = q + 0.1f;
  m_AirSpeed = std::fabs(forward) * wakeFactor;
}

void vantrasv_CarDynamics::TyresAfterForces() {
  sv_CarStateBlock& b = Block();
  const sim_SetupEntry& entry = *m_pEntry;
  const sim_SharedPart& shared = *entry.shared;
  const sim_TrackPart& track = *entry.trackInUse;
  const sim_TyrePart& tyre = *entry.tyre;
  const bool wear = entry.options[sim_Setup::kOptionTyreWear - 1] != 0;
  const bool temperatures = entry.options[sim_Setup::kOptionTyreTemperature - 1] != 0;

  // 18. The wet track, for a player's car: wetter away from the racing line.
  float wetGrip = 1.0f;
  Vec4 linePoint;
  if (m_PlayerIndex >= 0 && RacingLinePoint(linePoint)) {
    const float d = (b.position.x - linePoint.x) * b.rotation.m[0][0] + (b.position.z - linePoint.z) * b.rotation.m[0][2];
    m_pEntry->shared->wetnessSlope = (shared.wetnessTrack - shared.wetnessRaceline) / shared.wetnessRacelineWidth;
    const float wetness = FMin(shared.wetnessRaceline + shared.wetnessSlope * std::fabs(d), shared.wetnessTrack);
    wetGrip = shared.wetnessGrip * (1.0f - wetness * (1.0f - tyre.waterClearingRate));
  }

  for (int i = 0; i < 4; ++i) {
    const bool front = i < 2;
    // 15. Heat from the tyre's work; cooling towards the track by the air speed.
    const float heat = tyre.tempHeatingRate * (front ? 0.0014f : 0.0004f) * (2.0f - m_TyreFailure[i]) *
                       Lane(b.load, i) * Lane(b.combinedSlip, i);
    if (temperatures) {
      float t = FMin(m_TyreTemperature[i] + heat * kDt, 250.0f);
      t += -0.00012f * (m_AirSpeed + 50.0f) * (t - track.trackTemperature) * kDt;
      m_TyreTemperature[i] = t;
    } else {
      m_TyreTemperature[i] = 80.0f;
    }
    if (wear) m_TyreWear[i] += track.tarmacTyreWear * kDt * heat;

    // 16. The grip of the next sub-step: wear, temperature, grass and dirt.
    const float w = m_TyreWear[i];
    float grip = Clamp(FMin(tyre.wearA * w + tyre.wearUnwornGrip, tyre.wearGripLossRate * w + tyre.wearB), 0.0f,
                       1.0f);
    grip *= tyre.temp0degCGrip + tyre.tempC * m_TyreTemperature[i];
    grip *= 1.0f - m_Grass[i] * shared.grassyTyreGripLoss - m_Dirt[i] * shared.dirtyTyreGripLoss;
    Lane(b.grip, i) = grip * wetGrip;

    // 17. Brakes cool in the air stream.
    const float k = front ? 0.03f : 0.05f;
    m_BrakeTemperature[i] += -k * (m_AirSpeed + 1.0f) * (m_BrakeTemperature[i] - track.trackTemperature) * kDt;
  }
}
