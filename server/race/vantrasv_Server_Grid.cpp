// The race server's grid set-up: every car of the driver list on its grid slot or in its
// garage, with its set-up, lap tracker and driver record prepared for the session; and
// the cars the time attack places itself.
#include <cstdio>

#include "core/maths/math_Float.h"
#include "core/system/FatalErrorScreen.h"
#include "core/system/Options.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/col_PairSet.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/crv_CurveSet.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/info_Track.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/trk_GridPositions.h"
#include "server/race/vantrasv_Server.h"
#include "world/weather/wx_Profiles.h"
#include "world/weather/wx_Weather.h"

namespace {

// The rotation by heading about the vertical axis: forward (sin h, 0, cos h), right
// (cos h, 0, -sin h), up (0, 1, 0).
Matrix33R HeadingRotation(float heading) {
  const float s = Float_Sin(heading);
  const float c = Float_Cos(heading);
  Matrix33R r{};
  r.m[0][0] = c, r.m[0][2] = -s;
  r.m[1][1] = 1.0f;
  r.m[2][0] = s, r.m[2][2] = c;
  return r;
}

// An angle brought into -pi..pi by adding or taking away 2 pi once.
float WrapAngle(float a) {
  if (a > kMath_Pi) return a - kMath_TwoPi;
  if (a < -kMath_Pi) return a + kMath_TwoPi;
  return a;
}

// The car of a driver, with its entry index, or null (with a message naming why).
vantrasv_CarDynamics* CarOf(const info_Driver* driver, int* entryIndex, const char* who) {
  sim_Setup& setup = sim_Setup::Get();
  *entryIndex = setup.FindEntry(driver);
  // mend: a driver without a set-up entry got the index 32 ("none"), which was then used
  // to index the 32 entries. Such a driver has no car and is left out.
  const sim_SetupEntry* entry = setup.Entry(*entryIndex);
  if (entry == nullptr || entry->car == nullptr) {
    std::printf("vantrasv_Server::%s: driver %s has no car\n", who, driver != nullptr ? driver->name : "(none)");
    return nullptr;
  }
  return entry->car;
}

}  // namespace

