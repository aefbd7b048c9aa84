/*
 * Runs one computer driver's record. Each call of Think reads the bound car's physics block,
 * locates the car against the racing line, watches for lack of progress and decides traffic moves.
 * It then sets a target speed, runs the pit and warm-up steps, and passes throttle, brake and
 * steering to the control stage. Track events reach the record through the "ai" handler that
 * RegisterHandler installs. TrackEvent turns them into section changes, speed bands and the pit
 * and warm-up flags that later steps read. The ai helpers find the server through the car, falling
 * back to the global one, and give null or 0 when there is none.
 */
#include "server/ai/ai_Tracking.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "server/ai/ai_PathSpline.h"
#include "server/ai/ai_local.h"
#include "server/net/net_Server.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/crv_CurveSet.h"
#include "server/physics/sv_StateHash.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/info_Track.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/sv_QualScreens.h"
#include "server/race/trk_EventList.h"
#include "server/race/trk_HandlerRegistry.h"
#include "server/race/vantrasv_Server.h"
#include "world/weather/wx_Weather.h"
#include "core/system/Options.h"

namespace ai {

// The car's own server, else the global one, so every helper below also works for a null car while
// a global server exists.
vantrasv_Server* ServerOf(const vantrasv_CarDynamics* car) {
  vantrasv_Server* server = car != nullptr ? car->Server() : nullptr;
  return server != nullptr ? server : vantrasv_Server::Get();
}

float Clock(const vantrasv_CarDynamics* car) {
  const vantrasv_Server* server = ServerOf(car);
  return server != nullptr ? server->Clock() : 0.0f;
}

const race_GrandPrix* GrandPrix(const vantrasv_CarDynamics* car) {
  const vantrasv_Server* server = ServerOf(car);
  return server != nullptr ? server->RaceState().grandPrix : nullptr;
}

int SessionKind(const vantrasv_CarDynamics* car) {
  const race_GrandPrix* gp = GrandPrix(car);
  // 0 without a grand prix, as are the game type below and the track info's null.
  return gp != nullptr ? gp->kind : 0;
}

int GameType(const vantrasv_CarDynamics* car) {
  const race_GrandPrix* gp = GrandPrix(car);
  return gp != nullptr ? gp->gameType : 0;
}

const info_Track* TrackInfo(const vantrasv_CarDynamics* car) {
  const race_GrandPrix* gp = GrandPrix(car);
  return gp != nullptr ? gp->track : nullptr;
}

bool Monaco(const vantrasv_CarDynamics* car) {
  const info_Track* track = TrackInfo(car);
  // Any nonzero areyoumonaco counts; Monaco tracks get longer restart timers, more restarts and a
  // wider tight-room threshold below.
  return track != nullptr && track->areyoumonaco != 0;
}

const crv_Curve* RacingLine(const vantrasv_CarDynamics* car) {
  vantrasv_Server* server = ServerOf(car);
  return server != nullptr ? server->TrackState().racingLine : nullptr;
}

const crv_Curve* PitLane(const vantrasv_CarDynamics* car) {
  vantrasv_Server* server = ServerOf(car);
  return server != nullptr ? server->TrackState().pitLane : nullptr;
}

const crv_Curve* NamedPath(const vantrasv_CarDynamics* car, const char* name) {
  vantrasv_Server* server = ServerOf(car);
  // An empty name gives null before the curve set is searched.
  if (server == nullptr || server->TrackState().curveSet == nullptr || name[0] == '\0') return nullptr;
  return server->TrackState().curveSet->Find(name);
}

const ai_StateMarkers* Markers(const vantrasv_CarDynamics* car) {
  vantrasv_Server* server = ServerOf(car);
  return server != nullptr ? &server->TrackState().stateMarkers : nullptr;
}

int SessionOver(const vantrasv_CarDynamics* car) {
  const vantrasv_Server* server = ServerOf(car);
  return server != nullptr ? server->RaceState().sessionOver : 0;
}

}  // namespace ai

using namespace ai;

namespace {

// The "s<n>" keyword: n, or -1 for any other keyword.
int SectionKeyword(const char* keyword) {
  // Example: "s12" and "S12" give 12. "s", "sx" and "s12a" give -1. The digit check rules out a
  // sign or leading space for strtol, and the 100000 cap keeps the cast to int in range.
  if (keyword[0] != 's' && keyword[0] != 'S') return -1;
  const char* digits = keyword + 1;
  if (*digits < '0' || *digits > '9') return -1;
  char* end = nullptr;
  const long n = std::strtol(digits, &end, 10);
  if (*end != '\0' || n > 100000) return -1;
  return static_cast<int>(n);
}

// keyword equals text, the first letter in either case.
bool KeywordIs(const char* keyword, const char* text) {
  if (keyword[0] == '\0') return false;
  // Only the first letter is folded to lower case; the rest must match exactly, so "InLap" matches
  // "inLap" but "inlap" does not. An empty keyword never matches.
  const char a = keyword[0] >= 'A' && keyword[0] <= 'Z' ? static_cast<char>(keyword[0] - 'A' + 'a') : keyword[0];
  const char b = text[0] >= 'A' && text[0] <= 'Z' ? static_cast<char>(text[0] - 'A' + 'a') : text[0];
  return a == b && std::strcmp(keyword + 1, text + 1) == 0;
}

}  // namespace

