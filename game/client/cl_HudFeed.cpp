/*
 * Copies the client's car state into the HUD's data. cl_HudRecords clears and sets its car's
 * timing words. cl_FillSplitCar fills one split-HUD row, cl_HudMapSetup gives the map's intro
 * number and who else it shows, and cl_FillHudReadout fills the player HUD's whole readout,
 * including the track-map frame built with MapCar. Lap figures come from the car's timing words
 * when these are non-zero, else from the server lap tracker reached through the car's set-up
 * entry. Race facts come from the client's race description and the server's race state, each with
 * a fixed default when absent.
 */
#include "game/client/cl_HudFeed.h"

#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "hud/hud_CarView.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/sim_SetupParts.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/info_Track.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/sv_GhostLapStore.h"
#include "server/race/sv_RaceState.h"
#include "server/race/ta_RunRecord.h"
#include "server/race/vantrasv_Server.h"
#include "tv/camera/cam_PlayerView.h"

// Every cl_HudRecords method does nothing when car is null.
void cl_HudRecords::ClearBestLapStamp() {
  if (car != nullptr) car->Timing().bestLapSetAt = 0;
}

void cl_HudRecords::ClearAheadRecord() {
  if (car == nullptr) return;
  cl_CarTiming& t = car->Timing();
  // The chained assignment zeroes both the update time and the gap, and the next line clears both
  // the driver and the team, so the ahead record is emptied as a whole.
  t.aheadUpdateTime = t.gapAhead = 0;
  t.aheadDriver = t.aheadTeam = nullptr;
}

void cl_HudRecords::ClearBehindRecord() {
  if (car == nullptr) return;
  cl_CarTiming& t = car->Timing();
  t.behindUpdateTime = t.gapBehind = 0;
  t.behindDriver = t.behindTeam = nullptr;
}

void cl_HudRecords::SetAheadGap(int gap) {
  if (car != nullptr) car->Timing().gapAhead = gap;
}

void cl_HudRecords::SetAheadTime(int time) {
  if (car != nullptr) car->Timing().aheadUpdateTime = time;
}

void cl_HudRecords::SetBehindGap(int gap) {
  if (car != nullptr) car->Timing().gapBehind = gap;
}

void cl_HudRecords::EndSectorShow() {
  // A zero here ends the sector display, because the readout's sectorShow is read from
  // newSectorTime.
  if (car != nullptr) car->Timing().newSectorTime = 0;
}

namespace {

hud_MapCar MapCar(const cl_Car* car) {
  hud_MapCar m;
  // A null car gives a default hud_MapCar with present left unset.
  if (car == nullptr) return m;
  m.present = 1;
  // Only x and z are taken from the translation row of the body matrix; the height is dropped.
  m.x = car->BodyMatrix().m[3][0];
  m.z = car->BodyMatrix().m[3][2];
  m.position = car->RacePosition();
  m.out = car->Retired();
  return m;
}

// The lap number of a car whose set-up entry the client cannot reach.
int LapNumberOf(const cl_Car* car) {
  const sim_SetupEntry* entry = car != nullptr ? car->Entry() : nullptr;
  if (entry != nullptr && entry->tracker != nullptr) return entry->tracker->laps;
  // Without a tracker the lap in progress is counted, so 4 laps completed shows lap 5; a null car
  // gives 0.
  return car != nullptr ? car->Timing().lapsCompleted + 1 : 0;
}

}  // namespace

