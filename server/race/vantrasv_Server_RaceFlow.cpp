// The race-control calls of the race server that the step, the cars and the frame make:
// the frame with its timed events and restart, the difficulty, broken cars, lost pieces
// and the pit-lane messages. The race flow itself (the start sequence, the session
// clock, the classification, pit stops) is not part of the program yet; the calls it
// owns are here under their names and take only the part stated with each.
#include "core/system/Options.h"
#include "server/ai/ai_Tracking.h"
#include "server/net/net_Message.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Track.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_Rules.h"
#include "server/race/vantrasv_Server.h"
#include "world/weather/wx_Weather.h"

namespace {

// Seconds from a piece coming off to its car's lost pieces being cleared.
constexpr float kPieceRebuildDelay = 20.0f;

}  // namespace

void vantrasv_Server::Frame() {
  if (m_PendingRestart) {
    m_Events.Clear();
    m_PendingRestart = 0;
    Restart();
  }
  m_Events.Run(*this, Clock());
  net_Server::Frame();
}

void vantrasv_Server::ScheduleEvent(sv_TimedEvents::Handler handler, int argument, float time) {
  m_Events.Schedule(handler, argument, time);
}

void vantrasv_Server::Restart() {
  sv_RaceState& state = *m_pRaceState;
  if (state.timeAttack == nullptr && state.grandPrix != nullptr) {
    SetupGrid(state.grandPrix->drivers);
    SendToAll(msg_Event38, 0);
    wx_Weather::Get()->Restart();
  }
  m_pRules->Reset();
}

void vantrasv_Server::SetDifficulty() {
  const race_GrandPrix* description = m_pRaceState->grandPrix;
  if (description != nullptr && description->track != nullptr) {
    info_Track& track = *description->track;
    switch (g_Options.skillLevel) {
      case 0:
        track.raceGripDry = track.FrictionDryNovice;
        track.raceGripWet = track.FrictionWetNovice;
        break;
      case 1:
        track.raceGripDry = track.FrictionDryAmateur;
        track.raceGripWet = track.FrictionWetAmateur;
        break;
      case 2:
        track.raceGripDry = track.FrictionDrySemiPro;
        track.raceGripWet = track.FrictionWetSemiPro;
        break;
      default:
        track.raceGripDry = track.FrictionDryPro;
        track.raceGripWet = track.FrictionWetPro;
        break;
    }
  }
  sim_Setup& setup = sim_Setup::Get();
  setup.SetAids(setup.PlayerAids(), g_Options.skillLevel);
}

void vantrasv_Server::CarBroken(vantrasv_CarDynamics* car) {
  // Each car is reported once; the race flow classifies it as not classified later.
  if (car == nullptr || car->Entry() == nullptr) return;
  const int index = car->Entry()->carIndex;
  if (index < 0 || index >= sim_Setup::kCars || m_BrokenReported[index]) return;
  m_BrokenReported[index] = 1;
  --m_pRaceState->runningCars;
}

void vantrasv_Server::SchedulePieceRebuild(vantrasv_CarDynamics* car) {
  if (car == nullptr) return;
  ScheduleEvent(&vantrasv_Server::OnPieceRebuild, car->ObjectIndex(), Clock() + kPieceRebuildDelay);
}

void vantrasv_Server::OnPieceRebuild(int carId) {
  if (vantrasv_CarDynamics* car = FindCar(carId)) car->ClearLostPieces();
}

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

void vantrasv_Server::PitStopDoneById(int carId) {}

void vantrasv_Server::UpdateSession() {}

void vantrasv_Server::CheckWarmupLapCars() {}
