// The computer driver in traffic: the neighbour slots filled from the cars around it,
// the required gap to the car ahead, the lateral moves (aside, pass, defend, yield) and
// the following of cars in the pit lane.
#include "server/ai/ai_Avoidance.h"

#include <algorithm>
#include <vector>

#include "server/ai/ai_PathSpline.h"
#include "server/ai/ai_Tracking.h"
#include "server/ai/ai_local.h"
#include "server/physics/crv_Curve.h"
#include "server/race/info_Driver.h"
#include "server/race/race_LapTracker.h"
#include "server/race/vantrasv_Server.h"

using namespace ai;

namespace {

// Marks "no value" for gapCheck and passGap; the code tests for it by exact equality.
constexpr float kNone = -999.0f;

// A null tracker, or one without a car, gives a null record, and callers skip such cars.
const ai_Tracking* RecordOf(const race_LapTracker* tracker) {
  return tracker != nullptr && tracker->car != nullptr ? tracker->car->Tracking() : nullptr;
}

// Without a driver the aggression is the middle value, 0.5.
float Aggression(const ai_Tracking& record) { return record.driver != nullptr ? record.driver->aggression : 0.5f; }

// The step of a move, clamped to 0.05..0.3.
float StepOf(float step) { return Clamp(step, 0.05f, 0.3f); }

}  // namespace

// ---- The driver record's side ---------------------------------------------------------

void ai_Tracking::RacingDecision() {
  if (state != kRacing) return;
  // Slots are refreshed only while the session runs; otherwise Decide uses the slots as they were
  // last filled.
  if (SessionOver(car) == 0) FindNeighbours();
  // Warm-up passes normal = 0, so Decide only runs Overtake on the ahead slot.
  avoidance.decided = avoidance.Decide(*this, mode != kWarmup ? 1 : 0);
  // A decision that still had to act marks the driver as slowed for traffic; this code only ever
  // sets the flag.
  if (avoidance.mustAct != 0) slowedForTraffic = 1;
}

