#include "game/app/game_StartLightsLink.h"

#include "game/car/cl_Car.h"
#include "hud/gui/Dialog.h"
#include "server/race/info_Track.h"
#include "server/race/sv_RaceState.h"
#include "server/race/vantrasv_Server.h"
#include "tv/camera/cam_PlayerView.h"
#include "world/lights/trk_StartLights.h"

namespace {

int FountainTrack(const info_Track* track) { return track->areyoumonaco != 0 ? 1 : 0; }

// A camera named "Dialog" is a dialog.
cam_Camera* CameraUnder(cam_Camera* dialog) { return static_cast<Dialog*>(dialog)->CameraUnder(); }

// A camera named "player" is the one-player camera; the car it follows is a client car.
int PlayerView(cam_Camera* camera, int* viewPosition, int* racePosition) {
  auto* player = static_cast<cam_PlayerView*>(camera);
  const hud_ViewedCar* car = player->GetTarget(0);
  if (car == nullptr) return 0;
  *viewPosition = player->CurrentPosition(0);
  *racePosition = static_cast<const cl_Car*>(car)->RacePosition();
  return 1;
}

int StartMode() {
  const vantrasv_Server* server = vantrasv_Server::Get();
  return server != nullptr ? server->RaceState().startMode : -1;
}

}  // namespace

void Game_LinkStartLights() {
  trk_RaceLink link;
  link.fountainTrack = FountainTrack;
  link.cameraUnder = CameraUnder;
  link.playerView = PlayerView;
  link.startMode = StartMode;
  trk_StartLights::SetRaceLink(link);
}
