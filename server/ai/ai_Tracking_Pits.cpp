// The driver record's pit visits: the race's stop in the team's box, the practice run's
// end in the garage and the drive out for the next run, the player's pit request and its
// message, and the computer's take-over of a car.
#include "core/system/Options.h"
#include "server/ai/ai_Tracking.h"
#include "server/ai/ai_local.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageTypes.h"
#include "server/physics/crv_Curve.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/info_Track.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"
#include "server/race/race_Rules.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/vantrasv_Server.h"
#include "world/skinned/sko_PitCrew.h"

using namespace ai;

namespace {

// Sets a team's orders both through SetOrders and in its teamOrder field, so the two always agree;
// a null team is skipped, which lets callers pass the record's team without checking it.
void BothOrders(info_Team* team, int value) {
  if (team == nullptr) return;
  team->SetOrders(value);
  team->teamOrder = value;
}

}  // namespace

// For a player, the visit becomes a stop in two ways. In game types 0 and 7 it does so only for
// the server's locally controlled car, which is marked with boxClaimMark 1 and keeps its own
// control. In any other game type it always does, with stopDeclined set when CheckPitLap returns
// 0. Computer cars never set stop here; their race stop comes from the box claims in step 5.
void ai_Tracking::EnterPitLane() {
  // 1.
  onPitLane = 1;
  // 999 means no speed band: both pit handlers copy speedBand into targetSpeedMph only when it
  // differs from 999.
  speedBand = 999;
  boxClaimMark = 0;
  const bool player = car->PlayerIndex() >= 0;
  const int gameType = GameType(car);
  const int kind = SessionKind(car);
  vantrasv_Server* server = ServerOf(car);
  // 2. Whether this visit makes a stop for a player.
  bool stop = false;
  if (player) {
    if (gameType == 0 || gameType == 7) {
      const vantrasv_CarDynamics* local = server != nullptr ? server->GetControlledCar(0) : nullptr;
      if (local == car) {
        stop = true;
        boxClaimMark = 1;
      }
    } else {
      stop = true;
      if (CheckPitLap() == 0) stopDeclined = 1;
    }
  }
  // 3.
  if (stop) {
    goingToPits = 1;
    if (!(boxClaimMark == 1)) car->SetAutopilot(1);
    if (driver != nullptr) driver->pitin = 1;
  }
  // 4.
  if (laneEntered == 0) {
    const crv_Curve* lane = PitLane(car);
    if (lane != nullptr) pitLanePoint = lane->NearestPoint(car->Block().position);
  }
  laneEntered = 1;
  // 5. The race's box claims.
  if (kind == kKindRace && mode == kRace && driver != nullptr) {
    const int lap = car->Tracker() != nullptr ? car->Tracker()->laps : 0;
    // A failed ClaimPitBoxAlt (0) moves the driver's pit lap on from the current lap and declines
    // the stop. Without a team the claim counts as made. Damage 1 always forces the stop; with
    // stopMode 1 the car stops only when IsPitLap accepts the current lap, and otherwise its box
    // holds are released.
    if (team == nullptr || team->ClaimPitBoxAlt(driver) != 0) {
      if (damage == 1) {
        driver->pitin = 1;
        BothOrders(team, 0);
      } else if (stopMode == 1) {
        if (driver->IsPitLap(lap) != 0) {
          BothOrders(team, 0);
          driver->pitin = 1;
        } else {
          driver->pitBoxHeld = 0;
          driver->pitBoxHeldAlt = 0;
        }
      }
    } else {
      driver->PostponePitLap(lap);
      stopDeclined = 1;
    }
  } else if (kind == 9) {
    stopDeclined = 1;
  }
  // 6. The client's pit crew is prepared for a player's stop: a hold without service when
  // the stop was declined, else the service the car's state asks for. (Computer cars'
  // stops are timed by the server and shown without a crew.)
  if (stop) {
    if (sko_PitCrew* crew = sko_PitCrew::Get()) crew->SetCarParts(car->ObjectIndex(), stopDeclined ? 6 : 5, -1);
  }
  // 7.
  state = kPitLane;
  // 8. Slowed on entry.
  if (player) {
    ScaleCarSpeed(0.35f);
  } else {
    // Speed in m/s times kMphPerMs gives mph. For example, 50 m/s is about 111.8 mph, which falls
    // in the 80 band, so the speed is scaled by 0.65. Below 40 mph a computer car keeps its speed;
    // a player's car is always scaled by 0.35.
    const float mph = car->Block().speed * kMphPerMs;
    if (mph >= 120.0f) ScaleCarSpeed(0.55f);
    else if (mph >= 80.0f) ScaleCarSpeed(0.65f);
    else if (mph >= 40.0f) ScaleCarSpeed(0.85f);
  }
}