void ai_Tracking::FindNeighbours() {
  yieldMargin = 0.0f;
  const crv_Curve* line = RacingLine(car);
  const race_LapTracker* self = car->Tracker();
  // Slots are filled only while their car is null, and nothing here empties them, so a slot that
  // already holds a car keeps it.
  if (line == nullptr || self == nullptr || line->PointCount() == 0) return;
  const int count = line->PointCount();
  // Both copies get the same lateral and distance; speedDifference is positive when this car is
  // faster.
  auto fill = [this](ai_NeighbourSlot& slot, const race_LapTracker* other, const ai_Tracking& rec, float lateral,
                     float distance, int index) {
    slot.lateral = lateral;
    slot.lateralCopy = lateral;
    slot.distance = slot.distanceCopy = distance;
    slot.speedDifference = speed - rec.speed;
    slot.index = index;
    slot.car = const_cast<race_LapTracker*>(other);
  };

  // Ahead on the road, at most four cars and no farther than 175 points.
  const race_LapTracker* other = self->aheadOnRoad;
  // Stopping at self keeps the walk from going round the whole field; a car that is not racing
  // ends the walk rather than being skipped.
  for (int walked = 0; walked < 4 && other != nullptr && other != self; ++walked, other = other->aheadOnRoad) {
    const ai_Tracking* rec = RecordOf(other);
    if (rec == nullptr || rec->state != kRacing || rec->linePoint < 0) break;
    const float d = static_cast<float>(Wrap(rec->linePoint - linePoint, count));
    if (d > 175.0f) break;
    const float lateral = rec->lateralOffset - lateralOffset;
    // Cars 15 or more to the side are skipped but the walk goes on; a NaN lateral fails this test
    // too.
    if (!(Abs(lateral) < 15.0f)) continue;
    const float diff = speed - rec->speed;
    // Within 9 points closing is tiny (d = 5 gives 0.00005), marking the car as about to be
    // reached; otherwise it is the time d / diff when faster, or d itself.
    const float closing = d <= 9.0f ? d * 0.00001f : (diff > 0.0f ? d / diff : d);
    // The corridor widens with distance: d = 100 gives 1.25 + 2.25 = 3.5 on either side.
    const float corridor = d * 0.0125f + 2.25f;
    ai_NeighbourSlot& ahead = neighbours[kSlotAhead];
    // The first car inside the corridor and at least 1.75 points ahead takes the ahead slot; any
    // later one falls to a side slot.
    if (-corridor < lateral && lateral < corridor && d >= 1.75f && ahead.car == nullptr) {
      fill(ahead, other, *rec, lateral, d, walked);
      ahead.closing = closing;
      ahead.closingTime = diff > 0.0f ? d / diff : 999.0f;
      RequiredGap(ahead);
      // A faster car ahead needs no gap, so gapCheck becomes kNone.
      if (speed < rec->speed) ahead.gapCheck = kNone;
    } else {
      ai_NeighbourSlot& side = neighbours[lateral < 0.0f ? kSlotAheadOuter : kSlotAheadInner];
      if (lateral != 0.0f && side.car == nullptr) {
        fill(side, other, *rec, lateral, d, walked);
        side.closing = closing;
        side.closingTime = diff > 0.0f ? d / diff : 999.0f;
        // Aggression 0.25 gives a margin of 60; the last such car to be seen sets the value.
        if (d < 6.0f) yieldMargin = (1.0f - Aggression(*rec)) * 80.0f;
      }
    }
    ai_NeighbourSlot& alongside = neighbours[kSlotAlongside];
    // A second car, other than the ahead car, within 35 points and among the first three walked,
    // at least 2.25 apart laterally from the ahead car and within 1.25 of this car along its right
    // axis; its lateral is stored as 0.
    if (alongside.car == nullptr && d < 35.0f && ahead.car != nullptr && ahead.car != other && walked < 3 &&
        Abs(ahead.lateral - lateral) >= 2.25f && d >= 1.0f) {
      const float across = DotXZ(Sub(rec->position, position), right);
      if (-1.25f <= across && across <= 1.25f) {
        fill(alongside, other, *rec, 0.0f, d, walked);
        alongside.closing = closing;
      }
    }
  }

  // Behind, at most two cars within 25 points.
  other = self->behindOnRoad;
  for (int walked = 0; walked < 2 && other != nullptr && other != self; ++walked, other = other->behindOnRoad) {
    const ai_Tracking* rec = RecordOf(other);
    if (rec == nullptr || rec->state != kRacing || rec->linePoint < 0) break;
    // Distances behind are negative, and the walk ends past -25.
    const float d = -static_cast<float>(Wrap(linePoint - rec->linePoint, count));
    if (d < -25.0f) break;
    const float lateral = rec->lateralOffset - lateralOffset;
    if (!(Abs(lateral) < 15.0f)) continue;
    ai_NeighbourSlot& behind = neighbours[kSlotBehind];
    // The behind slot takes the first car within 10 laterally; a car within 18 points and more
    // than 0.75 to one side can also take a side slot, so one car may fill both.
    if (Abs(lateral) < 10.0f && behind.car == nullptr) {
      fill(behind, other, *rec, lateral, d, walked);
      // 999 stands for no closing, since cars behind are not being reached.
      behind.closing = 999.0f;
      behind.closingTime = 999.0f;
    }
    if (d > -18.0f) {
      const int index = lateral < -0.75f ? kSlotBehindOuter : (lateral > 0.75f ? kSlotBehindInner : -1);
      if (index >= 0 && neighbours[index].car == nullptr) {
        fill(neighbours[index], other, *rec, lateral, d, walked);
        neighbours[index].closing = 999.0f;
        neighbours[index].closingTime = 999.0f;
      }
    }
  }
}

float ai_Tracking::RequiredGap(ai_NeighbourSlot& slot) {
  // Returns gapCheck: 0 when the other car is inside the gap, kNone otherwise; a null car gives
  // kNone and leaves the slot untouched.
  if (slot.car == nullptr) return kNone;
  const ai_Tracking* rec = RecordOf(slot.car);
  const float otherSpeed = rec != nullptr ? rec->speed : 0.0f;
  const bool otherComputer = slot.car->car != nullptr && slot.car->car->PlayerIndex() < 0;
  const float d = slot.distance;
  // The base gap is a braking distance, with -25 passed for a computer car when this car is not
  // pitting and -18 otherwise.
  float gap = ai_PathSpline::BrakeDistance(speed, otherSpeed, otherComputer && goingToPits == 0 ? -25.0f : -18.0f);
  const float safe = driver != nullptr ? driver->safedistance : 5.0f;
  // Below speed 2 no safe distance is added; with safe 5 and d = 20 the gap grows by 2.5.
  if (speed >= 2.0f) gap += d < 14.0f ? safe : safe * 0.5f;
  if (goingToPits != 0) {
    gap += 10.0f;
    if (inPitLane != 0) gap += 5.0f;
  }
  // At aggression 0.5 Monaco adds 8.
  if (Monaco(car)) gap += 10.0f - (driver != nullptr ? driver->aggression : 0.5f) * 4.0f;
  slot.requiredGap = gap;
  slot.gapUsed = gap;
  // gapCheck is 0 only when the gap is positive and the car lies between 0 and gap ahead.
  slot.gapCheck = gap > 0.0f && d <= gap && d >= 0.0f ? 0.0f : kNone;
  return slot.gapCheck;
}