ai_Tracking::ai_Tracking() {
  // Every field starts zero; the binding and Reset give the rest.
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  spotPolygon = -1;
  Reset();
}

void ai_Tracking::BindCar(vantrasv_CarDynamics* boundCar) {
  car = boundCar;
  // driver is cleared before Reset, so Reset's release of the driver's pit box holds is skipped
  // for a newly bound car.
  driver = nullptr;
  Reset();
  spotPolygon = -1;
}

void ai_Tracking::Reset() {
  bodyMatrix = Matrix44::kIdentity;
  forward = right = velocity = position = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  steerLook = lateralTarget = pointsToSectionEnd = 0.0f;
  // -1 marks that no braking distance has been worked out yet.
  brakeDistance = -1.0f;
  speed = speedMph = 0.0f;
  referenceTime = ai::Clock(car);
  sectionPercent = currentRatio = nextRatio = 0.0f;
  targetSpeedMph = 30.0f;
  speedResult = throttleCmd = brakeCmd = 0.0f;
  roomInner = roomOuter = lateralOffset = 0.0f;
  roomInnerAhead = roomOuterAhead = 10.0f;
  stopDistance = nextRunTime = lookOffset = 0.0f;
  cornerSpeed = nextCornerSpeed = 0.0f;
  spinTimer = 0.0f;
  roomInnerAvg = roomOuterAvg = yieldMargin = 0.0f;
  failureKind = 0;
  // A section number no track reaches, so the first speed section seen always counts as new.
  speedSectionSeen = 9999;
  brakeSection = -1;
  // sectionIndex -1 keeps Think from driving (its step 4) until a section event or SetLinePoint
  // gives one.
  sectionIndex = -1;
  linePoint = -1;
  pitLanePoint = -1;
  pitInPoint = 0;
  speedPlan = 0;
  tickCount = 0;
  // 999 is the highest of TrackEvent's speed bands, the same value the pitOut event restores.
  speedBand = 999;
  qualifyingLuck = 0;
  warmupPoint = 0;
  storedLinePoint = -1;
  storedPitLanePoint = -1;
  state = kRacing;
  mode = kSession;
  phase = 0;
  inPitLane = laneFree = goingToPits = boxLane = 0;
  stopEventSeen = stopReached = stopDone = boxed = crewStarted = holdFlag = 0;
  garageEntrySeen = pitOutStopSeen = garageStopArmed = garageStopped = leaveRequest = 0;
  waiting = following = 0;
  goSlowSeen = warmupSeen = warmupStopSeen = 0;
  steerOff = stopDeclined = laneEntered = ownEntrySeen = stopEventArmed = pastStopPoint = 0;
  onPitLane = 0;
  sectionData = ai_Section{};
  sections = ai_SectionPair{nullptr, nullptr};
  // Each slot goes to the empty state: distance 1000 and no car.
  for (ai_NeighbourSlot& slot : neighbours) slot.Empty();
  avoidance.Clear();
  slowedForTraffic = 0;
  stopCount = 0;
  damage = 0;
  pitLapNow = pitWaiting = pitRequested = 0;
  slipstream = 0.0f;
  offMesh = 0;
  damageCounter = 0;
  watchArmed = 0;
  watchTime = 0.0f;
  watchPosition = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  watchDistance = 0.0f;
  restartCount = 0;
  boxClaimMark = 0;
  pitRequestTime = 0;
  roomComputed = 0;
  // A session that has been closed keeps its laps and run plans.
  if (!SessionClosed()) {
    lapCount = 0;
    runIndex = 0;
    // -999 marks a run time not yet planned.
    for (float& t : runTimes) t = -999.0f;
  }
  if (car != nullptr) {
    // A player's car gets its own controller back. A computer car has all three aids set to 1 and
    // a steer factor of 30.
    if (car->PlayerIndex() >= 0) {
      car->SetController(car->PlayerIndex());
    } else {
      car->SetAids(1, 1, 1);
      car->SetSteerFactor(30.0f);
    }
  }
  if (driver != nullptr) {
    driver->pitBoxHeld = 0;
    driver->pitBoxHeldAlt = 0;
  }
}

bool ai_Tracking::SessionClosed() {
  const vantrasv_Server* server = vantrasv_Server::Get();
  return server != nullptr && server->RaceState().sessionOver != 0;
}

void ai_Tracking::MarkStartTime() {
  waiting = 1;
  referenceTime = ai::Clock(car);
}

void ai_Tracking::SaveDriverAids() {
  if (car == nullptr) return;
  savedAbs = car->Abs();
  savedAntiWheelspin = car->AntiWheelspin();
  savedAutomatic = car->Automatic();
}

