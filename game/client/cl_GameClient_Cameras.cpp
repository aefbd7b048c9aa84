// The client as the race cameras see it (cam_RaceClient), and the camera messages.
#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "render/camera/cam_Manager.h"
#include "server/net/net_MessageReader.h"
#include "server/physics/sim_Setup.h"
#include "server/race/info_Driver.h"
#include "server/race/sv_RaceState.h"
#include "server/race/vantrasv_Server.h"
#include "server/race/info_Track.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/trk_GridPositions.h"
#include "tv/camera/cam_Rail.h"

const trk_GridPositions* cl_GameClient::CameraPositionSet() const { return m_pCameraPositions; }

const info_Track* cl_GameClient::CameraTrack() const {
  return m_pRaceDescription != nullptr ? m_pRaceDescription->track : nullptr;
}

hud_ViewedCar* cl_GameClient::CameraEntityCar(int index) const { return CarInSlot(index); }

hud_ViewedCar* cl_GameClient::CameraControlledCar(int player) const { return FindPlayerCar(player); }

// Message 66 (car id): the rail camera, when there is one, becomes current and follows
// the car (player 0's when the id names none) along "pitrail1", else "pitrail".
void cl_GameClient::OnRailCamera(net_MessageReader& reader) {
  const int id = reader.ReadInt();
  if (m_pRailCamera == nullptr) return;
  cam_Manager::Get()->Select(m_pRailCamera);
  cl_Car* car = CarInSlot(id);
  if (car == nullptr) car = FindPlayerCar(0);
  if (car != nullptr) m_pRailCamera->SetTarget(0, car);
  if (!m_pRailCamera->SelectRail("pitrail1")) m_pRailCamera->SelectRail("pitrail");
}

const char* cl_GameClient::CameraScriptTrack() const {
  if (m_pRaceDescription == nullptr) return nullptr;
  return m_pRaceDescription->track != nullptr ? m_pRaceDescription->track->name : m_TrackFolder;
}

namespace {

// The listed car behind a viewed-car pointer (null when it is none of the client's).
cl_Car* ListedCar(const cl_GameClient& client, const hud_ViewedCar* car) {
  for (int i = 0; i < client.CarCount(); ++i)
    if (static_cast<const hud_ViewedCar*>(client.Car(i)) == car) return client.Car(i);
  return nullptr;
}

}  // namespace

int cl_GameClient::CameraCarNumber(const hud_ViewedCar* car) const {
  cl_Car* listed = ListedCar(*this, car);
  return listed != nullptr ? listed->TrackCamera() : -1;
}

hud_ViewedCar* cl_GameClient::CameraNextListedCar(const hud_ViewedCar* car) const {
  if (m_CarCount <= 0) return nullptr;
  for (int i = 0; i < m_CarCount; ++i)
    if (static_cast<const hud_ViewedCar*>(m_Cars[i]) == car) return m_Cars[(i + 1) % m_CarCount];
  return m_Cars[0];
}

float cl_GameClient::CameraStartTime() const {
  // The server's own description: its start time is set at the green light.
  if (g_GameApp != nullptr && g_GameApp->Server() != nullptr && g_GameApp->Server()->RaceState().grandPrix != nullptr)
    return g_GameApp->Server()->RaceState().grandPrix->startTime;
  return m_pRaceDescription != nullptr ? m_pRaceDescription->startTime : 1.0f;
}

float cl_GameClient::CameraServerClock() const { return g_GameApp != nullptr ? g_GameApp->RaceTime() : 0.0f; }

void cl_GameClient::SetTelevisedCar(hud_ViewedCar* car) {
  // The viewed car itself, without handing it back to the cameras.
  m_ViewedCar[0] = car != nullptr ? ListedCar(*this, car) : nullptr;
}

const char* cl_GameClient::CameraDriverName(const hud_ViewedCar* car) const {
  cl_Car* listed = ListedCar(*this, car);
  if (listed == nullptr || listed->Entry() == nullptr || listed->Entry()->driver == nullptr) return "";
  return listed->Entry()->driver->name;
}