bool ai_Tracking::MatchSpeed(const ai_NeighbourSlot& slot) {
  const ai_Tracking* rec = RecordOf(slot.car);
  // Only for a computer car that is faster by less than 15.
  if (rec == nullptr || car->PlayerIndex() >= 0) return false;
  const float diff = speed - rec->speed;
  if (!(diff > 0.0f && diff < 15.0f)) return false;
  sv_CarStateBlock& mine = car->Block();
  const sv_CarStateBlock& theirs = slot.car->car->Block();
  const float horizontal = Float_Sqrt(mine.velocity.x * mine.velocity.x + mine.velocity.z * mine.velocity.z);
  const float otherHorizontal =
      Float_Sqrt(theirs.velocity.x * theirs.velocity.x + theirs.velocity.z * theirs.velocity.z);
  // Scales the horizontal velocity to the other car's horizontal speed and keeps its direction;
  // the vertical part is untouched, and a zero horizontal speed is left as it is.
  if (horizontal > 0.0f) {
    const float k = otherHorizontal / horizontal;
    mine.velocity.x *= k;
    mine.velocity.z *= k;
  }
  // Writes straight into this car's state block, copying the other's angular velocity and speed.
  mine.angularVelocity = theirs.angularVelocity;
  mine.speed = theirs.speed;
  speed = rec->speed;
  speedMph = speed * kMphPerMs;
  return true;
}

void ai_Tracking::PitLaneFollowing() {
  if (SessionOver(car) != 0) return;
  vantrasv_Server* server = ServerOf(car);
  const crv_Curve* lane = PitLane(car);
  if (server == nullptr || lane == nullptr || lane->PointCount() == 0) return;
  const int last = lane->PointCount() - 1;
  // The window runs 25 points back and 100 ahead, clipped to the lane: point 10 of a 201-point
  // lane gives 0 to 110; the comparisons below are strict, so both ends are left out.
  const int low = pitLanePoint - 25 > 0 ? pitLanePoint - 25 : 0;
  const int high = pitLanePoint + 100 < last ? pitLanePoint + 100 : last;
  struct Near {
    int difference;
    race_LapTracker* tracker;
  };
  std::vector<Near> near;
  for (race_LapTracker* tracker : server->RaceState().lapTrackers) {
    const ai_Tracking* rec = RecordOf(tracker);
    // Skips itself, cars not going to the pits and cars on autopilot.
    if (rec == nullptr || rec == this || rec->goingToPits == 0 || rec->state == kAutopilot) continue;
    if (rec->pitLanePoint > low && rec->pitLanePoint < high) near.push_back({rec->pitLanePoint - pitLanePoint, tracker});
  }
  // Nearest first by absolute point difference; the stable sort keeps lapTrackers order for ties.
  std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
    return (a.difference < 0 ? -a.difference : a.difference) < (b.difference < 0 ? -b.difference : b.difference);
  });
  for (const Near& n : near) {
    const ai_Tracking& rec = *RecordOf(n.tracker);
    bool inWay = n.difference > 0;
    const Vec4 d = Sub(rec.position, position);
    const float across = DotXZ(d, right);
    // In the lane, a car that is not stopped is in the way only if it lies ahead along forward and
    // within 0.85 across.
    if (inPitLane != 0 && rec.state != kStopped) inWay = DotXZ(d, forward) > 0.0f && Abs(across) < 0.85f;
    // Before the lane, a car within 3 points but more than 0.45 apart laterally is not in the way.
    if (inPitLane == 0 && Abs(static_cast<float>(n.difference)) <= 3.0f && Abs(rec.lateralOffset - lateralOffset) > 0.45f)
      inWay = false;
    if (rec.state == kBoxApproach && state == kBoxApproach) inWay = false;
    if (!inWay) continue;
    ai_NeighbourSlot& ahead = neighbours[kSlotAhead];
    // The ahead slot is rewritten for each candidate, with the across distance as its lateral.
    ahead.Empty();
    ahead.car = n.tracker;
    ahead.distance = ahead.distanceCopy = static_cast<float>(n.difference);
    ahead.lateral = ahead.lateralCopy = across;
    ahead.speedDifference = speed - rec.speed;
    RequiredGap(ahead);
    if (speed < rec.speed) ahead.gapCheck = kNone;
    // Decide with normal = 0 only runs Overtake on this slot; once slowed the loop stops, so a
    // later car does not overwrite the slot.
    if (slowedForTraffic == 0) {
      avoidance.decided = avoidance.Decide(*this, 0);
      if (avoidance.mustAct != 0) slowedForTraffic = 1;
    }
    if (slowedForTraffic != 0) break;
  }
}