void vantrasv_Server::SetupGrid(race_DriverList* list) {
  SetDifficulty();
  sv_RaceState& state = *m_pRaceState;
  sim_Setup& setup = sim_Setup::Get();
  const race_GrandPrix* description = state.grandPrix;
  const info_Track* trackRecord = description != nullptr ? description->track : nullptr;
  const int kind = description != nullptr ? description->kind : race_GrandPrix::kRace;
  const int gameType = description != nullptr ? description->gameType : 0;
  const bool wet = wx_IsWetAtStart(wx_GetProfiles());
  const bool firstSetup = state.setupCount == 0;

  // The race flow starts afresh. The pair set is emptied with the cars of the last grid
  // out of the broadphase: each car placed below enters it again and finds its overlaps
  // on its first moves, so no pair of two cars that still overlap is lost.
  state.ResetForStart();
  for (int& reported : m_BrokenReported) reported = 0;
  for (float& t : m_PointSearchTime) t = 0.0f;
  m_FadeSent = 0;
  m_LastButtons[0] = m_LastButtons[1] = -1;
  for (vantrasv_CarDynamics* car : m_pSimulator->Cars()) car->RemoveFromBroadphase();
  col_PairSet::Clear();

  const sv_TrackState& track = *m_pTrackState;
  const crv_Curve* line = track.racingLine;
  const crv_Curve* pitLane = track.pitLane;
  const int pitStart = (kind >= 1 && kind <= 6) || kind == race_GrandPrix::kTestSession;
  race_LapTracker* previous = nullptr;
  int gridIndex = 0;  // the grid slot and start delay of the next car placed

  for (int i = 0; list != nullptr && i < list->Count(); ++i) {
    race_DriverEntry* driverEntry = list->At(i);
    driverEntry->carId = -1;
    int entryIndex = sim_Setup::kNoEntry;
    vantrasv_CarDynamics* car = CarOf(driverEntry->driver, &entryIndex, "SetupGrid");
    if (car == nullptr) continue;
    sim_SetupEntry& entry = *setup.Entry(entryIndex);
    info_Driver& driver = *driverEntry->driver;
    const int grid = gridIndex;

    // Where the car starts, checked before anything of it changes.
    char pathName[crv_Curve::kNameSize];
    std::snprintf(pathName, sizeof pathName, "pitin%d", driver.garageno);
    const crv_Curve* garagePath = track.curveSet != nullptr ? track.curveSet->Find(pathName) : nullptr;
    if (garagePath != nullptr && garagePath->PointCount() < 3) garagePath = nullptr;
    // mend: a pit start without its garage path read a curve that is not there. Such a
    // car is refused with a message and stays out of the session.
    if (pitStart && garagePath == nullptr) {
      std::printf("vantrasv_Server::SetupGrid: no garage path %s for %s; the car stays out\n", pathName, driver.name);
      continue;
    }
    // mend: a grid start beyond the grid position set took height 1000 and the previous
    // car's x and z (nothing at all for the first car, whose position was never set), so
    // cars shared a spot or were placed at an unset one. The grid file is what is wrong
    // (missing, cut short, or too small for the field): the session stops on the fatal
    // error screen naming it, before a race runs with cars missing or none at all.
    const trk_GridPositions* gridSet = track.gridPositions;
    if (!pitStart && (gridSet == nullptr || grid >= gridSet->Count())) {
      if (gridSet == nullptr) FatalErrorScreen("vantrasv_Server::SetupGrid: no track is loaded\n");
      const char* path = gridSet->GetPath();
      if (!gridSet->Found()) FatalErrorScreen("Failed to load track: %s\n", path);
      if (gridSet->Damaged()) FatalErrorScreen("Failed to load track: %s is damaged\n", path);
      FatalErrorScreen("Failed to load track: %s has %d grid places, none for %s\n", path, gridSet->Count(),
                       driver.name);
    }

    // 1. The set-up entry.
    const bool computer = driverEntry->controller < 0;
    entry.aids = &setup.PlayerAids();
    if (computer) {
      entry.tyre = &setup.HighGripTyre(wet ? sim_Setup::kWet : sim_Setup::kSoft);
      entry.ownCopy.brakesFront = 25000.0f;
      entry.ownCopy.brakesRear = 25000.0f;
      if (wet) {
        entry.ownCopy.aeroFrontAngle = 0.015f;
        entry.ownCopy.aeroRearAngle = 0.015f;
      }
      if (firstSetup) {
        entry.ownCopy.aeroFrontAngle += entry.ownCopy.aeroFrontAngle * 0.1f * (1.0f - driver.aggression);
        entry.ownCopy.aeroRearAngle += entry.ownCopy.aeroRearAngle * 0.1f * (1.0f - driver.aggression);
      }
    } else {
      entry.tyre = &setup.Tyre(sim_Setup::kHard);
      sim_Setup::PlayerTyrePart() = &setup.Tyre(sim_Setup::kHard);
    }

    // 2. The lap tracker: behind the previous entry's on the road and in the race.
    race_LapTracker* tracker = entry.tracker;
    tracker->Reset();
    if (previous != nullptr) {
      race_LapTracker* behind = previous->behindOnRoad;
      tracker->aheadOnRoad = previous;
      tracker->behindOnRoad = behind;
      behind->aheadOnRoad = tracker;
      previous->behindOnRoad = tracker;
      tracker->aheadInRace = previous;
      previous->behindInRace = tracker;
    }
    state.lapTrackers.push_back(tracker);
    tracker->raceIndex = grid;
    tracker->spare = grid;

    // 3. The car.
    car->Reset();
    car->RemoveAllPieces();
    car->SetServer(this);
    car->SetPlayerIndex(driverEntry->player);
    car->SetController(driverEntry->controller);
    const int id = RegisterObject(car, kFirstPieceId);
    // mend: a full object table answered -1, which was stored as the car's id. The car
    // now stays out of the session.
    if (id < 0) {
      std::printf("vantrasv_Server::SetupGrid: no object slot left for %s; the car stays out\n", driver.name);
      state.lapTrackers.pop_back();
      continue;
    }
    car->SetObjectIndex(id);
    driverEntry->carId = id;
    m_pSimulator->AddCar(car);

    // 4. The driver record.
    ai_Tracking& record = *entry.tracking;
    record.Reset();
    if (state.timeAttack == nullptr && trackRecord != nullptr) record.lineMargin = trackRecord->aiCurves;
    record.driver = driverEntry->driver;
    record.team = driverEntry->team;
    record.teamNumber = driverEntry->team != nullptr ? driverEntry->team->teamno : 0;
    record.garageNumber = driver.garageno;
    record.startDelay = 0.55f * static_cast<float>(grid);
    record.gridNumber = grid + 1;
    std::snprintf(record.pathNames[0], ai_Tracking::kPathNameSize, "pit%d", record.teamNumber);
    std::snprintf(record.pathNames[1], ai_Tracking::kPathNameSize, "pitstop%d", record.teamNumber);
    std::snprintf(record.pathNames[2], ai_Tracking::kPathNameSize, "pitin%d", record.garageNumber);
    // The grid number is at most 23; the remainder only tells the compiler so.
    std::snprintf(record.pathNames[3], ai_Tracking::kPathNameSize, "warmup%d", record.gridNumber % 100);
    if (state.timeAttack == nullptr && driverEntry->team != nullptr && trackRecord != nullptr)
      driverEntry->team->PlanPitStops(*trackRecord, m_Random);
    driver.gridPlace = -1;
    driver.lastRacePoints = 0;
    driver.pitBoxHeld = 0;
    driver.pitBoxHeldAlt = 0;
    if (driverEntry->team != nullptr) driverEntry->team->SetOrders(1);
    record.stopMode = g_Options.raceLength == 3 ? 1 : 0;
    if (race_GrandPrix::IsTimeAttack(kind) || gameType == 5) record.stopMode = 0;

    // 5. The garage spot, from the garage path's last three points.
    if (garagePath != nullptr) {
      const int n = garagePath->PointCount();
      const Vec4& p1 = garagePath->Point(n - 1);
      const Vec4& p3 = garagePath->Point(n - 3);
      const Vec4 d{p3.x - p1.x, p3.y - p1.y, p3.z - p1.z, 0.0f};
      record.spotHeading = WrapAngle(Float_Atan2(d.x, d.z));
      Vec4 spot = garagePath->Point(n - 2);
      if (trackRecord != nullptr && trackRecord->areyoumonaco == 1) {
        const float length = Float_Sqrt(d.z * d.z + d.x * d.x);
        if (length > 0.0f) {
          spot.x += 1.5f * d.z / length;
          spot.z += 1.5f * -d.x / length;
        }
      }
      record.spotPolygon = GetPolygon(spot.x, spot.z);
      spot.y = GetHeight(spot.x, spot.z) + 0.01f;
      record.spotPosition = spot;
      record.pitLanePoint = record.storedPitLanePoint = pitLane != nullptr ? pitLane->NearestPoint(spot) : -1;
      if (computer) entry.pitPlanWords[0] = entry.pitPlanWords[1] = 0;
    }

    // 6. The start place.
    Vec4 position;
    Matrix33R rotation;
    if (pitStart) {
      const Vec4 out{record.spotPosition.x + 20.0f * (garagePath->Point(garagePath->PointCount() - 3).x -
                                                      garagePath->Point(garagePath->PointCount() - 1).x),
                     0.0f,
                     record.spotPosition.z + 20.0f * (garagePath->Point(garagePath->PointCount() - 3).z -
                                                      garagePath->Point(garagePath->PointCount() - 1).z),
                     1.0f};
      record.storedLinePoint = line != nullptr ? line->NearestPoint(out) : -1;
      // The section comes with the point: a standing car passes no section event.
      record.SetLinePoint(record.storedLinePoint);
      record.state = ai_Tracking::kAutopilot;
      record.mode = ai_Tracking::kSession;
      record.phase = 0;
      // mend: the garage marks were "stop armed" and "stopped" only, with goingToPits
      // clear, so the garage's drive-out step never ran for the first run: the car left
      // its garage at racing speed with the stuck-car watch off; and the car was not on
      // the pit lane, so its lane point was none and the watch for cars passing its
      // garage looked at the lane's first points. A car starting in its garage now
      // carries the marks of a car the computer has just parked there.
      record.inPitLane = 1;
      record.onPitLane = 1;
      record.garageEntrySeen = 1;
      record.goingToPits = 1;
      record.garageStopped = 1;
      record.pitOutStopSeen = 1;
      record.garageStopArmed = 0;
      driver.pitin = 1;
      state.startMode = sv_RaceState::kGarageStart;
      if (!computer) {
        record.SaveDriverAids();
        car->SetAutopilot(1);
      } else {
        car->SetAids(1, 1, 1);
      }
      tracker->state = 1;
      position = record.spotPosition;
      rotation = HeadingRotation(record.spotHeading);
    } else {
      record.pitLanePoint = -1;
      const trk_Position& slot = gridSet->At(grid);
      position = Vec4{slot.x, slot.y, slot.z, 1.0f};
      rotation = HeadingRotation(slot.heading);
      record.storedLinePoint = line != nullptr ? line->NearestPoint(position) : -1;
      record.SetLinePoint(record.storedLinePoint);
      const bool warmup = firstSetup && !race_GrandPrix::IsTimeAttack(kind) && gameType != 5;
      record.mode = warmup ? ai_Tracking::kWarmup : ai_Tracking::kRace;
      state.startMode = record.mode;
      record.state = ai_Tracking::kRacing;
      driver.pitin = 0;
      if (!computer) record.SaveDriverAids();
      if (warmup) {
        if (!computer) {
          car->SetAutopilot(1);
        } else {
          car->SetAids(1, 1, 1);
        }
      }
    }

    // 7. The placement.
    const int polygon = GetPolygon(position.x, position.z);
    car->SetPositionAndOrientation(position, rotation, polygon);
    if (!car->InBroadphase()) {
      car->InsertIntoBroadphase();
      car->UpdateBroadphase();
    }
    ++state.placedCars;
    ++state.runningCars;
    previous = tracker;
    ++gridIndex;
  }

  if (state.startMode == sv_RaceState::kWarmupLapStart) SendSessionStateChange();
  if (state.results != nullptr) state.results->Clear();
  sv_ReplayRecorder::Get()->Drop();
  ++state.setupCount;
}

