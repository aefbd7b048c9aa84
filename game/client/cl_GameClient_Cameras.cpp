// The client as the race cameras see it (cam_RaceClient).
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "server/race/info_Track.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/trk_GridPositions.h"

const trk_GridPositions* cl_GameClient::CameraPositionSet() const { return m_pCameraPositions; }

const info_Track* cl_GameClient::CameraTrack() const {
  return m_pRaceDescription != nullptr ? m_pRaceDescription->track : nullptr;
}

hud_ViewedCar* cl_GameClient::CameraEntityCar(int index) const { return CarInSlot(index); }

hud_ViewedCar* cl_GameClient::CameraControlledCar(int player) const { return FindPlayerCar(player); }