// ---- The lateral decision ---------------------------------------------------------------

int ai_Avoidance::MoveBy(ai_Tracking& record, float step, float limit) {
  // Example: a target of 2.9 with step 0.2 and limit 3 reaches 3.1, snaps to 2.55 and returns 0.
  lateralTarget += step;
  int moved = 1;
  if ((step > 0.0f && lateralTarget >= limit) || (step < 0.0f && lateralTarget <= limit)) {
    lateralTarget = limit * 0.85f;
    moved = 0;
  }
  deviation = Abs(lateralTarget - record.lateralOffset);
  record.lateralTarget = lateralTarget;
  // Marks the move as decided; RacingDecision and PitLaneFollowing then store Decide's result over
  // it.
  decided = 1;
  return moved;
}

int ai_Avoidance::MoveInward(ai_Tracking& record, const ai_NeighbourSlot& slot) {
  // Only cars between -10 and 0 laterally: lateral -2 leaves room 4, giving a step of 0.1; past 6
  // the step is 0.000625, which the clamp raises to 0.05.
  if (!(-10.0f < slot.lateral && slot.lateral < 0.0f)) return 0;
  const float room = 6.0f - Abs(slot.lateral);
  return MoveBy(record, StepOf(room > 0.0f ? room * 0.025f : 0.025f * 0.025f), 0.9f * record.roomInnerAvg);
}

int ai_Avoidance::MoveOutward(ai_Tracking& record, const ai_NeighbourSlot& slot) {
  if (!(0.0f < slot.lateral && slot.lateral < 10.0f)) return 0;
  const float room = 6.0f - Abs(slot.lateral);
  // The mirror of MoveInward, with a negative step toward the outer limit.
  return MoveBy(record, -StepOf(room > 0.0f ? room * 0.025f : 0.025f * 0.025f), -0.9f * record.roomOuterAvg);
}

const ai_NeighbourSlot* ai_Avoidance::SideObstacle(const ai_Tracking& record, int slotIndex,
                                                   const race_LapTracker* passing) const {
  const ai_NeighbourSlot& slot = record.neighbours[slotIndex];
  if (slot.car == nullptr || slot.car == passing) return nullptr;
  // k = 1.75 - aggression, so 0.5 gives 1.25 and a window of -18.75 to 22.5 off Monaco.
  const float k = 1.0f - Aggression(record) + 0.75f;
  const bool monaco = Monaco(record.car);
  const float low = (monaco ? -18.0f : -15.0f) * k;
  const float high = (monaco ? 25.0f : 18.0f) * k;
  if (!(low < slot.distance && slot.distance < high)) return nullptr;
  const float lateral = Abs(slot.lateral);
  if (lateral < 1.75f || lateral > 9.5f) return nullptr;
  const ai_Tracking* other = RecordOf(slot.car);
  const float otherSpeed = other != nullptr ? other->speed : 0.0f;
  // Indices up to kSlotAheadInner count as the ahead slots.
  const bool aheadSlot = slotIndex <= kSlotAheadInner;
  if (aheadSlot) {
    // A car ahead counts only when it is within 8 points or this car is at least as fast.
    if (!(slot.distance < 8.0f || record.speed >= otherSpeed)) return nullptr;
  } else {
    // A car behind counts when it is no more than 6 points back or is faster.
    if (!(slot.distance >= -6.0f || record.speed < otherSpeed)) return nullptr;
  }
  return &slot;
}

