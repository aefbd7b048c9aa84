// The race server's pit stops and car events: the pit lane's messages, the stop in the
// box, the hand-over of a player's car to the computer when its qualifying laps or its
// race are done, broken cars classified as not classified and lost pieces cleared.
#include "server/ai/ai_Tracking.h"
#include "server/net/net_Message.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"
#include "server/race/race_Rules.h"
#include "server/race/sv_QualScreens.h"
#include "server/race/vantrasv_Server.h"
#include "world/skinned/sko_PitCrew.h"

namespace {

// Seconds from a piece coming off to its car's lost pieces being cleared.
constexpr float kPieceRebuildDelay = 20.0f;
// A computer car's stop: over 10 s after it reached the box, reported as 8000 ms.
constexpr float kComputerStop = 10.0f;
constexpr int kComputerStopMs = 8000;
// A broken car is classified as not classified this much later.
constexpr float kBrokenDelay = 10.0f;
// A finished car's speed is scaled by this as the computer takes it home.
constexpr float kFinishedSpeedScale = 0.55f;

}  // namespace

race_LapTracker* vantrasv_Server::TrackerOf(int carId) const {
  const vantrasv_CarDynamics* car = FindCar(carId);
  return car != nullptr ? car->Tracker() : nullptr;
}

float vantrasv_Server::PointSearchTime(const vantrasv_CarDynamics* car) const {
  const int index = car != nullptr && car->Entry() != nullptr ? car->Entry()->carIndex : -1;
  return index >= 0 && index < sim_Setup::kCars ? m_PointSearchTime[index] : 0.0f;
}

// ---- Broken cars and lost pieces ---------------------------------------------------------

void vantrasv_Server::CarBroken(vantrasv_CarDynamics* car) {
  if (car == nullptr || car->Entry() == nullptr) return;
  const int index = car->Entry()->carIndex;
  if (index < 0 || index >= sim_Setup::kCars || m_BrokenReported[index]) return;
  // Once the players' race is over nothing more is classified; a race without players
  // (every car the computer's) goes on classifying its broken cars.
  if (m_pRaceState->AnyPlayerClassified() && m_pRaceState->AllPlayersClassified()) return;
  m_BrokenReported[index] = 1;
  ScheduleEvent(&vantrasv_Server::OnBrokenCarClassified, car->ObjectIndex(), Clock() + kBrokenDelay);
  --m_pRaceState->runningCars;
}

void vantrasv_Server::OnBrokenCarClassified(int carId) {
  sv_RaceState& state = *m_pRaceState;
  race_LapTracker* tracker = TrackerOf(carId);
  if (tracker == nullptr || state.results == nullptr) return;
  state.results->FinishedRetired(tracker, state.grandPrix);
}

void vantrasv_Server::SchedulePieceRebuild(vantrasv_CarDynamics* car) {
  if (car == nullptr) return;
  ScheduleEvent(&vantrasv_Server::OnPieceRebuild, car->ObjectIndex(), Clock() + kPieceRebuildDelay);
}

void vantrasv_Server::OnPieceRebuild(int carId) {
  if (vantrasv_CarDynamics* car = FindCar(carId)) car->ClearLostPieces();
}

// ---- The pit lane and the stop -----------------------------------------------------------

void vantrasv_Server::SendPitLaneEnter(int carId, int word) {
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_PitStopEnter);
    area->WriteInt(carId);
    area->WriteInt(word);
    area->End();
  }
  m_pRules->ReverseDisable(carId, 1);
}

void vantrasv_Server::SendPitLaneLeave(int carId) {
  SendToAll(msg_PitStopLeave, carId);
  m_pRules->ReverseDisable(carId, 0);
}