vantrasv_CarDynamics* vantrasv_Server::CreateCar(info_Driver* driver, info_Team* team, const Vec4& position,
                                                 const Matrix33R& orientation) {
  int entryIndex = sim_Setup::kNoEntry;
  vantrasv_CarDynamics* car = CarOf(driver, &entryIndex, "CreateCar");
  if (car == nullptr) return nullptr;
  sim_Setup& setup = sim_Setup::Get();
  sim_SetupEntry& entry = *setup.Entry(entryIndex);
  entry.aids = &setup.PlayerAids();
  entry.tyre = &setup.Tyre(sim_Setup::kHard);
  car->Reset();
  entry.tracker->Reset();
  car->SetServer(this);
  car->SetPositionAndOrientation(position, orientation, GetPolygon(position.x, position.z));
  car->SetController(0);
  ai_Tracking& record = *entry.tracking;
  const crv_Curve* line = m_pTrackState->racingLine;
  const crv_Curve* pitLane = m_pTrackState->pitLane;
  record.SetLinePoint(line != nullptr ? line->NearestPoint(position) : -1);
  record.pitLanePoint = pitLane != nullptr ? pitLane->NearestPoint(position) : -1;
  record.driver = driver;
  const int id = RegisterObject(car, kFirstPieceId);
  if (id < 0) {
    std::printf("vantrasv_Server::CreateCar: no object slot left for %s\n", driver->name);
    return nullptr;
  }
  car->SetObjectIndex(id);
  for (int c = 0; c < MaxClients(); ++c) SendAddCar(c, id, 0, 0, entryIndex, -1);
  return car;
}