void ai_Tracking::HashState(sv_StateHash& hash) const {
  const float floats[] = {steerLook,      lateralTarget,   pointsToSectionEnd, brakeDistance, speed,
                          speedMph,       referenceTime,   sectionPercent,     currentRatio,  nextRatio,
                          lineMargin,     targetSpeedMph,  speedResult,        throttleCmd,   brakeCmd,
                          roomInner,      roomOuter,       lateralOffset,      roomInnerAhead, roomOuterAhead,
                          stopDistance,   startDelay,      nextRunTime,        lookOffset,    cornerSpeed,
                          nextCornerSpeed, spinTimer,      roomInnerAvg,       roomOuterAvg,  yieldMargin,
                          spotHeading};
  // The values are fed in this fixed order. Any change to these lists or their order changes what
  // reaches the hash.
  for (float f : floats) hash.AddFloat(f);
  const int ints[] = {failureKind,     speedSectionSeen, brakeSection,  sectionIndex,   linePoint,
                      pitLanePoint,    pitInPoint,       speedPlan,     tickCount,      teamNumber,
                      garageNumber,    speedBand,        qualifyingLuck, warmupPoint,   storedLinePoint,
                      storedPitLanePoint, spotPolygon,   state,         mode,           phase,
                      inPitLane,       laneFree,         goingToPits,   boxLane,        stopEventSeen,
                      stopReached,     stopDone,         boxed,         crewStarted,    holdFlag,
                      garageEntrySeen, pitOutStopSeen,   garageStopArmed, garageStopped, leaveRequest,
                      waiting,         following,        goSlowSeen,    warmupSeen,     warmupStopSeen,
                      steerOff,        stopDeclined,     laneEntered,   ownEntrySeen,   stopEventArmed,
                      pastStopPoint,   stopMode,         onPitLane,     slowedForTraffic, lapCount,
                      runIndex,        stopCount,        damage,        pitLapNow,      pitWaiting,
                      pitRequested,    gridNumber,       offMesh,       damageCounter,  watchArmed,
                      restartCount,    boxClaimMark,     pitRequestTime, roomComputed};
  for (int i : ints) hash.AddInt(i);
  hash.AddFloat(slipstream);
  hash.AddFloat(watchTime);
  hash.AddFloat(watchDistance);
  hash.AddVec4(watchPosition);
  hash.AddFloat(avoidance.lateralTarget);
  hash.AddFloat(avoidance.deviation);
  hash.AddVec4(spotPosition);
  for (float t : runTimes) hash.AddFloat(t);
  // Each name is fed as its full fixed-size buffer, bytes after the terminator included.
  for (const auto& name : pathNames) hash.AddBytes(name, sizeof name);
}

int& ai_Tracking::MadAI() {
  // One flag shared by every record; while it is 1, SpeedDecision ignores the traffic slowdown.
  static int s_MadAI = 0;
  return s_MadAI;
}

// ---- The decision -------------------------------------------------------------------

void ai_Tracking::Think(float dt) {
  // dt is not used: timing comes from the server clock.
  static_cast<void>(dt);
  if (car == nullptr) return;
  const bool computer = car->PlayerIndex() < 0;
  // Counted on every step, including parked ones.
  ++tickCount;

  // 2. Parked or held: only the start bookkeeping and the lane watch.
  if (state == kAutopilot) {
    // While parked, only a session car checks its start delay, and pit traffic is checked only
    // while the session runs.
    if (mode == kSession) UpdateGoFlag();
    if (SessionOver(car) == 0) CheckPitTraffic();
    SetThrottle(car, 0.0f);
    SetBrake(car, 1.0f);
    car->SetLaunchWord(0);
    return;
  }

  // 3. The car as it stands.
  SurfaceCheck();
  const sv_CarStateBlock& block = car->Block();
  // The body matrix is rebuilt from the block: the rotation in the upper 3x3 and the position in
  // row 3.
  bodyMatrix = Matrix44::kIdentity;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) bodyMatrix.m[r][c] = block.rotation.m[r][c];
  }
  bodyMatrix.m[3][0] = block.position.x;
  bodyMatrix.m[3][1] = block.position.y;
  bodyMatrix.m[3][2] = block.position.z;
  // Right and forward are rows 0 and 2 of the rotation, with their heights dropped.
  right = Flat({block.rotation.m[0][0], 0.0f, block.rotation.m[0][2], 0.0f});
  forward = Flat({block.rotation.m[2][0], 0.0f, block.rotation.m[2][2], 0.0f});
  position = Flat(block.position);
  velocity = Flat(block.velocity);
  speed = block.speed;
  speedMph = speed * kMphPerMs;
  // All four controls are zeroed first, so a stage that returns early leaves nothing from the last
  // step beyond what it sets.
  car->SetComputerControls(0.0f, 0.0f, 0.0f, 0.0f);

  bool drive = true;
  if (sectionIndex == -1) {
    // 4. Without a section there is nothing to follow.
    lateralOffset = 0.0f;
    drive = false;
  } else {
    // 5. Where the car is against the line.
    Locate();
    // A located car that is not following (waiting at the start, or lost) is held like one without
    // a section.
    if (following == 0) drive = false;
  }
  if (!drive) {
    // 13. Waiting or lost: held where it stands.
    if (waiting == 1 && following == 0) UpdateGoFlag();
    SetThrottle(car, 0.0f);
    SetBrake(car, 1.0f);
    // The steering look and the avoidance target are set to where the car stands, so resuming does
    // not start from an old lateral target.
    steerLook = lateralOffset;
    avoidance.lateralTarget = lateralOffset;
    return;
  }

  // 6. The room here and ahead.
  LookAhead();
  // 7. The no-progress watch.
  if (computer && mode != kWarmup && state != kBoxApproach && state != kLeavingGarage) CheckRestart();
  // 8. A retired car brakes.
  if (computer && damage == 3) {
    SetThrottle(car, 0.0f);
    SetBrake(car, 1.0f);
    return;
  }
  // 9. The lateral target relaxes towards the line, once the start is 3 s past.
  if (Clock(car) - referenceTime > 3.0f) {
    // Relax runs before decided is cleared below, so a move made in the previous step holds the
    // target. With little room on either side the target relaxes by 0.05 + 0.025 = 0.075 a step,
    // else by 0.025.
    const float tight = Monaco(car) ? 0.75f : 0.5f;
    if (Abs(roomInner) < tight || Abs(roomOuter) < tight) avoidance.Relax(*this, 0.05f);
    avoidance.Relax(*this, 0.025f);
  }
  // Slots and the pass gap are cleared here; RacingDecision or PitLaneFollowing fills them again.
  for (ai_NeighbourSlot& slot : neighbours) slot.Empty();
  avoidance.passGap = -999.0f;
  avoidance.decided = 0;
  slowedForTraffic = 0;
  RateDamage();

  // 10. The traffic.
  if (state == kRacing) {
    if (goingToPits != 0) {
      PitLaneFollowing();
    } else if (!(mode == kWarmup && warmupSeen != 0)) {
      // A warm-up car that has reached its warm-up path does no traffic decision; WalkWarmupPath
      // steers it.
      RacingDecision();
    }
  } else {
    PitLaneFollowing();
  }

  // 11. The target speed.
  float target = TargetSpeed() * kMphPerMs;
  // The factors compound. Example: a 100 mph target in the warm-up, slowed for traffic, becomes
  // 100 x 0.65 x 0.75 = 48.75. Any result is then capped at 220.
  if (slowedForTraffic != 0) target *= 0.65f;
  if (mode == kWarmup) target *= 0.75f;
  if (damage == 1) target *= 0.5f;
  targetSpeedMph = target < 220.0f ? target : 220.0f;

  // 12. The pit and warm-up steps, the commands and the controls.
  const int pitin = driver != nullptr ? driver->pitin : 0;
  // The race and session pit handlers run only while the driver's pitin is 1.
  if (pitin == 1 && mode == kRace) {
    RacePitHandler();
  } else if (mode == kSession && pitin == 1) {
    SessionPitHandler();
  }
  if (mode == kWarmup) WarmupHandler();
  // The warm-up path walk runs in any mode once the path's event was seen.
  if (warmupSeen != 0) WalkWarmupPath();
  if (goingToPits != 0 && onPitLane == 0) WalkPitApproach();
  speedResult = SpeedDecision();
  ControlStage();
}

