#include "game/client/cl_GarageHost.h"

#include <cctype>
#include <cstdio>

#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageTypes.h"
#include "server/physics/sim_Setup.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/info_TeamList.h"
#include "server/race/info_Track.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/sv_GarageSetup.h"
#include "server/race/sv_RaceState.h"
#include "server/race/vantrasv_Server.h"
#include "tv/camera/cam_Garage.h"
#include "world/weather/wx_Profiles.h"

cl_Car* cl_GarageHost::Car() {
  // A non-null result also means m_pClient is non-null, which SendTyreChoice relies on when it
  // reaches the client's output.
  if (m_pClient == nullptr || m_pClient->ControlledIds().empty()) return nullptr;
  return m_pClient->CarInSlot(m_pClient->ControlledIds()[0]);
}

int cl_GarageHost::HasCar() { return Car() != nullptr; }

garage_CarSetup cl_GarageHost::CarSetup() {
  cl_Car* car = Car();
  // With no car the entry handed over is null, and sv_GarageCarSetup decides what a null entry
  // yields.
  return sv_GarageCarSetup(car != nullptr ? car->Entry() : nullptr);
}

void cl_GarageHost::SetDryCompound(int compound) {
  if (cl_Car* car = Car()) car->SetDryCompound(compound);
}

void cl_GarageHost::SetWetTyres(int wet) {
  if (cl_Car* car = Car()) car->SetWetTyres(wet);
}

void cl_GarageHost::SendTyreChoice(int wet, int dry) {
  cl_Car* car = Car();
  // Nothing is sent without a car or an output area. Otherwise the message carries, between Begin
  // and End, the type, the car id, the word 2, then wet and dry in that order.
  if (car == nullptr || m_pClient->Output() == nullptr) return;
  net_Message* area = m_pClient->Output();
  area->Begin();
  area->WriteType(msg_ObjectCommand);
  area->WriteInt(car->Id());
  area->WriteInt(2);
  area->WriteInt(wet);
  area->WriteInt(dry);
  area->End();
}

void cl_GarageHost::SendFuelSetting() {
  if (cl_Car* car = Car()) car->SendFuelSetting();
}

void cl_GarageHost::SendSetupToSound() {
  if (cl_Car* car = Car()) car->SendSetupToSound();
}

int cl_GarageHost::TeamIndex() {
  cl_Car* car = Car();
  return car != nullptr && car->Entry() != nullptr ? car->Entry()->teamIndex : -1;
}

int cl_GarageHost::TitleLine(char* text, int size) {
  cl_Car* car = Car();
  const race_GrandPrix* race = m_pClient != nullptr ? m_pClient->RaceDescription() : nullptr;
  const sim_SetupEntry* entry = car != nullptr ? car->Entry() : nullptr;
  if (race == nullptr || race->track == nullptr || entry == nullptr) {
    std::snprintf(text, static_cast<size_t>(size), "???");
    return 0;
  }
  std::snprintf(text, static_cast<size_t>(size), "%s - %s - %s", race->track->name,
                entry->teamRecord != nullptr ? entry->teamRecord->uppername : "???",
                entry->driver != nullptr ? entry->driver->uppername : "???");
  // The whole line is upper-cased, including the track name, which has no upper-case field of its
  // own. Each char is cast to unsigned char because std::toupper is undefined for negative values.
  for (char* c = text; *c != '\0'; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  return 1;
}

const char* cl_GarageHost::TeamUpperName(int teamIndex) {
  const info_Team* team = info_TeamList::Get()->At(teamIndex);
  return team != nullptr ? team->uppername : nullptr;
}

int cl_GarageHost::SessionKind() {
  const race_GrandPrix* race = m_pClient != nullptr ? m_pClient->RaceDescription() : nullptr;
  return race != nullptr ? race->kind : 0;
}

int cl_GarageHost::RaceLaps() {
  const race_GrandPrix* race = m_pClient != nullptr ? m_pClient->RaceDescription() : nullptr;
  return race != nullptr && race->track != nullptr ? race->track->laps : 0;
}

float cl_GarageHost::FuelPerLap() {
  const race_GrandPrix* race = m_pClient != nullptr ? m_pClient->RaceDescription() : nullptr;
  // The default is 1.0 rather than 0.
  return race != nullptr && race->track != nullptr ? race->track->FuelPerLap : 1.0f;
}

int cl_GarageHost::SelectedTrack() { return race_SelectedTrack(); }

int cl_GarageHost::SessionTimeMs() {
  vantrasv_Server* server = g_GameApp != nullptr ? g_GameApp->Server() : nullptr;
  if (server == nullptr) return 0;
  const sv_RaceState& state = server->RaceState();
  if (!state.clockStarted || state.grandPrix == nullptr) return 0;
  // The server clock and the grand prix start are in seconds. For example, clock 125.5 and start
  // 100.0 give 25500 ms; a clock behind the start gives 0.
  const float ms = (server->Clock() - state.grandPrix->startTime) * 1000.0f;
  return ms > 0.0f ? static_cast<int>(ms) : 0;
}

float cl_GarageHost::ClientTime() { return m_pClient != nullptr ? m_pClient->GetTime() : 0.0f; }

void cl_GarageHost::StampLastPause() {
  if (m_pClient != nullptr) m_pClient->SetLastPauseTime(m_pClient->GetTime());
}

void cl_GarageHost::SetServerPaused(int paused) {
  vantrasv_Server* server = g_GameApp != nullptr ? g_GameApp->Server() : nullptr;
  if (server != nullptr) server->SetPaused(paused);
}

cam_Camera* cl_GarageHost::MakeCamera(void* screen) { return new cam_Garage(screen); }

hud_Fader* cl_GarageHost::Fader() { return m_pClient != nullptr ? m_pClient->Fader() : nullptr; }

// wx_IsWetAtStart's result is normalised to 0 or 1.
int cl_GarageSessionCar::WetAtStart() { return wx_IsWetAtStart(wx_GetProfiles()) != 0; }