void cl_FillSplitCar(hud_SplitHud::Car& c, cl_Car* car) {
  // The car must be non-null, though its entry may be null. A timing word of 0 counts as not yet
  // written and falls back to the tracker's value; with no tracker the 0 is kept.
  const sim_SetupEntry* entry = car->Entry();
  const cl_CarTiming& timing = car->Timing();
  const race_LapTracker* tracker = entry != nullptr ? entry->tracker : nullptr;
  c.finished = entry != nullptr && entry->car != nullptr ? entry->car->Finished() : 0;
  c.racePosition = car->RacePosition();
  c.lapNumber = LapNumberOf(car);
  // For example, lineCrossingTime 0 with tracker lapStart 61200 gives 61200.
  c.lapStart = timing.lineCrossingTime != 0 || tracker == nullptr ? timing.lineCrossingTime : tracker->lapStart;
  c.lastLap = timing.lastLap[0] != 0 || tracker == nullptr ? timing.lastLap[0] : tracker->lastLap;
  if (timing.bestLap != 0 || tracker == nullptr) {
    c.bestLap = timing.bestLap;
    c.bestLapSetAt = timing.bestLapSetAt;
  } else {
    c.bestLap = tracker->bestLap;
    // The tracker holds no stamp for its best lap, so bestLapSetAt is 0.
    c.bestLapSetAt = 0;
  }
  c.gear = car->Record().gear;
  c.rpm = car->Record().engineSpeed;
  // This is the team's raw engineMaxRpm, unlike the readout's maximumRpm, which is converted and
  // lowered by 200.
  c.maximumRpm = entry != nullptr && entry->team != nullptr ? entry->team->engineMaxRpm : 0.0f;
  c.speed = car->Record().speed;
  c.gapAhead = timing.gapAhead;
  // The result banner: the car's session is over before its finish (the session-over
  // message, or a retirement the server's driver record gives a reason for).
  const ai_Tracking* record = entry != nullptr && entry->car != nullptr ? entry->car->Tracking() : nullptr;
  // Either condition sets 1. With no server car record, only OutOfSession counts, and driverState
  // is 0.
  c.sessionState = car->OutOfSession() != 0 || (record != nullptr && record->failureKind != 0) ? 1 : 0;
  c.driverState = record != nullptr ? record->state : 0;
}

void cl_HudMapSetup(const cl_GameClient* client, int& introNo, int& othersShown) {
  const race_GrandPrix* d = client != nullptr ? client->RaceDescription() : nullptr;
  // The intro number is -1 without a description or track, and othersShown is 0 without a
  // description.
  introNo = d != nullptr && d->track != nullptr ? d->track->introNo : -1;
  othersShown = d != nullptr ? hud_TrackMap::OthersShown(d->gameType, d->kind) : 0;
}

