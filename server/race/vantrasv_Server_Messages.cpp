// The race server's race-control messages to the clients: each writer opens one record
// in the area of every client slot in use (or of one client), writes its fields and
// commits it; the areas leave with the server's frame.
#include "server/net/net_Message.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/vantrasv_Server.h"

void vantrasv_Server::SendRaceFlag(int carId, int kind, int code, const char* text, int duration) {
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_RaceFlag);
    area->WriteInt(carId);
    area->WriteInt(kind);
    area->WriteInt(code);
    area->WriteString(text != nullptr ? text : "");
    area->WriteInt(duration);
    area->End();
  }
}

void vantrasv_Server::SendSessionEvent(int value) { SendToAll(msg_Event38, value); }

void vantrasv_Server::SendControlledCars() {
  const std::vector<int>& cars = ControlledCars();
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_ControlledCars);
    area->WriteInt(static_cast<int>(cars.size()));
    for (int id : cars) area->WriteInt(id);
    area->End();
  }
}

void vantrasv_Server::SendOneControlledCar() {
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_ControlledCars);
    area->WriteInt(1);
    area->WriteInt(0);
    area->End();
  }
}

void vantrasv_Server::SendSetUpViews() { SendToAll(msg_SetUpPlayerViews); }

void vantrasv_Server::SendStartPresentation() { SendToAll(msg_StartTvDirector); }

void vantrasv_Server::SendCarValue(int carId, int value) {
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_CarValue);
    area->WriteInt(carId);
    area->WriteInt(value);
    area->End();
  }
}

void vantrasv_Server::SendStartLights(int state) {
  // The state travels in the first byte of its slot.
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_StartLights);
    area->WriteInt(state & 0xFF);
    area->End();
  }
}

void vantrasv_Server::SendRailCamera(int value) { SendToAll(msg_Event66, value); }

void vantrasv_Server::SendScreenMode(int mode) { SendToAll(msg_SessionScreenMode, mode); }

void vantrasv_Server::RequestReplay(int value) {
  // Each client gets its own slot index first.
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_ReplayRequested);
    area->WriteInt(c);
    area->WriteInt(value);
    area->End();
  }
  sv_ReplayRecorder::Get()->RequestReplay();
}

void vantrasv_Server::SendWrongWay(vantrasv_CarDynamics* car) {
  if (car == nullptr) return;
  net_Message* area = car->Controller() >= 0 ? ClientArea(car->Controller()) : nullptr;
  if (area == nullptr) return;
  area->Begin();
  area->WriteType(msg_WrongWay);
  area->WriteInt(car->ObjectIndex());
  area->End();
}

void vantrasv_Server::SendChequeredFlag(int winnerId) { SendToAll(msg_ChequeredFlag, winnerId); }

void vantrasv_Server::SendSessionTimeLimit(int seconds) { SendToAll(msg_SessionTimeLimit, seconds); }

void vantrasv_Server::SendRaceStarted() { SendToAll(msg_RaceStarted); }

int vantrasv_Server::OwnerClient(int carId) const {
  // The client of the driver-list entry the car was made for (the car's controller may
  // be the computer for a while, in the garage or after the flag).
  const race_GrandPrix* g = m_pRaceState->grandPrix;
  if (g == nullptr || g->drivers == nullptr) return -1;
  for (int i = 0; i < g->drivers->Count(); ++i) {
    const race_DriverEntry* entry = g->drivers->At(i);
    if (entry->carId == carId) return entry->controller;
  }
  return -1;
}

void vantrasv_Server::SendSessionOver(int carId) {
  const int owner = OwnerClient(carId);
  net_Message* area = owner >= 0 ? ClientArea(owner) : nullptr;
  if (area == nullptr) return;
  area->Begin();
  area->WriteType(msg_Event81);
  area->WriteInt(carId);
  area->End();
}

void vantrasv_Server::SendCarFinishedEvent(int carId) {
  const int owner = OwnerClient(carId);
  net_Message* area = owner >= 0 ? ClientArea(owner) : nullptr;
  if (area == nullptr) return;
  area->Begin();
  area->WriteType(msg_CarEvent59);
  area->WriteInt(carId);
  area->End();
}