vantrasv_CarDynamics* vantrasv_Server::CreateGhostCar(vantrasv_CarDynamics* source, const Vec4& position,
                                                      const Matrix33R& orientation) {
  if (source == nullptr || source->Entry() == nullptr) return nullptr;
  const info_Team* team = source->Entry()->teamRecord;
  const info_Driver* sourceDriver = source->Entry()->driver;
  if (team == nullptr) return nullptr;
  // The team mate: the second driver, or the first when the source drives second.
  info_Driver* mate = team->driver2Record == sourceDriver ? team->driver1Record : team->driver2Record;
  int entryIndex = sim_Setup::kNoEntry;
  vantrasv_CarDynamics* ghost = CarOf(mate, &entryIndex, "CreateGhostCar");
  if (ghost == nullptr) return nullptr;
  sim_Setup& setup = sim_Setup::Get();
  sim_SetupEntry& entry = *setup.Entry(entryIndex);
  entry.aids = &setup.PlayerAids();
  entry.tyre = &setup.Tyre(sim_Setup::kHard);
  ghost->Reset();
  entry.tracker->Reset();
  ghost->SetServer(this);
  ghost->SetPositionAndOrientation(position, orientation, GetPolygon(position.x, position.z));
  entry.tracking->driver = mate;
  ghost->SetController(-2);
  const int id = RegisterObject(ghost, kFirstPieceId);
  if (id < 0) {
    std::printf("vantrasv_Server::CreateGhostCar: no object slot left\n");
    return nullptr;
  }
  ghost->SetObjectIndex(id);
  for (int c = 0; c < MaxClients(); ++c) SendAddCar(c, id, kAddCarGhost, -2, entryIndex, source->ObjectIndex());
  return ghost;
}
