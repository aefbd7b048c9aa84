// The driver record on the track's paths: where the car lies against the racing line,
// the room beside it, the corner-speed and braking plan of its sections, and the control
// stage that turns the decisions into throttle, brake and steering.
#include <cstring>

#include "server/ai/ai_PathSpline.h"
#include "server/ai/ai_Tracking.h"
#include "server/ai/ai_local.h"
#include "server/physics/crv_Curve.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Track.h"
#include "world/weather/wx_Weather.h"

using namespace ai;

namespace {

// Driver values when a car has no driver description (their defaults).
constexpr float kDefaultAggression = 0.5f;
// Negative because it is a deceleration; CornerSpeed adds yieldMargin to it and clamps the result
// to -40..-17.
constexpr float kDefaultBraking = -30.0f;
// Compared with sectionPercent, the share of the section still ahead, not with a speed or an
// acceleration.
constexpr float kDefaultCornerAccel = 40.0f;

// Reads 0 when no weather object exists, so the dry grip and the dry corner values apply.
float Wetness() {
  const wx_Weather* weather = wx_Weather::Get();
  return weather != nullptr ? weather->GetWetness() : 0.0f;
}

}  // namespace

// The side comes from the 2D cross product of the line's direction and the car's offset. With
// direction (0,0,1) and the car 2 m along +x, side = 1*2 = 2, so lateralOffset = +2.
void ai_Tracking::Locate() {
  const crv_Curve* line = RacingLine(car);
  // With no line or a point outside it, the car counts as being on the line.
  if (line == nullptr || linePoint < 0 || linePoint >= line->PointCount()) {
    lateralOffset = 0.0f;
    return;
  }
  const Vec4 d = Sub(position, line->Point(linePoint));
  const Vec4 s = Flat(line->Delta(linePoint, 1));
  const float side = s.z * d.x - s.x * d.z;
  const float distance = LengthXZ(d);
  lateralOffset = side < 0.0f ? -distance : distance;
}

// The look-ahead grows with speed: at 50 m/s, n = 10, so the second width is read 13 points past
// linePoint, wrapped over the lap.
void ai_Tracking::LookAhead() {
  const crv_Curve* line = RacingLine(car);
  const ai_StateMarkers* markers = Markers(car);
  if (line == nullptr || markers == nullptr || line->PointCount() == 0) return;
  const int n = static_cast<int>(speed * 0.2f);
  const int a = Wrap(linePoint + n + 3, line->PointCount());
  float aInner, aOuter, bInner, bOuter;
  markers->WidthAt(a, aInner, aOuter);
  markers->WidthAt(linePoint, bInner, bOuter);
  // A positive lateralOffset (the inner side) shrinks the inner room and widens the outer room.
  // The current-point room is scaled by 0.9. The averages are 0.8 times the mean of the two
  // widths, less the margin.
  roomInnerAhead = aInner - lateralOffset - lineMargin;
  roomOuterAhead = aOuter + lateralOffset - lineMargin;
  roomInner = (bInner - lateralOffset) * 0.9f;
  roomOuter = (bOuter + lateralOffset) * 0.9f;
  roomInnerAvg = (aInner + bInner) * 0.4f - lineMargin;
  roomOuterAvg = (aOuter + bOuter) * 0.4f - lineMargin;
  roomComputed = 1;
}

// The section check here guards CornerSpeed, which dereferences sections.current without checking
// it.
float ai_Tracking::TargetSpeed() {
  if (sectionIndex < 0 || sections.current == nullptr) return 0.0f;
  return CornerSpeed();
}

