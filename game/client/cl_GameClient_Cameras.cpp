// The client as the race cameras see it (cam_RaceClient), and the camera messages.
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "render/camera/cam_Manager.h"
#include "server/net/net_MessageReader.h"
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