// Later checks override earlier ones in this order: the speed band, then 50 mph right after entry,
// 40 in the lane without a band, 25 once ownEntrySeen, 15 on the box approach, and 0 at the stop
// point.
void ai_Tracking::RacePitHandler() {
  // 1.
  if (goingToPits == 0) {
    if (car->PlayerIndex() >= 0) car->SetAutopilot(0);
    return;
  }
  // 2. The lane's limits.
  if (speedBand != 999) targetSpeedMph = static_cast<float>(speedBand);
  if (laneEntered != 0) {
    speedBand = 999;
    targetSpeedMph = 50.0f;
  }
  if (inPitLane != 0 && speedBand == 999) targetSpeedMph = 40.0f;
  if (ownEntrySeen != 0) targetSpeedMph = 25.0f;
  // 3. Into the box.
  if (boxLane != 0) {
    if (stopEventSeen != 0 && stopEventArmed != 0) targetSpeedMph = 15.0f;
    const info_Track* track = TrackInfo(car);
    const float side = track != nullptr ? track->pitdistance : 0.0f;
    // The stop point counts as passed when stopDistance lies on the side the track's pitdistance
    // gives. For example, pitdistance 3 with stopDistance 0.4 is passed, while pitdistance -3 with
    // 0.4 is not. A stopDistance of exactly 0 never counts as passed.
    if ((side > 0.0f && stopDistance > 0.0f) || (!(side > 0.0f) && stopDistance < 0.0f)) pastStopPoint = 1;
    if (stopEventArmed != 0) state = kBoxApproach;
    if (stopEventSeen != 0 && stopEventArmed != 0 && pastStopPoint != 0) {
      targetSpeedMph = 0.0f;
      holdFlag = 1;
      // Stopped means a speed of at most 2. Only when stopCount is 2 are the steer factor set and
      // the car mended. The mend is skipped for the locally claimed car in game types 0 and 7, and
      // RestoreCar itself does nothing for any player car.
      if (speed <= 2.0f) {
        stopReached = 1;
        steerOff = 1;
        if (stopCount == 2) {
          SetSteerFactor(car, 30.0f);
          const int gameType = GameType(car);
          if (!(boxClaimMark != 0 && (gameType == 7 || gameType == 0))) RestoreCar();
        }
        state = kStopped;
      }
      // When the service is done, every box flag is cleared and the car rolls on at 30 mph in lane
      // state. The race rules are then told through Flag, with the car's rules entry found from
      // its tracker.
      if (stopDone != 0) {
        targetSpeedMph = 30.0f;
        stopEventSeen = boxLane = stopReached = holdFlag = ownEntrySeen = laneEntered = 0;
        stopEventArmed = pastStopPoint = steerOff = 0;
        stopCount = 2;
        stopDistance = 1.0f;
        state = kPitLane;
        if (car->Tracker() != nullptr) car->Tracker()->wrongWay = 0;
        car->SetPitExitState(0);
        inPitLane = 1;
        // The race rules hear that the stop is over.
        if (vantrasv_Server* server = ServerOf(car)) {
          race_Rules& rules = server->Rules();
          rules.Flag(rules.FindCarRules(car->Tracker()), 9, 12, "");
        }
      }
      // The car is still held at its stop point, so the wrongWay clear at the end is left to the
      // done branch above.
      return;
    }
    if (inPitLane != 0) state = kPitLane;
  } else if (inPitLane != 0) {
    state = kPitLane;
  }
  if (car->Tracker() != nullptr) car->Tracker()->wrongWay = 0;
}