float ai_Tracking::CornerSpeed() {
  const ai_Section& section = *sections.current;
  const ai_Section& next = sections.next != nullptr ? *sections.next : section;
  const crv_Curve* line = RacingLine(car);
  const int count = line != nullptr ? line->PointCount() : 0;

  // 1. How far the section's end lies ahead.
  const int end = section.racing.endIndex;
  // Past the wrap the distance runs round the lap: with 500 points, linePoint 490 and end 10,
  // toEnd = 10 + 10 = 20.
  int toEnd = end - linePoint;
  if (toEnd < 0) toEnd = (count - linePoint) + end;
  pointsToSectionEnd = static_cast<float>(toEnd);
  // For example, 20 points left of a 100-point section gives 20%.
  sectionPercent = section.racing.length > 0.0f ? pointsToSectionEnd / section.racing.length * 100.0f : 0.0f;

  // 2. The grip of the track's surface now.
  const info_Track* track = TrackInfo(car);
  const float dry = track != nullptr ? track->raceGripDry : 2.3f;
  const float wet = track != nullptr ? track->raceGripWet : 2.3f;
  const float wetness = Wetness();
  // The 1.125 factor carries full wetness past the wet value: dry 2.3, wet 1.5 and wetness 1 give
  // 2.3 - 0.8*1.125 = 1.4.
  const float grip = dry - (dry - wet) * 1.125f * wetness;

  const float aggression = driver != nullptr ? driver->aggression : kDefaultAggression;
  // 3. The corner speeds, once per section.
  if (sectionIndex != speedSectionSeen) {
    // With grip 2.3, radius 50 and aggression 0.5: sqrt(2.3*50.75*9.9) is about 34 m/s. Step 5 may
    // overwrite cornerSpeed later, and that value then stays until the section changes.
    cornerSpeed = Float_Sqrt(Clamp(grip * (section.racing.radius + aggression * 1.5f) * 9.9f, 0.0f, 1.0e9f));
    nextCornerSpeed = Float_Sqrt(Clamp(grip * (next.racing.radius + aggression * 1.5f) * 9.9f, 0.0f, 1.0e9f));
    speedSectionSeen = sectionIndex;
  }
  // 4. Speed against them.
  if (speed < 1.0f) {
    // Below 1 m/s both ratios read 0 instead of a tiny fraction.
    currentRatio = nextRatio = 0.0f;
  } else {
    currentRatio = cornerSpeed > 0.0f ? speed / cornerSpeed * 100.0f : 0.0f;
    nextRatio = nextCornerSpeed > 0.0f ? speed / nextCornerSpeed * 100.0f : 0.0f;
  }
  // 5. Near the end of the section the car's own line counts.
  if (sectionPercent < 20.0f && speedPlan != 1) {
    // A car on the inner side (positive offset) gets a smaller radius and so a lower speed; plan
    // 1, the exit acceleration, keeps the section value.
    cornerSpeed = Float_Sqrt(Clamp(grip * (section.racing.radius - lateralOffset * 0.1f) * 9.9f, 0.0f, 1.0e9f));
  }
  // 6. A straight.
  if (cornerSpeed >= 170.0f) cornerSpeed = 200.0f;
  if (nextCornerSpeed >= 170.0f) nextCornerSpeed = 200.0f;

  // 7. The braking the driver uses.
  float decel = (driver != nullptr ? driver->braking : kDefaultBraking) + yieldMargin;
  // Luck 1 softens the braking and luck 2 hardens it: with -30 and a factor of 0.1, luck 1 gives
  // -27 and luck 2 gives -33.
  if (driver != nullptr && driver->qualifyingrandomnesson == 1 && state == kRacing) {
    if (qualifyingLuck == 1) decel -= decel * driver->qualifyingbraking;
    if (qualifyingLuck == 2) decel += decel * driver->qualifyingbraking;
  }
  decel = Clamp(decel, -40.0f, -17.0f);

  // 8-10. The plan.
  brakeDistance = -1.0f;
  // Plans: 1 is near the end with a next corner at least as fast (take the higher speed); 0 is the
  // same case earlier in the section. 2 is braking now for the slower next corner; 3 means that
  // braking is not yet due. brakeDistance stays -1 unless a braking distance was computed.
  speedPlan = 0;
  if (nextCornerSpeed >= speed) {
    const float dryAccel = driver != nullptr ? driver->cornerAccel : kDefaultCornerAccel;
    const float wetAccel = driver != nullptr ? driver->cornerAccelWet : kDefaultCornerAccel;
    const float u = dryAccel - (dryAccel - wetAccel) * 1.125f * wetness;
    // u is held at no less than 2%.
    if (sectionPercent < (u > 2.0f ? u : 2.0f)) {
      speedPlan = 1;
      return cornerSpeed > nextCornerSpeed ? cornerSpeed : nextCornerSpeed;
    }
    return cornerSpeed;
  }
  // The braking distance is compared directly with the point count to the section end.
  brakeDistance = ai_PathSpline::BrakeDistance(speed, nextCornerSpeed, decel);
  if (pointsToSectionEnd < brakeDistance) {
    speedPlan = 2;
    brakeSection = sectionIndex;
    return nextCornerSpeed;
  }
  speedPlan = 3;
  return cornerSpeed;
}

// The angle is the signed atan2 of the cross and dot products. Full lock is reached at a tenth of
// the steering range, and the clamped value is then multiplied by gain, so a gain of 1.5 can give
// up to ±1.5.
void ai_Tracking::Steer(const Vec4& forwardAxis, const Vec4& delta, float gain) {
  const float angle = Float_Atan2(forwardAxis.z * delta.x - forwardAxis.x * delta.z,
                                  forwardAxis.x * delta.x + forwardAxis.z * delta.z);
  const float range = car->Entry() != nullptr && car->Entry()->trackInUse != nullptr
                          ? car->Entry()->trackInUse->steeringAngle
                          : 1.3962634f;
  const float scale = range * 0.1f;
  const float steering = scale > 0.0f ? Clamp(angle / scale, -1.0f, 1.0f) * gain : 0.0f;
  SetSteering(car, steering);
}