void ai_Tracking::UpdateGoFlag() {
  const float clock = Clock(car);
  bool go;
  if (mode == kWarmup) {
    // In the warm-up the delay counts twice. Example: referenceTime 10 and startDelay 3 give go
    // only after clock 16.
    go = clock - (referenceTime + startDelay) > startDelay;
  } else {
    const float reaction = driver != nullptr ? driver->reactiontostart : 0.0f;
    go = clock - (referenceTime + reaction) > 0.0f;
    // Before the reaction time has passed, following is forced off, which holds the car in Think;
    // the warm-up branch leaves it as it is.
    if (!go) following = 0;
  }
  if (go) {
    waiting = 0;
    following = 1;
  }
}

void ai_Tracking::SetSection(int index) {
  const ai_StateMarkers* markers = Markers(car);
  // An index outside the sections clears both the index and the pair, which stops driving until a
  // valid one is set.
  if (markers == nullptr || index < 0 || index >= markers->SectionCount()) {
    sectionIndex = -1;
    sections = ai_SectionPair{nullptr, nullptr};
    return;
  }
  sectionIndex = index;
  sections = markers->SectionPair(index);
  // sectionData is a copy of the current section.
  sectionData = *sections.current;
}

void ai_Tracking::SetLinePoint(int point) {
  linePoint = point;
  // The section follows the point: without it the car would wait for the next section
  // event, which a standing car never passes.
  const ai_StateMarkers* markers = Markers(car);
  if (point < 0 || markers == nullptr || markers->SectionCount() == 0) {
    SetSection(-1);
    return;
  }
  SetSection(markers->FindSection(point));
}