// In a session the visit ends parked in the garage. garageEntrySeen gates everything below it.
// Arming happens once and holds 25 mph until pitOutStopSeen. The car then parks at storedLinePoint
// with a target of 0, and leaveRequest later sends it out again.
void ai_Tracking::SessionPitHandler() {
  const bool player = car->PlayerIndex() >= 0;
  // 1.
  if (goingToPits == 0) {
    if (player) car->SetAutopilot(0);
    speedBand = 999;
    return;
  }
  // 2.
  if (car->Tracker() != nullptr) car->Tracker()->wrongWay = 0;
  steerOff = 0;
  if (speedBand != 999) targetSpeedMph = static_cast<float>(speedBand);
  if (laneEntered != 0) {
    speedBand = 999;
    targetSpeedMph = 40.0f;
  }
  if (inPitLane != 0 && speedBand == 999) targetSpeedMph = 40.0f;
  // 3.
  if (garageEntrySeen == 0) return;
  // 4.
  if (pitOutStopSeen == 0 && garageStopped == 0 && garageStopArmed == 0) {
    garageStopArmed = 1;
    targetSpeedMph = 30.0f;
  }
  // 5.
  if (garageStopArmed != 0) {
    targetSpeedMph = 25.0f;
    holdFlag = 0;
    if (pitOutStopSeen != 0) {
      holdFlag = 1;
      linePoint = storedLinePoint;
      targetSpeedMph = 0.0f;
      garageStopped = 1;
      garageStopArmed = 0;
    }
  }
  // 6. Parked.
  if (garageStopped != 0) {
    holdFlag = 1;
    targetSpeedMph = 0.0f;
    car->SetLaunchWord(0);
    // The next run time is pushed 20 s past the clock on every call while the car is parked, so it
    // keeps that lead until the car leaves.
    nextRunTime = Clock(car) + 20.0f;
    if (player) {
      state = kAutopilot;
    } else if (speed <= 1.5f && state != kAutopilot) {
      StartComputerDriving();
      state = kAutopilot;
    }
  }
  // 7. Sent out for a run.
  if (leaveRequest != 0) {
    StartComputerDriving();
    if (player) sv_ReplayRecorder::Get()->Restart();
    // mend: the tracker kept whatever position it had and no lap was completed, so the
    // clients heard nothing of the run's start and the out lap was timed from the last
    // line crossing, the time parked in the garage included. The run starts a lap now,
    // from the car's place in the session's best laps (22 without a timed lap).
    if (race_LapTracker* tracker = car->Tracker()) {
      vantrasv_Server* server = ServerOf(car);
      const race_Results* results = server != nullptr ? server->RaceState().results : nullptr;
      const int place = results != nullptr ? results->GetPosition(tracker) : -1;
      tracker->position = place < 0 ? 22 : place;
      tracker->CompleteLap(1);
    }
    targetSpeedMph = 40.0f;
    speedBand = 999;
    state = kLeavingGarage;
    inPitLane = 1;
    // Every garage flag is cleared so that the next garage entry starts again from step 3.
    stopEventSeen = boxLane = stopReached = stopDone = holdFlag = garageEntrySeen = pitOutStopSeen = 0;
    garageStopArmed = leaveRequest = garageStopped = laneEntered = 0;
    car->SetLaunchWord(1);
    if (car->Tracker() != nullptr) car->Tracker()->wrongWay = 0;
    car->SetPitExitState(0);
    car->SetPitEntryRefusal(0);
    SetSteerFactor(car, 30.0f);
    qualifyingLuck = 0;
    const int kind = SessionKind(car);
    // qualifyingLuck is 0 unless the driver's randomness switch is 1 in session kinds 1 to 6. It
    // is then 2 when the mean of two Unit draws falls below qualifyingrandomness, else 1. For
    // example, with a randomness of 0.3, draws of 0.1 and 0.3 (mean 0.2) give 2.
    if (driver != nullptr && driver->qualifyingrandomnesson == 1 && kind >= 1 && kind <= 6) {
      vantrasv_Server* server = ServerOf(car);
      if (server != nullptr) {
        const float a = server->Random().Unit();
        const float b = server->Random().Unit();
        qualifyingLuck = (a + b) * 0.5f < driver->qualifyingrandomness ? 2 : 1;
      }
    }
  }
}