void cl_FillHudReadout(hud_PlayerHud::Readout& r, cl_GameClient* client, cl_Car* car) {
  const vantrasv_Server* server = vantrasv_Server::Get();
  const sv_RaceState* state = server != nullptr ? &server->RaceState() : nullptr;
  const race_GrandPrix* d = client->RaceDescription();
  const sim_SetupEntry* entry = car->Entry();
  const cl_CarRecord& record = car->Record();
  const cl_CarTiming& timing = car->Timing();

  // Both client and car must be non-null. Without a server, the client's time is used, so 83.25 s
  // gives 83250 ms.
  r.raceMs = server != nullptr ? static_cast<int>(server->Clock() * 1000.0f) : static_cast<int>(client->GetTime() * 1000.0f);
  r.clientTime = client->GetTime();
  r.clientPaused = client->Paused();

  r.speed = record.speed;
  r.rpm = record.engineSpeed;
  // The car's maximum engine speed (rad/s) in rpm, less 200.
  r.maximumRpm = entry != nullptr && entry->team != nullptr ? entry->team->engineMaxRpm * 9.549296f - 200.0f : 0.0f;
  r.gear = record.gear;
  r.fuel = record.fuel;
  r.fuelPerLap = d != nullptr && d->track != nullptr ? d->track->FuelPerLap : 1.0f;
  r.timeAttack = d != nullptr && race_GrandPrix::IsTimeAttack(d->kind) ? 1 : 0;
  r.soundId = car->SoundId();

  r.hidden = car->ViewFlag6();
  r.racePosition = car->RacePosition();
  // Laps and lap times: the car's timing words once the race messages have written
  // them, else the server's lap tracker of the car.
  const race_LapTracker* tracker = entry != nullptr ? entry->tracker : nullptr;
  r.lapNumber = LapNumberOf(car);
  r.lapStart = timing.lineCrossingTime != 0 || tracker == nullptr ? timing.lineCrossingTime : tracker->lapStart;
  if (timing.bestLap != 0 || tracker == nullptr) {
    r.bestLap = timing.bestLap;
    r.bestLapSetAt = timing.bestLapSetAt;
    r.lapDelta = timing.lastMinusBest;
  } else {
    r.bestLap = tracker->bestLap;
    r.bestLapSetAt = 0;
    // The delta is computed only when both tracker times are non-zero. For example, last 92000 and
    // best 90500 give 1500.
    r.lapDelta = tracker->bestLap != 0 && tracker->lastLap != 0 ? tracker->lastLap - tracker->bestLap : 0;
  }
  r.ahead.driver = timing.aheadDriver;
  r.ahead.team = timing.aheadTeam;
  r.ahead.gap = timing.gapAhead;
  r.ahead.lapsApart = timing.lapsApartAhead;
  r.ahead.time = timing.aheadUpdateTime;
  r.behind.driver = timing.behindDriver;
  r.behind.team = timing.behindTeam;
  r.behind.gap = timing.gapBehind;
  r.behind.lapsApart = timing.lapsApartBehind;
  r.behind.time = timing.behindUpdateTime;
  // LapNumberOf returns 0 when there is no car behind.
  r.behind.lapNumber = LapNumberOf(static_cast<const cl_Car*>(timing.carBehind));
  // Any index outside 0..2, such as -1, reads sector 0, so the three-entry arrays are indexed
  // within range.
  const int sector = timing.lastSector >= 0 && timing.lastSector < 3 ? timing.lastSector : 0;
  r.sectorShow = timing.newSectorTime;
  r.sectorArrival = timing.sectorUpdateTime;
  r.sectorTime = timing.sectorTime[sector];
  r.sectorBest = timing.sessionBestSector[sector];

  r.pitSignal = car->UpdatePitSignal();
  // The diagram's parts: the wheels (bits 0x01-0x08) and the wings (0x10, 0x20) while
  // they are on the car; the second word the nose lost.
  const int present = car->PresentMask();
  // partState2 is 1 when the nose bit is clear in the present mask.
  r.partState = present & 0x3F;
  r.partState2 = (present & cl_Car::kNoseBit) == 0 ? 1 : 0;
  const int failures = entry != nullptr && entry->car != nullptr ? entry->car->FailureWord() : 0;
  // Only the low eight bits are spread out, one per entry. For example, 0x05 sets failure[0] and
  // failure[2] and leaves the rest 0.
  for (int i = 0; i < 8; ++i) r.failure[i] = (failures >> i) & 1;
  r.teamName = entry != nullptr && entry->teamRecord != nullptr ? entry->teamRecord->uppername : "";
  // mend: the option reminder, the test session's car diagram and the time attack's
  // second timer line and record box read fixed values (no reminder, no diagram, no
  // ghost lap, no name); they read the car's physics object, the ghost store and the
  // run record.
  const vantrasv_CarDynamics* serverCar = entry != nullptr ? entry->car : nullptr;
  // Without a server car, optionFlag defaults to 1 and the target lap and test diagram to 0.
  r.optionFlag = serverCar != nullptr ? serverCar->OptionFlag() : 1;
  r.targetLap = serverCar != nullptr ? serverCar->TargetLap() : 0;
  r.diagramInTest = serverCar != nullptr && (serverCar->FlagWord() & vantrasv_CarDynamics::kDiagramInTest) != 0 ? 1 : 0;
  const ta_RunRecord* run = state != nullptr ? state->timeAttack : nullptr;
  if (r.timeAttack && run != nullptr) {
    // A current player outside 0..kMaxPlayers-1 reads entry 0's name.
    const int player = run->currentPlayer >= 0 && run->currentPlayer < ta_RunRecord::kMaxPlayers ? run->currentPlayer : 0;
    r.entryName = run->names[player];
    r.attemptLaps = run->lapsPerTurn;
    r.ghostBestLap = sv_GhostLapStore::Get()->BestLap();
  } else {
    r.entryName = "";
    r.attemptLaps = 0;
    r.ghostBestLap = 0;
  }

  r.sessionKind = d != nullptr ? d->kind : 7;
  r.laps = d != nullptr ? d->laps : 0;
  r.drivers = d != nullptr && d->drivers != nullptr ? d->drivers->Count() : 0;
  r.carsRunning = state != nullptr ? state->runningCars : 0;
  r.remainingTime = state != nullptr ? state->timeLeft : 1000.0f;
  cam_PlayerView* view = client->PlayerCamera();
  // Without a player camera, cornerSign is 0.
  r.cornerSign = view != nullptr ? view->IsCornerSignEnabled(0) : 0;

  hud_MapFrame& map = r.map;
  const hud_CarView* carView = car->CarView();
  // Without a car view the flag is -1 and the slide is 0. The leader, ahead and behind entries go
  // through MapCar, so a missing car leaves its entry absent.
  map.flag = carView != nullptr ? carView->GetFlag() : -1;
  map.slide = carView != nullptr ? carView->GetSlide() : 0;
  map.player = MapCar(car);
  map.leader = MapCar(client->GetLeader());
  map.ahead = MapCar(client->GetCarAhead(car));
  map.behind = MapCar(client->GetCarBehind(car));
}