void ai_Tracking::CheckRestart() {
  if (following == 0) return;
  const float clock = Clock(car);
  // The first armed step keeps the position, time and distance that progress is measured from.
  if (watchArmed == 0) {
    watchPosition = position;
    watchTime = clock;
    watchDistance = car->Distance();
    watchArmed = 1;
  }
  float limit = Monaco(car) ? 4.0f : 10.0f;
  // Example: a non-Monaco car off the racing line is given 10 + 4 = 14 s to cover 5 distance
  // units.
  if (state != kRacing) limit += 4.0f;
  if (!(clock - watchTime > limit)) return;
  watchArmed = 0;
  // Enough progress clears the restart count; either way the watch is armed again on the next
  // step.
  if (car->Distance() - watchDistance >= 5.0f) {
    restartCount = 0;
    return;
  }
  const bool monaco = Monaco(car);
  auto retire = [this] {
    // Only a race car is retired (damage 3), and only a race session reports it broken. In other
    // modes the car only hands over to StartComputerDriving.
    if (mode == kRace) {
      damage = 3;
      // The race counts the car out of the running; the classification enters it.
      if (SessionKind(car) == kKindRace) {
        vantrasv_Server* server = ServerOf(car);
        if (server != nullptr) server->CarBroken(car);
      }
    }
  };
  // A car with damage 2 is retired at once instead of restarted.
  if (damage == 2) {
    retire();
    StartComputerDriving();
    return;
  }
  int allowed;
  if (mode == kRace) {
    allowed = state == kPitLane ? (monaco ? 16 : 10) : (monaco ? 12 : 6);
  } else {
    allowed = monaco ? 10 : 4;
  }
  // The test is <= allowed, so allowed + 1 restarts come before retirement. Example: a non-Monaco
  // session car (allowed 4) is restarted five times and retired on the sixth failure.
  if (restartCount <= allowed) {
    RestartCar();
    ++restartCount;
    return;
  }
  retire();
  StartComputerDriving();
  restartCount = 0;
}

void ai_Tracking::RestartCar() {
  const crv_Curve* path;
  int target;
  if (state == kRacing) {
    path = RacingLine(car);
    if (path == nullptr || path->PointCount() == 0) return;
    target = linePoint + 5;
    // Example: linePoint 97 on a 100-point line gives 102, past point 99, so the car goes to point
    // 5; a line of at most 5 points gives point 0.
    if (target > path->PointCount() - 1) target = 5 < path->PointCount() ? 5 : 0;
  } else if (mode == kSession && phase == 4) {
    StartComputerDriving();
    return;
  } else {
    path = PitLane(car);
    if (path == nullptr || path->PointCount() == 0) return;
    target = pitLanePoint + 5;
    // On the pit lane the target is held within the lane's points, not taken round.
    if (target > path->PointCount() - 1) target = path->PointCount() - 1;
    if (target < 0) target = 0;
  }
  vantrasv_Server* server = ServerOf(car);
  if (server == nullptr) return;
  const Vec4& at = path->Point(target);
  // The direction of the path at the target, and the car's heading if it already points
  // along it.
  Vec4 direction = Flat(path->Delta(target, 1));
  // A zero-length segment at the target falls back to the segment before it.
  if (!(LengthXZ(direction) > 0.0f)) direction = Flat(path->Delta(target - 1, 1));
  const float length = LengthXZ(direction);
  if (length > 0.0f) direction = Scale(direction, 1.0f / length);
  float heading = Float_Atan2(forward.x, forward.z);
  // The car keeps its own heading while it points within about 37 degrees (dot 0.8) of the path,
  // else it takes the path's heading.
  if (DotXZ(forward, direction) < 0.8f && length > 0.0f) {
    heading = Float_Atan2(direction.x, direction.z);
    if (heading > kMath_Pi) heading -= kMath_TwoPi;
    if (heading < -kMath_Pi) heading += kMath_TwoPi;
  }
  const float s = Float_Sin(heading);
  const float c = Float_Cos(heading);
  Matrix33R rotation{};
  // Row 0 is right (cos, 0, -sin) and row 2 forward (sin, 0, cos), which Float_Atan2(forward.x,
  // forward.z) reads back as the same heading.
  rotation.m[0][0] = c;
  rotation.m[0][2] = -s;
  rotation.m[1][1] = 1.0f;
  rotation.m[2][0] = s;
  rotation.m[2][2] = c;
  car->SetPositionAndOrientation(at, rotation, server->GetPolygon(at.x, at.z));
  if (state == kRacing) {
    // SetLinePoint also moves the section to the new point, and the lap tracker is told the same
    // point.
    SetLinePoint(target);
    if (race_LapTracker* tracker = car->Tracker()) tracker->linePoint = target;
  } else {
    pitLanePoint = target;
  }
}

float ai_Tracking::SpeedDecision() {
  // A target of -1 leaves the commands and the result of the last step as they were.
  if (targetSpeedMph != -1.0f) {
    float target = targetSpeedMph;
    const bool luck = driver != nullptr && driver->qualifyingrandomnesson == 1 && state == kRacing;
    // Qualifying luck 1 raises and 2 lowers the target by the driver's fraction. Example: target
    // 100 with qualifyingspeed 0.05 becomes 105 or 95.
    if (luck && qualifyingLuck == 1) target += target * driver->qualifyingspeed;
    if (luck && qualifyingLuck == 2) target -= target * driver->qualifyingspeed;
    if (MadAI() == 1) slowedForTraffic = 0;
    if (speedMph < target && slowedForTraffic == 0 && holdFlag == 0) {
      const float acceleration = driver != nullptr ? driver->acceleration : 1.0f;
      float throttle = acceleration;
      if (luck && qualifyingLuck == 1) throttle += acceleration * driver->qualifyingacc;
      if (luck && qualifyingLuck == 2) throttle -= acceleration * driver->qualifyingacc;
      // Throttle is at least 0.1 and at most 1, whatever the luck does to it.
      throttleCmd = Clamp(throttle, 0.1f, 1.0f);
      brakeCmd = 0.0f;
      speedResult = 1.0f;
    } else {
      speedResult = -1.0f;
      throttleCmd = 0.0f;
      // Within 5 mph of the target, with no hold and no slowdown, throttle is cut but brakeCmd
      // keeps its previous value.
      if (Abs(speedMph - target) > 5.0f) brakeCmd = 1.0f;
      if (holdFlag != 0) brakeCmd = 1.0f;
      if (slowedForTraffic != 0) brakeCmd = 1.0f;
    }
  }
  // The slowdown flag lasts one step; Think's traffic stage sets it again when needed.
  slowedForTraffic = 0;
  return speedResult;
}