// After the race has finished a player's car keeps goingToPits 1 and its autopilot; otherwise
// control and the options' aids return to the player. The team's orders go back to 1, and a
// controlled car's pit request is cancelled.
void ai_Tracking::ExitPitLane() {
  vantrasv_Server* server = ServerOf(car);
  const bool finished = server != nullptr && server->RaceState().finished != 0;
  // 1.
  if (car->PlayerIndex() >= 0) {
    if (!finished) {
      goingToPits = 0;
      car->SetAutopilot(0);
      RestoreDriverAids();
      if (driver != nullptr) driver->pitin = 0;
    } else {
      goingToPits = 1;
    }
  }
  // 2.
  if (mode == kRace) {
    if (team != nullptr) team->teamOrder = 1;
    stopDeclined = 0;
    if (driver != nullptr) driver->pitBoxHeld = driver->pitBoxHeldAlt = 0;
  }
  // 3.
  state = kRacing;
  laneEntered = stopDone = stopEventArmed = 0;
  stopDistance = 0.0f;
  // 4.
  BothOrders(team, 1);
  // 5.
  if (car->Controller() >= 0) SetPitRequest(1);
  // 6.
  onPitLane = 0;
  // 7.
  if (server != nullptr && server->NotSpa() != 0 && server->TrackState().pitExitPoint >= 0) {
    // Where the track has a pit exit point, the car's line point restarts at the start/finish
    // point, or at 0 when that point is negative.
    SetLinePoint(server->TrackState().startFinishPoint >= 0 ? server->TrackState().startFinishPoint : 0);
  }
}

// Acts only when goingToPits is exactly 1. The pit and garage state is reset as in ExitPitLane,
// and phase, inPitLane and onPitLane are cleared as well. A controlled car also restarts the
// replay, and it gets its controls back unless the race has finished.
void ai_Tracking::CancelPitVisit() {
  if (goingToPits != 1) return;
  goingToPits = 0;
  if (mode == kRace) {
    if (team != nullptr) team->teamOrder = 1;
    stopDeclined = 0;
    if (driver != nullptr) driver->pitBoxHeld = driver->pitBoxHeldAlt = 0;
  }
  garageEntrySeen = garageStopped = pitOutStopSeen = garageStopArmed = 0;
  if (driver != nullptr) driver->pitin = 1;
  state = kRacing;
  laneEntered = stopDone = stopEventArmed = phase = 0;
  stopDistance = 0.0f;
  inPitLane = onPitLane = 0;
  BothOrders(team, 1);
  if (car->Controller() >= 0) {
    sv_ReplayRecorder::Get()->Restart();
    SetPitRequest(1);
    vantrasv_Server* server = ServerOf(car);
    if (server == nullptr || server->RaceState().finished == 0) {
      car->SetAutopilot(0);
      RestoreDriverAids();
    }
  }
  // The stranded car was put on the line: its point and section follow.
  const crv_Curve* line = RacingLine(car);
  // A line without points leaves the line point unchanged.
  if (line != nullptr && line->PointCount() > 0) SetLinePoint(line->NearestPoint(car->Block().position));
}

// Acts only for a player's car in kAutopilot state, which is the state a parked car holds. In a
// session it raises leaveRequest, which SessionPitHandler's step 7 then carries out, and puts
// lapCount back into the tracker's laps.
void ai_Tracking::SendToPits() {
  if (car->PlayerIndex() < 0 || state != kAutopilot) return;
  if (mode == kSession) {
    leaveRequest = 1;
    state = kLeavingGarage;
    phase = 0;
    if (car->Tracker() != nullptr) car->Tracker()->laps = lapCount;
  }
  // mend: the wrong-way check stayed on for a car driven out of its garage along the pit
  // lane, which never passes the lane's entry (where the check is switched off for a
  // pit visit). The lane's exit switches it on again.
  if (vantrasv_Server* server = ServerOf(car)) server->Rules().ReverseDisable(car->ObjectIndex(), 1);
}

