#include "server/ai/ai_Tracking.h"

#include <cstring>

#include "server/net/net_Server.h"
#include "server/physics/sv_StateHash.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/vantrasv_Server.h"

namespace {

float RaceClock() {
  const net_Server* server = net_Server::Get();
  return server != nullptr ? server->Clock() : 0.0f;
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
  driver = nullptr;
  Reset();
  spotPolygon = -1;
}

void ai_Tracking::Reset() {
  bodyMatrix = Matrix44::kIdentity;
  forward = right = velocity = position = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  steerLook = lateralTarget = pointsToSectionEnd = 0.0f;
  brakeDistance = -1.0f;
  speed = speedMph = 0.0f;
  referenceTime = RaceClock();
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
  speedSectionSeen = 9999;
  brakeSection = -1;
  sectionIndex = -1;
  linePoint = -1;
  pitLanePoint = -1;
  pitInPoint = 0;
  speedPlan = 0;
  tickCount = 0;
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
  for (ai_NeighbourSlot& slot : neighbours) slot.Empty();
  avoidance.Clear();
  slowedForTraffic = 0;
  stopCount = 0;
  damage = 0;
  pitLapNow = pitWaiting = pitRequested = 0;
  slipstream = 0.0f;
  offMesh = 0;
  // A session that has been closed keeps its laps and run plans.
  if (!SessionClosed()) {
    lapCount = 0;
    runIndex = 0;
    for (float& t : runTimes) t = -999.0f;
  }
  if (car != nullptr) {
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
  referenceTime = RaceClock();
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
                      pitRequested,    gridNumber,       offMesh};
  for (int i : ints) hash.AddInt(i);
  hash.AddFloat(slipstream);
  hash.AddVec4(spotPosition);
  for (float t : runTimes) hash.AddFloat(t);
  for (const auto& name : pathNames) hash.AddBytes(name, sizeof name);
}