bool ai_Avoidance::SideRoom(const race_LapTracker* other, int side, float margin) {
  const ai_Tracking* rec = RecordOf(other);
  if (rec == nullptr) return false;
  // Side 0 checks the other car's inner room, any other side its outer room; the room must exceed
  // the margin.
  return margin < (side == 0 ? rec->roomInner : rec->roomOuter);
}

int ai_Avoidance::Defend(ai_Tracking& record, const ai_NeighbourSlot& slot) {
  const bool outer = SideObstacle(record, kSlotAheadOuter, slot.car) || SideObstacle(record, kSlotBehindOuter, slot.car);
  const bool inner = SideObstacle(record, kSlotAheadInner, slot.car) || SideObstacle(record, kSlotBehindInner, slot.car);
  // Only a car more than 8 points behind is defended against.
  if (!(slot.distance < -8.0f)) return 0;
  const float blocking = record.driver != nullptr ? record.driver->blockingagg : 0.5f;
  // Small steps: lateral 4 gives 0.025, which the clamp raises to 0.05.
  const float step = StepOf(Abs(slot.lateral) * 0.025f * 0.25f);
  // The limits are scaled by blocking aggression, and the move goes toward the side the car behind
  // is on.
  if (slot.lateral < -1.0f && !outer) return MoveBy(record, -step, -0.9f * roomOuter * blocking);
  if (slot.lateral > 1.0f && !inner) return MoveBy(record, step, 0.9f * roomInner * blocking);
  return 0;
}

int ai_Avoidance::Yield(ai_Tracking& record, const ai_NeighbourSlot& slot) {
  const bool outer = SideObstacle(record, kSlotAheadOuter, slot.car) || SideObstacle(record, kSlotBehindOuter, slot.car);
  const bool inner = SideObstacle(record, kSlotAheadInner, slot.car) || SideObstacle(record, kSlotBehindInner, slot.car);
  const float step = StepOf(Abs(slot.lateral) * 0.025f);
  // Moves away from the car behind; yieldResult keeps MoveBy's result.
  if (slot.lateral < -0.5f && !inner) return yieldResult = MoveBy(record, step, 0.9f * roomInner);
  if (slot.lateral > 0.5f && !outer) return yieldResult = MoveBy(record, -step, -0.9f * roomOuter);
  // 1 when the car is within 0.5 laterally or the free side is blocked.
  return yieldResult = 1;
}