// Later writes win: a disabled car (damage 2) overrides the commands, and LaunchWord -1 overrides
// both. A speedResult of 0 leaves the previous pedals in place.
void ai_Tracking::ControlStage() {
  // 1-3. The pedals.
  if (speedResult != 0.0f) {
    SetThrottle(car, throttleCmd);
    SetBrake(car, brakeCmd);
  }
  if (damage == 2) {
    SetThrottle(car, 0.0f);
    SetBrake(car, 0.1f);
  }
  if (car->LaunchWord() == -1) {
    SetThrottle(car, 0.2f);
    SetBrake(car, 0.0f);
  }

  // 4. The path followed.
  auto follow = [this](const crv_Curve& path, int i, int j, float offset, float gain, bool keepLook) {
    // The error e is the car's offset from the shifted target along right, times 0.15. Subtracting
    // e*right from the path direction steers a car right of the target back to the left.
    const Vec4 target = Add(Flat(path.Point(i)), Scale(right, offset));
    const float e = DotXZ(Sub(position, target), right) * 0.15f;
    if (keepLook) steerLook = e;
    const Vec4 delta = Sub(Flat(path.Point(j)), Flat(path.Point(i)));
    Steer(forward, Sub(delta, Scale(right, e)), gain);
  };
  // On the warm-up path the car aims two points ahead, clamped to the path's end.
  if (warmupSeen != 0) {
    const crv_Curve* path = NamedPath(car, pathNames[3]);
    if (path != nullptr && path->PointCount() >= 2) {
      const int last = path->PointCount() - 1;
      const int i = warmupPoint < 0 ? 0 : (warmupPoint > last ? last : warmupPoint);
      int j = i + 2 <= last ? i + 2 : last;
      if (j <= i) j = last - 1;
      follow(*path, i, j, lookOffset, 1.5f, false);
    }
  } else if (goingToPits == 0) {
    const crv_Curve* line = RacingLine(car);
    if (line != nullptr && linePoint >= 0 && linePoint < line->PointCount()) {
      // A disabled car is moved towards the averaged inner room.
      if (damage == 2) lateralTarget = roomInnerAvg;
      follow(*line, linePoint, Wrap(linePoint + 3, line->PointCount()), lateralTarget, 1.25f, true);
    }
  } else {
    const int kind = SessionKind(car);
    // Session kinds 1 to 6 and 8 take the box-lane branch. In it, steering is written only in mode
    // SESSION, along the garage-entry path.
    const bool practice = (kind >= 1 && kind <= 6) || kind == 8;
    if (practice && boxLane != 0) {
      if (mode == kSession) {
        const crv_Curve* path = NamedPath(car, pathNames[2]);
        if (path != nullptr && path->PointCount() >= 1) {
          const int last = path->PointCount() - 1;
          const int i = pitInPoint < 0 ? 0 : (pitInPoint > last ? last : pitInPoint);
          const int j = i + 1 <= last ? i + 1 : last;
          follow(*path, i, j, 0.0f, 1.5f, false);
        }
      }
    } else {
      const crv_Curve* lane = PitLane(car);
      if (lane != nullptr && lane->PointCount() >= 2) {
        const int i = pitLanePoint < 0 ? 0 : (pitLanePoint >= lane->PointCount() ? lane->PointCount() - 1 : pitLanePoint);
        const int j = Wrap(i + 3, lane->PointCount());
        // Before its own entry is seen, the car holds the track's pitdistance offset.
        if (ownEntrySeen == 0) {
          const info_Track* track = TrackInfo(car);
          lateralTarget = track != nullptr ? track->pitdistance : 0.0f;
        } else if (speedMph > 65.0f) {
          // Too fast into the box lane: the stop is off, the car drives through.
          targetSpeedMph = 40.0f;
          // A drive-through clears the stop flags and returns early, so no steering is written
          // this step and steerOff is not applied.
          stopDeclined = 1;
          ownEntrySeen = pastStopPoint = 0;
          stopEventSeen = stopEventArmed = 0;
          lateralTarget = 0.0f;
          return;
        } else {
          lateralTarget = 0.0f;
        }
        follow(*lane, i, j, lateralTarget, 1.5f, false);
        // stopDistance is the lane segment's component along right, and it is 0 unless a stop
        // event is armed.
        stopDistance = stopEventArmed != 0 ? DotXZ(Sub(Flat(lane->Point(j)), Flat(lane->Point(i))), right) : 0.0f;
      }
    }
  }
  // 5.
  if (steerOff != 0) SetSteering(car, 0.0f);
}