void ai_Tracking::WarmupHandler() {
  // When goSlowSeen is also set, the 50 below replaces this 15.
  if (warmupSeen != 0) targetSpeedMph = 15.0f;
  if (warmupStopSeen != 0) {
    targetSpeedMph = 0.0f;
    holdFlag = 1;
    SetThrottle(car, 0.0f);
    SetBrake(car, 1.0f);
    // The warm-up path ends once the car is down to speed 2; warmupStopSeen stays set and keeps
    // holding it.
    if (speed <= 2.0f) warmupSeen = 0;
  } else if (goSlowSeen != 0) {
    targetSpeedMph = 50.0f;
  }
}

void ai_Tracking::WalkWarmupPath() {
  const crv_Curve* path = NamedPath(car, pathNames[3]);
  vantrasv_Server* server = ServerOf(car);
  if (path == nullptr || server == nullptr || path->PointCount() == 0) return;
  const int last = path->PointCount() - 1;
  // An index outside the path restarts the walk from point 0.
  if (warmupPoint < 0 || warmupPoint > last) warmupPoint = 0;
  // The path's event list is named after the track and the path ("<track>_warmup<n>").
  const trk_EventList* events = nullptr;
  const std::size_t nameLength = std::strlen(pathNames[3]);
  for (const trk_EventList* list : server->TrackState().warmupEvents) {
    const char* name = list->GetName();
    const std::size_t length = std::strlen(name);
    if (length > nameLength && name[length - nameLength - 1] == '_' &&
        std::strcmp(name + length - nameLength, pathNames[3]) == 0) {
      events = list;
      break;
    }
  }
  auto distance2 = [&](int i) {
    const Vec4 d = Sub(path->Point(i), position);
    return d.x * d.x + d.z * d.z;
  };
  // At most 8 points a step, each taken only while the next point is closer in the ground plane;
  // every point reached fires its events with value 1.
  for (int k = 0; k < 8 && warmupPoint < last; ++k) {
    if (!(distance2(warmupPoint + 1) < distance2(warmupPoint))) break;
    ++warmupPoint;
    if (events != nullptr && car->Tracker() != nullptr) events->Fire(car->Tracker(), warmupPoint, 1);
  }
}

void ai_Tracking::WalkPitApproach() {
  const crv_Curve* lane = PitLane(car);
  if (lane == nullptr || lane->PointCount() == 0) return;
  const int last = lane->PointCount() - 1;
  // An index outside the lane starts the walk from the lane point nearest the car.
  if (pitLanePoint < 0 || pitLanePoint > last) pitLanePoint = lane->NearestPoint(position);
  auto distance2 = [&](int i) {
    const Vec4 d = Sub(lane->Point(i), position);
    return d.x * d.x + d.z * d.z;
  };
  for (int k = 0; k < 8 && pitLanePoint < last; ++k) {
    if (!(distance2(pitLanePoint + 1) < distance2(pitLanePoint))) break;
    ++pitLanePoint;
  }
}

void ai_Tracking::RateDamage() {
  // Ratings run once every 181 steps: counter value 0 rates, and 1 to 180 only count, with 180
  // going back to 0.
  const int rate = damageCounter == 0;
  damageCounter = damageCounter >= 180 ? 0 : damageCounter + 1;
  if (!rate || car->PlayerIndex() >= 0 || g_Options.damage != 1) return;
  // damage 1 is worked out again on each rating; 2 and 3 are never lowered here.
  if (damage == 1) damage = 0;
  const int attached = car->AttachedMask();
  if (damage == 0 && ((attached & 0x10) == 0 || (attached & 0x20) == 0)) damage = 1;
  // Any of the low four attached bits missing, or a failure kind in 1-5 or 8-16, raises the damage
  // to 2.
  if ((attached & 0xF) != 0xF && damage < 2) damage = 2;
  if (((failureKind >= 1 && failureKind <= 5) || (failureKind >= 8 && failureKind <= 16)) && damage < 2) damage = 2;
}