int ai_Avoidance::Overtake(ai_Tracking& record, const ai_NeighbourSlot& slot, int kind, int normal) {
  // 1. Only a car inside the required gap asks for anything.
  passGap = slot.gapCheck;
  // Any value other than kNone, meaning the car is inside the gap, sets mustAct; mustAct can also
  // already be set from earlier in this Decide.
  if (passGap != kNone) {
    mustAct = 1;
    passGap = kNone;
  }
  if (mustAct == 0) return 0;
  const ai_Tracking* other = RecordOf(slot.car);
  if (other == nullptr) return 0;
  const float aggression = Aggression(record);
  const bool monaco = Monaco(record.car);

  // 2. The room needed beside it.
  sideMargin = monaco ? std::max(5.0f, 7.0f - 2.25f * aggression) : std::max(3.0f, 6.0f - 3.0f * aggression);
  if (slot.car->car != nullptr && slot.car->car->PlayerIndex() >= 0) {
    const bool nextCorner = record.sectionPercent < 30.0f;
    const float corner = nextCorner ? other->nextCornerSpeed : other->cornerSpeed;
    const float percent = corner > 0.0f ? other->speed / corner * 100.0f : 0.0f;
    // Against a player car the margin follows the player's percent of corner speed: 40 of 100
    // gives 4.
    if (percent < 30.0f) sideMargin = nextCorner ? 3.0f : 2.5f;
    else if (percent < 50.0f) sideMargin = 4.0f;
    else if (percent < 60.0f) sideMargin = 4.75f;
    else if (percent < 80.0f) sideMargin = 5.25f;
    else sideMargin = 6.0f;
  }

  // 3. Cars on either side.
  const ai_NeighbourSlot* outerObstacle = SideObstacle(record, kSlotAheadOuter, slot.car);
  if (outerObstacle == nullptr) outerObstacle = SideObstacle(record, kSlotBehindOuter, slot.car);
  const ai_NeighbourSlot* innerObstacle = SideObstacle(record, kSlotAheadInner, slot.car);
  if (innerObstacle == nullptr) innerObstacle = SideObstacle(record, kSlotBehindInner, slot.car);

  // 4. Whether a pass may start here.
  bool allowed;
  // No pass in the section where the other car brakes.
  if (other->brakeSection == record.sectionIndex) {
    allowed = false;
  } else if (other->sectionIndex == record.sectionIndex) {
    allowed = true;
  } else {
    // In a different section, a pass is allowed only if its corner speed is below this car's
    // next-corner speed and its ratio is under 90.
    allowed = other->cornerSpeed < record.nextCornerSpeed && other->currentRatio < 90.0f;
  }
  const bool slowAhead = record.sectionPercent < 70.0f && other->currentRatio < 70.0f && slot.distance > 8.0f &&
                         Abs(slot.lateral) < 0.5f;

  // 5. The sides.
  const bool innerOk = SideRoom(slot.car, 0, sideMargin) && innerObstacle == nullptr && allowed &&
                       record.roomInner > 2.5f && record.roomInnerAhead > 2.5f;
  const bool outerOk = SideRoom(slot.car, 1, sideMargin) && outerObstacle == nullptr && allowed &&
                       record.roomOuter > 2.5f && record.roomOuterAhead > 2.5f;
  int side = -1;  // 0 inner, 1 outer
  // For the alongside slot no side is chosen, so only step 9 can act.
  if (kind != kSlotAlongside) {
    bool tryInner, tryOuter;
    if (slot.lateral > 0.5f) {
      // The car ahead lies to the inner side: round its outer side, inside only past a
      // slow car.
      tryOuter = outerOk;
      tryInner = innerOk && slowAhead;
    } else if (slot.lateral < -0.5f) {
      tryInner = innerOk;
      tryOuter = outerOk && slowAhead;
    } else {
      const bool innerWider = other->roomInner >= other->roomOuter;
      tryInner = innerOk && (innerWider || slowAhead);
      tryOuter = outerOk && (!innerWider || slowAhead);
    }
    // Inner is preferred when both sides are allowed.
    if (tryInner) side = 0;
    else if (tryOuter) side = 1;
  }
  // 6. Confirmed.
  if (side >= 0) {
    if (!SideRoom(slot.car, side, sideMargin)) {
      side = -1;
    } else {
      mustAct = 0;
      passGap = kNone;
    }
  }
  int moved = 0;
  if (side >= 0) {
    // 7. Only when the car is close enough to need it.
    const bool urgent = slot.distance < ai_PathSpline::BrakeDistance(record.speed, other->speed, -38.0f) + 17.0f;
    if (!urgent) {
      // A far car with a closing time above 60 sets mustAct again, so step 9 may still match
      // speed.
      if (slot.closingTime > 60.0f) mustAct = 1;
    } else {
      // 8. The lateral step of the pass.
      const float gap = Abs(slot.distance);
      // Example: gap 10 and 12 faster give 0.2 + 0.08 = 0.28, a car beside raises it to 0.35, and
      // after the 0.4 cap times 0.9 the step is 0.315.
      float step = gap < 3.0f ? 0.015f : 0.2f;
      const float faster = record.speed - other->speed;
      if (gap > 3.0f && faster > 8.0f) step += std::min(faster, 30.0f) * 0.0066667f;
      const ai_NeighbourSlot& beside = record.neighbours[side == 0 ? kSlotAheadInner : kSlotAheadOuter];
      if (beside.car != nullptr && beside.distanceCopy < 30.0f) step *= 1.25f;
      step = std::min(step, 0.4f) * 0.9f;
      // The limit is the full average room, not 0.9 of it.
      if (side == 0) MoveBy(record, step, record.roomInnerAvg);
      else MoveBy(record, -step, -record.roomOuterAvg);
      moved = 1;
    }
  }
  // 9. Still too close behind a car straight ahead: match its speed.
  if (mustAct != 0 && normal != 0 && Abs(slot.lateral) < 1.75f && slot.distance > 1.5f && slot.distance < 15.0f) {
    if (record.MatchSpeed(slot)) mustAct = 0;
  }
  return moved;
}