// Puts the car back on its garage spot with new tyres and with the garage flags of a parked car,
// so SessionPitHandler treats it as parked. The run's mode and the server's modeWord follow from
// the session kind.
void ai_Tracking::StartComputerDriving() {
  const int kind = SessionKind(car);
  // 1. Fresh tyres.
  car->RenewTyres();
  // 2. Back in the garage spot.
  inPitLane = 1;
  ResetCarOnSpot();
  onPitLane = 1;
  // 3.
  state = kAutopilot;
  garageEntrySeen = goingToPits = garageStopped = pitOutStopSeen = 1;
  garageStopArmed = 0;
  phase = 0;
  if (driver != nullptr) driver->pitin = 1;
  car->SetPitExitState(0);
  // 4.
  const crv_Curve* line = RacingLine(car);
  // A retired car (damage 3) takes its line point from its tracker in step 9 instead.
  if (damage != 3) {
    if (storedLinePoint >= 0) SetLinePoint(storedLinePoint);
    else if (line != nullptr && line->PointCount() > 0) SetLinePoint(line->NearestPoint(car->Block().position));
  }
  // 5.
  if (kind != kKindRace) damage = 0;
  // 6.
  const crv_Curve* lane = PitLane(car);
  if (storedPitLanePoint >= 0) pitLanePoint = storedPitLanePoint;
  else if (lane != nullptr && lane->PointCount() > 0) pitLanePoint = lane->NearestPoint(car->Block().position);
  // 7.
  vantrasv_Server* server = ServerOf(car);
  if (kind >= 1 && kind <= 6) {
    mode = kSession;
    if (server != nullptr) server->RaceState().modeWord = 0;
  } else if (kind == kKindRace) {
    mode = kRace;
    if (server != nullptr) server->RaceState().modeWord = 2;
  }
  // 8.
  if (car->PlayerIndex() >= 0) car->SetAutopilot(1);
  // 9. A retired car keeps its tracker's place on the lap.
  if (damage == 3 && car->Tracker() != nullptr) {
    race_LapTracker& tracker = *car->Tracker();
    SetLinePoint(tracker.linePoint);
    if (line != nullptr && server != nullptr && linePoint >= 0) {
      // The lap fraction is the distance from the start/finish point times PointStep, wrapped
      // once. For example, start/finish 900, line point 100 and step 0.001 give -0.8, then 0.2.
      float fraction = static_cast<float>(linePoint - server->TrackState().startFinishPoint) * line->PointStep();
      if (fraction < 0.0f) fraction += 1.0f;
      tracker.lapFraction = fraction;
    }
  }
}

// Times are in milliseconds of the car's clock, so 83.25 s gives 83250. Cancelling clears the
// request. A pit lap found by CheckPitLap makes the request definite. Otherwise only the first
// call sets a timestamp, leaving pitRequested at 0. teamOrder changes only when ClaimPitBox
// succeeds, and every branch broadcasts the new state.
void ai_Tracking::SetPitRequest(int cancel) {
  const bool claimed = team != nullptr && driver != nullptr && team->ClaimPitBox(driver) != 0;
  const int now = static_cast<int>(Clock(car) * 1000.0f);
  if (cancel != 0) {
    if (claimed) team->teamOrder = 1;
    pitRequestTime = 0;
    pitRequested = 0;
    SendPitRequestState();
  } else if (pitLapNow != 0) {
    if (claimed) team->teamOrder = 0;
    pitRequested = 1;
    pitRequestTime = now;
    SendPitRequestState();
  } else if (pitRequestTime == 0 && pitWaiting == 0 && pitRequested == 0) {
    if (claimed) team->teamOrder = 0;
    pitRequestTime = now;
    SendPitRequestState();
  }
}

void ai_Tracking::SendPitRequestState() {
  // pitWaiting is 1 only when both the team and the driver exist and ClaimPitBox refuses the
  // driver.
  pitWaiting = team != nullptr && driver != nullptr && team->ClaimPitBox(driver) == 0 ? 1 : 0;
  vantrasv_Server* server = ServerOf(car);
  if (server == nullptr) return;
  // Each existing client area gets one record: the car's object index, the waiting flag and the
  // request time.
  for (int c = 0; c < server->MaxClients(); ++c) {
    net_Message* area = server->ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_PitRequestState);
    area->WriteInt(car->ObjectIndex());
    area->WriteInt(pitWaiting);
    area->WriteInt(pitRequestTime);
    area->End();
  }
}