void ai_Tracking::ScaleCarSpeed(float factor) {
  sv_CarStateBlock& block = car->Block();
  // Only the horizontal velocity is scaled; the vertical part stays. Spin, forces, torque and slip
  // are cleared so the scaled speed is not undone.
  block.velocity.x *= factor;
  block.velocity.z *= factor;
  block.speed *= factor;
  block.wheelSpin = Vec4{block.wheelSpin.x * factor, block.wheelSpin.y * factor, block.wheelSpin.z * factor,
                         block.wheelSpin.w * factor};
  block.angularVelocity = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  block.force = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  block.torque = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  block.slipX = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  block.slipY = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

void ai_Tracking::SetSteerFactor(vantrasv_CarDynamics* target, float value) {
  // Only computer cars get a new steer factor.
  if (target != nullptr && target->PlayerIndex() < 0) target->SetSteerFactor(value);
}

void ai_Tracking::SurfaceCheck() {
  const int refusal = car->PitEntryRefusal();
  if (refusal == 1 || refusal == 2) {
    // A pit entry refusal of 1 moves the car back 15 along its curve, and 2 moves it back 4;
    // either is then cleared so it applies once.
    car->MoveAlongCurve(refusal == 1 ? -15.0f : -4.0f);
    car->SetPitEntryRefusal(0);
  }
  const int triangle = car->TriangleWord();
  // Without a triangle under the car, the surface code is 0 and neither branch below applies.
  const int code = triangle >= 0 ? car->SurfaceCode(0) : 0;
  const bool trackClass = code >= 1 && code <= 32;
  const int exitState = car->PitExitState();
  if (code == 34) {
    // On surface 34 an exit state of 0 becomes 2. States 1 and 3 move the car 10 forward and set
    // 1. Session kinds 9 and 10 always end with 1.
    if (exitState == 0) {
      car->SetPitExitState(2);
    } else if (exitState == 1 || exitState == 3) {
      car->MoveAlongCurve(10.0f);
      car->SetPitExitState(1);
    }
    const int kind = SessionKind(car);
    if (kind == 9 || kind == 10) car->SetPitExitState(1);
  } else if (trackClass && exitState == 2) {
    car->SetPitExitState(3);
  }
}

void ai_Tracking::PlaceOnRacingLine() {
  Reset();
  waiting = 1;
  following = 1;
  const crv_Curve* line = RacingLine(car);
  vantrasv_Server* server = ServerOf(car);
  if (line == nullptr || line->PointCount() == 0 || server == nullptr) return;
  const int start = server->TrackState().startFinishPoint;
  // The car starts 100 racing-line points before the start/finish point, taken round the line by
  // Wrap; without a start/finish point it counts from point 0.
  const int point = Wrap((start >= 0 ? start : 0) - 100, line->PointCount());
  SetLinePoint(point);
  const Vec4& p = line->Point(point);
  Vec4 z = Flat(line->Delta(point, 1));
  const float length = LengthXZ(z);
  // A zero-length segment gives a heading along +z.
  z = length > 0.0f ? Scale(z, 1.0f / length) : Vec4{0.0f, 0.0f, 1.0f, 0.0f};
  Matrix33R rotation{};
  rotation.m[0][0] = z.z;
  rotation.m[0][2] = -z.x;
  rotation.m[1][1] = 1.0f;
  rotation.m[2][0] = z.x;
  rotation.m[2][2] = z.z;
  car->SetPositionAndOrientation(p, rotation, server->GetPolygon(p.x, p.z));
  if (race_LapTracker* tracker = car->Tracker()) {
    // The lap tracker gets state 2 and the same line point as the record.
    tracker->state = 2;
    tracker->linePoint = point;
  }
}

// ---- Track events -------------------------------------------------------------------

void ai_Tracking::RegisterHandler() { trk_HandlerRegistry::Get()->Register("ai", &ai_Tracking::OnTrackEvent); }

void ai_Tracking::OnTrackEvent(void* context, void* owner, int id, const char* keyword, int value) {
  static_cast<void>(owner);
  static_cast<void>(id);
  const race_LapTracker* tracker = static_cast<const race_LapTracker*>(context);
  // The context is the car's lap tracker; the event is dropped when the tracker, its car, the
  // car's record or the keyword is missing.
  if (tracker == nullptr || tracker->car == nullptr || tracker->car->Tracking() == nullptr || keyword == nullptr) return;
  tracker->car->Tracking()->TrackEvent(keyword, value);
}

void ai_Tracking::TrackEvent(const char* keyword, int value) {
  const bool computer = car != nullptr && car->PlayerIndex() < 0;
  const int lap = car != nullptr && car->Tracker() != nullptr ? car->Tracker()->laps : 0;

  const int n = SectionKeyword(keyword);
  if (n >= 0) {
    int index = n;
    if (value == 0) {
      // Passed backwards: the section before; before the first, the last.
      const ai_StateMarkers* markers = Markers(car);
      const int count = markers != nullptr ? markers->SectionCount() : 0;
      // Example: passing "ai s0" backwards on a 12-section track gives section 11. Without markers
      // the count is 0, so the index is -1 and SetSection clears the section.
      index = n == 0 ? count - 1 : n - 1;
    }
    SetSection(index);
    return;
  }
  // The warm-up path's own event counts only after "goslow", and it restarts the walk at point 0.
  if (mode == kWarmup && goSlowSeen != 0 && std::strcmp(keyword, pathNames[3]) == 0) {
    warmupSeen = 1;
    warmupPoint = 0;
  }
  if (mode == kWarmup && goSlowSeen != 0 && std::strcmp(keyword, "warmupstop") == 0) warmupStopSeen = 1;
  if (mode == kWarmup && std::strcmp(keyword, "goslow") == 0) goSlowSeen = 1;
  if (std::strcmp(keyword, "CTracking") == 0) {
    onPitLane = 1;
    state = kPitLane;
  }
  static const int kBands[] = {10, 20, 30, 50, 60, 80, 100, 200, 999};
  for (int band : kBands) {
    char text[16];
    std::snprintf(text, sizeof text, "mph%d", band);
    // Each "mph<n>" keyword, first letter in either case, sets that band; a keyword for a value
    // not in the list changes nothing.
    if (KeywordIs(keyword, text)) speedBand = band;
  }
  // pitIn counts only for computer cars within 2 of the line laterally (10 when damaged).
  if (std::strcmp(keyword, "pitIn") == 0 && computer) {
    const float tolerance = damage == 1 ? 10.0f : 2.0f;
    if (Abs(lateralOffset) < tolerance) {
      if (mode == kSession) {
        // Session phases move 0 to 1 and 2 to 3 here, and inLap moves 1 to 2 and 3 to 4. So the
        // third pitIn, after two inLap events, sends the car to the pits.
        if (phase == 0) {
          phase = 1;
        } else if (phase == 2) {
          phase = 3;
        } else if (phase == 4) {
          goingToPits = 1;
          if (driver != nullptr) driver->pitin = 1;
          state = kPitLane;
        }
      } else if (mode == kRace && driver != nullptr) {
        // Without a team the box counts as claimed.
        if (team == nullptr || team->ClaimPitBox(driver) != 0) {
          if (damage == 1) {
            driver->pitin = 1;
            if (team != nullptr) team->teamOrder = 0;
          } else if (stopMode == 1) {
            // A planned stop goes ahead only on a pit lap; otherwise the driver's pit box holds
            // are released.
            if (driver->IsPitLap(lap) != 0) {
              if (team != nullptr) team->teamOrder = 0;
              driver->pitin = 1;
            } else {
              driver->pitBoxHeld = 0;
              driver->pitBoxHeldAlt = 0;
            }
          }
        } else {
          // A failed claim postpones this lap's planned stop, if any, and the car stays out.
          for (int planned : driver->pitLaps) {
            if (planned == lap) {
              driver->PostponePitLap(lap);
              break;
            }
          }
          driver->pitin = 0;
        }
        if (driver->pitin == 1) {
          goingToPits = 1;
          // The lane is followed from its point nearest the car, not from where the last
          // visit left it.
          const crv_Curve* lane = PitLane(car);
          if (lane != nullptr && onPitLane == 0) pitLanePoint = lane->NearestPoint(position);
        }
      }
    } else if (mode != kSession && driver != nullptr) {
      for (int planned : driver->pitLaps) {
        if (planned == lap) {
          driver->PostponePitLap(lap);
          driver->pitin = 0;
          break;
        }
      }
    }
  }
  if (std::strcmp(keyword, "pitOut") == 0) {
    vantrasv_Server* server = ServerOf(car);
    // The car rejoins the racing line at the pit exit point, with its section set from there.
    if (server != nullptr && server->TrackState().pitExitPoint >= 0) SetLinePoint(server->TrackState().pitExitPoint);
    speedBand = 999;
    // Every pit flag is cleared, and the speed band goes back to none.
    goingToPits = boxLane = garageEntrySeen = stopDone = pitOutStopSeen = garageStopArmed = garageStopped = 0;
    state = kRacing;
    if (mode == kRace) {
      if (driver != nullptr) driver->pitin = 0;
      if (team != nullptr) team->teamOrder = 1;
    }
  }
  if (mode != kSession) {
    // pathNames[0] marks the entry of the car's own box lane, and pathNames[1] then marks the
    // stop. The stop counts only after that entry and before the stop is done.
    if (stopDeclined == 0 && std::strcmp(keyword, pathNames[0]) == 0) {
      boxLane = 1;
      ownEntrySeen = 1;
    }
    if (stopDeclined == 0 && ownEntrySeen != 0 && stopDone == 0 && std::strcmp(keyword, pathNames[1]) == 0) {
      stopEventSeen = 1;
      stopEventArmed = 1;
      ownEntrySeen = 0;
    }
    // The events below are for sessions only.
    return;
  }
  // The pit lane's slow band applies only once the car has entered the lane.
  if (std::strcmp(keyword, "mslow") == 0 && laneEntered != 0) speedBand = 20;
  // Either first letter: the track load adds "ai InLap" at the start/finish line.
  if (KeywordIs(keyword, "inLap")) {
    if (phase == 1) {
      phase = 2;
    } else if (phase == 3) {
      phase = 4;
    }
  }
  if (std::strcmp(keyword, pathNames[2]) == 0) {
    // A car leaving the garage in phase 0 reaches the pit lane here; a car in phase 4 on the pit
    // lane enters its garage lane once.
    if (state == kLeavingGarage && phase == 0) {
      state = kPitLane;
    } else if (garageEntrySeen == 0 && state == kPitLane && phase == 4) {
      speedBand = 999;
      garageEntrySeen = 1;
      boxLane = 1;
    }
  }
  // Handled once per visit; pitOut clears pitOutStopSeen for the next one.
  if (std::strcmp(keyword, "pitOutStop") == 0 && pitOutStopSeen == 0) {
    pitOutStopSeen = 1;
    if (computer) {
      StartComputerDriving();
    } else {
      vantrasv_Server* server = ServerOf(car);
      if (server != nullptr) server->QualScreens().SetMode(1);
    }
  }
}