void vantrasv_Server::PitStopArrive(race_LapTracker* tracker) {
  vantrasv_CarDynamics* car = tracker != nullptr ? tracker->car : nullptr;
  ai_Tracking* record = car != nullptr ? car->Tracking() : nullptr;
  // mend: the stop was served only while the record's pit request stood, but the pit-lane
  // entry withdraws every request and a computer car never makes one, so no car that
  // reached its box was ever served: it stood there for the rest of the race (a damaged
  // car in a quick race, every planned stop of a full-distance race). A car that has
  // reached its box (the track progress calls this only then) is served once.
  if (record == nullptr || record->boxed) return;
  // The driver record notes that the crew started; the client's pit crew starts the
  // stop of the car it was prepared for (a player's), whose end it reports.
  if (!record->crewStarted) record->crewStarted = 1;
  if (sko_PitCrew* crew = sko_PitCrew::Get()) crew->BeginStopById(car->ObjectIndex());
  record->boxed = 1;
  SendPitStopBoxed(car->ObjectIndex());
  // A computer car's stop is timed here; a player's (driven in by the computer, so its
  // controller is the computer's) ends when its client reports it.
  if (car->PlayerIndex() < 0) {
    tracker->pitTime = kComputerStopMs;
    ScheduleEvent(&vantrasv_Server::OnPitStopDone, car->ObjectIndex(), Clock() + kComputerStop);
  }
}

void vantrasv_Server::OnPitStopDone(int carId) {
  if (race_LapTracker* tracker = TrackerOf(carId)) PitStopDone(tracker);
}

void vantrasv_Server::PitStopDone(race_LapTracker* tracker) {
  vantrasv_CarDynamics* car = tracker != nullptr ? tracker->car : nullptr;
  ai_Tracking* record = car != nullptr ? car->Tracking() : nullptr;
  if (record == nullptr) return;
  record->stopDone = 1;
  record->leaveRequest = 1;
  record->crewStarted = 0;
  // A computer car leaves its stop on fresh tyres (a player's tyres are the pit board's
  // choice): without them its grip fell with the wear of the whole race, and in a
  // full-distance race the field slowed to a crawl in its last third.
  if (car->PlayerIndex() < 0) car->RenewTyres();
  SendPitStopService(car->ObjectIndex(), tracker->pitTime);
}

void vantrasv_Server::PitStopDoneById(int carId) {
  for (race_LapTracker* t : m_pRaceState->lapTrackers) {
    if (t->car != nullptr && t->car->ObjectIndex() == carId) PitStopDone(t);
  }
}

void vantrasv_Server::SendPitStopBoxed(int carId) { SendToAll(msg_PitStopStage2, carId); }

void vantrasv_Server::SendPitStopService(int carId, int duration) {
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_PitStopStage3);
    area->WriteInt(carId);
    area->WriteInt(duration);
    area->End();
  }
}

void vantrasv_Server::SendHandOver(int carId) { SendToAll(msg_PitStopStage1, carId); }

void vantrasv_Server::SendCarOfInterest(int value, int carId) {
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_Event48);
    area->WriteInt(value);
    area->WriteInt(carId);
    area->End();
  }
}

// ---- The end of a car's session ---------------------------------------------------------

void vantrasv_Server::OnCarEvent(int carId) {
  if (vantrasv_CarDynamics* car = FindCar(carId)) CarFinished(car);
}

void vantrasv_Server::CarFinished(vantrasv_CarDynamics* car) {
  SendCarFinishedEvent(car->ObjectIndex());
  if (m_pRaceState->AllPlayersClassified()) SendDisplayMode(0);
  ai_Tracking* record = car->Tracking();
  if (car->Controller() >= 0) {
    car->SetAutopilot(1);
    car->SetFinished(1);
    if (record != nullptr) record->lateralTarget = record->lateralOffset;
  } else if (m_pRaceState->grandPrix != nullptr && m_pRaceState->grandPrix->kind == race_GrandPrix::kRace) {
    car->SetPlayerIndex(-1);
  }
  // The car drives home at 0.55 of its speed.
  if (record != nullptr) record->ScaleCarSpeed(kFinishedSpeedScale);
}

void vantrasv_Server::OnPlayerCarEvent(int carId) {
  vantrasv_CarDynamics* car = FindCar(carId);
  if (car == nullptr) return;
  m_pQualScreens->SetMode(1);
  if (car->Tracking() != nullptr) car->Tracking()->StartComputerDriving();
  SendHandOver(carId);
  SendSessionOver(carId);
}

void vantrasv_Server::SchedulePlayerEvent() {
  if (const vantrasv_CarDynamics* car = GetControlledCar(0))
    ScheduleEvent(&vantrasv_Server::OnPlayerCarEvent, car->ObjectIndex(), Clock() + 0.025f);
}