// Returns 1 when the tracker's lap is listed in the entry's pit plan, and sets pitLapNow. plan[0]
// holds the count, capped at kPitPlanWords-1 so the scan stays inside the plan. Without a tracker
// the lap is -1. Otherwise a pending request falls due 10 s after its time when bits 0x10 and 0x40
// are both set in AttachedMask, else 5 s after. For example, a request at 60000 ms with those bits
// clear falls due once the clock passes 65 s.
int ai_Tracking::CheckPitLap() {
  const int lap = car->Tracker() != nullptr ? car->Tracker()->laps : -1;
  const int* plan = car->Entry() != nullptr ? car->Entry()->pitPlan : nullptr;
  if (plan != nullptr) {
    const int count = plan[0] < sim_SetupEntry::kPitPlanWords - 1 ? plan[0] : sim_SetupEntry::kPitPlanWords - 1;
    for (int i = 1; i <= count; ++i) {
      if (plan[i] == lap) {
        pitLapNow = 1;
        return 1;
      }
    }
  }
  if (pitRequestTime == 0) return 0;
  const bool whole = (car->AttachedMask() & 0x50) == 0x50;
  const float wait = whole ? 10000.0f : 5000.0f;
  return static_cast<float>(pitRequestTime) + wait < Clock(car) * 1000.0f ? 1 : 0;
}

void ai_Tracking::RestoreDriverAids() {
  // The second player reads slots 1, 3 and 6 of the aids options instead of 0, 2 and 5.
  const int second = car->SecondPlayer() != 0 ? 1 : 0;
  car->SetAids(g_Options.aids[0 + second] != 0, g_Options.aids[2 + second] != 0, g_Options.aids[5 + second] != 0);
}

// Any tracked record that is in the pit lane and not parked (kAutopilot) makes the lane busy when
// its point lies strictly inside a window 55 points either side of this car's point, clamped to
// the lane. For example, point 30 on a 200-point lane gives the window 0 to 85, and a record at 85
// does not count. Without a server or lane, laneFree stays 1.
void ai_Tracking::CheckPitTraffic() {
  laneFree = 1;
  vantrasv_Server* server = ServerOf(car);
  const crv_Curve* lane = PitLane(car);
  if (server == nullptr || lane == nullptr) return;
  const int last = lane->PointCount() - 1;
  const int low = pitLanePoint - 55 > 0 ? pitLanePoint - 55 : 0;
  const int high = pitLanePoint + 55 < last ? pitLanePoint + 55 : last;
  for (const race_LapTracker* tracker : server->RaceState().lapTrackers) {
    const ai_Tracking* rec = tracker != nullptr && tracker->car != nullptr ? tracker->car->Tracking() : nullptr;
    if (rec == nullptr || rec->inPitLane != 1 || rec->state == kAutopilot) continue;
    if (rec->pitLanePoint > low && rec->pitLanePoint < high) {
      laneFree = 0;
      return;
    }
  }
}

// Only computer cars are mended: their pieces are removed and their damage cleared.
void ai_Tracking::RestoreCar() {
  if (car->PlayerIndex() >= 0) return;
  car->RemoveAllPieces();
  damage = 0;
}

// Pieces are always removed, but without a spot polygon (negative) the car stays where it is.
// Otherwise it is placed at spotPosition, turned about the vertical axis by spotHeading; a heading
// of 0 gives the identity rotation.
void ai_Tracking::ResetCarOnSpot() {
  car->RemoveAllPieces();
  if (spotPolygon < 0) return;
  car->SetTriangleWord(spotPolygon);
  const float s = Float_Sin(spotHeading);
  const float c = Float_Cos(spotHeading);
  Matrix33R rotation{};
  rotation.m[0][0] = c;
  rotation.m[0][2] = -s;
  rotation.m[1][1] = 1.0f;
  rotation.m[2][0] = s;
  rotation.m[2][2] = c;
  car->SetPositionAndOrientation(spotPosition, rotation, spotPolygon);
}