int ai_Avoidance::Decide(ai_Tracking& record, int normal) {
  // Negative room counts as 0; Defend and Yield take their limits from these values.
  roomInner = std::max(0.0f, record.roomInnerAhead);
  roomOuter = std::max(0.0f, record.roomOuterAhead);
  mustAct = 0;
  int made = 0;
  int passStarted = 0;
  ai_NeighbourSlot* slots = record.neighbours;
  if (normal != 0) {
    // Slot order matters: the alongside Overtake sees the mustAct the ahead slot left.
    for (int i = 0; i < kNeighbourSlots; ++i) {
      const ai_NeighbourSlot& slot = slots[i];
      if (slot.car == nullptr) continue;
      const float d = slot.distance;
      const float lateral = slot.lateral;
      switch (i) {
        case kSlotAheadOuter:
          if (Abs(d) < 10.0f && -5.5f < lateral && lateral < -0.05f) made |= MoveInward(record, slot);
          break;
        case kSlotAhead:
          passStarted |= Overtake(record, slot, kSlotAhead, normal);
          if (Abs(lateral) > 0.05f && Abs(d) < 6.0f) {
            made |= lateral < 0.0f ? MoveInward(record, slot) : MoveOutward(record, slot);
          }
          break;
        case kSlotAheadInner:
          if (Abs(d) < 10.0f && 0.05f < lateral && lateral < 5.5f) made |= MoveOutward(record, slot);
          break;
        case kSlotBehindOuter:
          if (Abs(d) < 7.5f && d > -10.0f && -5.5f < lateral && lateral < -0.25f) made |= MoveInward(record, slot);
          break;
        case kSlotBehindInner:
          if (Abs(d) < 7.5f && d > -10.0f && 0.25f < lateral && lateral < 5.5f) made |= MoveOutward(record, slot);
          break;
        case kSlotAlongside:
          if (slots[kSlotAhead].car != nullptr && slots[kSlotAhead].car != slot.car) {
            const int before = mustAct;
            passStarted |= Overtake(record, slot, kSlotAlongside, normal);
            // Restores the earlier mustAct if the alongside Overtake cleared it.
            if (mustAct == 0) mustAct = before;
          }
          break;
        default:
          break;
      }
    }
  } else if (slots[kSlotAhead].car != nullptr) {
    passStarted |= Overtake(record, slots[kSlotAhead], kSlotAhead, normal);
  }
  const ai_NeighbourSlot& behind = slots[kSlotBehind];
  // The car behind is handled only when no pass started.
  if (normal != 0 && behind.car != nullptr && passStarted == 0) {
    const vantrasv_CarDynamics* otherCar = behind.car->car;
    const ai_Tracking* other = RecordOf(behind.car);
    // Defends only in a race, and only against a car whose controller is 0 or more.
    if (record.mode == ai_Tracking::kRace && otherCar != nullptr && otherCar->Controller() >= 0) {
      made |= Defend(record, behind);
    }
    if (record.mode == ai_Tracking::kRace) {
      const race_LapTracker* mine = record.car->Tracker();
      // Yields to a car behind that has more laps.
      if (mine != nullptr && mine->laps < behind.car->laps) made |= Yield(record, behind);
    } else if (record.mode == ai_Tracking::kSession && other != nullptr) {
      const bool outOrIn = record.phase == 0 || record.phase == 4;
      // In a session, yields when this car's phase is 0 or 4 and the other's phase is 2 or it is a
      // player.
      const bool flying = other->phase == 2 || (otherCar != nullptr && otherCar->PlayerIndex() >= 0);
      if (outOrIn && flying) made |= Yield(record, behind);
    }
  }
  return made | passStarted;
}

void ai_Avoidance::Relax(ai_Tracking& record, float step) {
  // Without a decision the target moves toward 0 by step without overshooting: 0.3 with step 0.5
  // becomes 0.
  if (decided == 0) {
    if (lateralTarget > 0.0f) {
      lateralTarget = lateralTarget - step > 0.0f ? lateralTarget - step : 0.0f;
    } else if (lateralTarget < 0.0f) {
      lateralTarget = lateralTarget + step < 0.0f ? lateralTarget + step : 0.0f;
    }
  }
  record.lateralTarget = lateralTarget;
}
