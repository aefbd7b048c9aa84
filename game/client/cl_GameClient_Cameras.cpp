// The client as the race cameras see it (cam_RaceClient), and the camera messages: the
// rail camera (66), the introduction flight (56) and the pit camera (65, 67-70), with
// developer commands that do what the last two do.
#include <cstdio>
#include <cstdlib>

#include "core/console/con_Refusals.h"
#include "core/console/con_Console.h"
#include "core/console/con_Function.h"
#include "core/text/str_String.h"
#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "render/camera/cam_Manager.h"
#include "server/net/net_MessageReader.h"
#include "server/physics/sim_Setup.h"
#include "server/race/info_Driver.h"
#include "server/race/sv_RaceState.h"
#include "server/race/vantrasv_Server.h"
#include "server/net/net_MessageTypes.h"
#include "server/race/info_Track.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/trk_GridPositions.h"
#include "tv/camera/cam_Introduction.h"
#include "tv/camera/cam_Pit.h"
#include "tv/camera/cam_PlayerView.h"
#include "tv/camera/cam_RaceDirector.h"
#include "tv/camera/cam_Rail.h"
#include "world/skinned/sko_PitCrew.h"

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
  // mend: the director read the number the car's camera events last set, which stays -1
  // until the car passes one after a reset (the start of a time attack's run, the state a
  // replay puts back): the director then never placed its view and showed a picture
  // from nowhere. A car without a number now works it out from the events at its place.
  cl_Car* listed = ListedCar(*this, car);
  return listed != nullptr ? listed->GetTrackCamera() : -1;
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

void cl_GameClient::SetUpPresentationCameras() {
  SetHandler(msg_ShowIntroduction, static_cast<Handler>(&cl_GameClient::OnShowIntroduction));
  SetHandler(msg_PitCamera, static_cast<Handler>(&cl_GameClient::OnPitCamera));
  SetHandler(msg_PitCameraEnd, static_cast<Handler>(&cl_GameClient::OnPitCameraEnd));
  SetHandler(msg_PitCameraStage1, static_cast<Handler>(&cl_GameClient::OnPitCameraStage1));
  SetHandler(msg_PitCameraStage2, static_cast<Handler>(&cl_GameClient::OnPitCameraStage2));
  SetHandler(msg_PitCameraDone, static_cast<Handler>(&cl_GameClient::OnPitCameraDone));
  con_Console* console = con_Console::Get();
  console->Add(new con_MemberFunction<cl_GameClient>("cl", "introduction", this, &cl_GameClient::CmdIntroduction));
  console->Add(new con_MemberFunction<cl_GameClient>("cl", "pitcamera", this, &cl_GameClient::CmdPitCamera));
}

void cl_GameClient::DeletePresentationCameras() {
  cam_Manager* cameras = cam_Manager::Made();
  if (cameras != nullptr) {
    cameras->Remove(m_pIntroCamera);
    cameras->Remove(m_pPitCamera);
  }
  delete m_pIntroCamera;
  m_pIntroCamera = nullptr;
  delete m_pPitCamera;
  m_pPitCamera = nullptr;
}

void cl_GameClient::ShowDrivingCamera() {
  cam_Manager* cameras = cam_Manager::Get();
  if (m_pPlayerCamera != nullptr && cameras->Select(m_pPlayerCamera)) return;
  if (m_pDirectorCamera != nullptr) cameras->Select(m_pDirectorCamera);
}

// Message 56: the flight along the racing line, current at once. A second message while
// one flies leaves it flying (one flight at a time).
void cl_GameClient::OnShowIntroduction(net_MessageReader&) { ShowIntroduction(); }

void cl_GameClient::ShowIntroduction() {
  if (m_pIntroCamera != nullptr) return;
  m_pIntroCamera = new cam_Introduction(this);
  cam_Manager::Get()->Add(m_pIntroCamera);
  cam_Manager::Get()->SelectByName("introduction");
}

// The flight's input sink swallows the pads while the camera exists, so the camera goes
// as soon as the flight is over: skipped with a button, once round the racing line, or
// when another camera has taken the screen (a flight not drawn neither moves nor sees
// the button that would skip it).
void cl_GameClient::UpdateIntroduction() {
  if (m_pIntroCamera == nullptr) return;
  cam_Manager* cameras = cam_Manager::Get();
  const bool current = cameras->GetCurrent() == m_pIntroCamera;
  if (current && !m_pIntroCamera->SkipRequested() && m_pIntroCamera->Laps() < 1) return;
  if (current) ShowDrivingCamera();
  cameras->Remove(m_pIntroCamera);
  delete m_pIntroCamera;
  m_pIntroCamera = nullptr;
}

// Message 65 (car id): the pit camera on the car, in position 0, made current, unless a
// pit camera exists already.
void cl_GameClient::OnPitCamera(net_MessageReader& reader) { ShowPitCamera(reader.ReadInt()); }

void cl_GameClient::ShowPitCamera(int id) {
  if (m_pPitCamera != nullptr) return;
  m_pPitCamera = new cam_Pit(this, id);
  m_pPitCamera->SetPosition(0);
  cam_Manager::Get()->Add(m_pPitCamera);
  cam_Manager::Get()->SelectByName("pit");
}

// Messages 68, 69 and 70 (car id): the pit camera that follows the car moves to position
// 1, 2 and 1; 70 also ends the pit crew's stop.
void cl_GameClient::OnPitCameraStage1(net_MessageReader& reader) { SetPitCameraStage(reader.ReadInt(), 1); }
void cl_GameClient::OnPitCameraStage2(net_MessageReader& reader) { SetPitCameraStage(reader.ReadInt(), 2); }
void cl_GameClient::OnPitCameraDone(net_MessageReader& reader) {
  SetPitCameraStage(reader.ReadInt(), 1);
  sko_PitCrew* crew = sko_PitCrew::Get();
  if (crew != nullptr && crew->InStop()) crew->EndStop();
}

void cl_GameClient::SetPitCameraStage(int id, int stage) {
  cl_Car* car = CarInSlot(id);
  if (m_pPitCamera == nullptr || car == nullptr || m_pPitCamera->GetTarget(0) != car) return;
  m_pPitCamera->SetPosition(stage);
}

// Message 67 (car id): the pit camera that follows the car goes; the player camera
// becomes current (on a race without one, the director's).
void cl_GameClient::OnPitCameraEnd(net_MessageReader& reader) { EndPitCamera(reader.ReadInt()); }

void cl_GameClient::EndPitCamera(int id) {
  cl_Car* car = CarInSlot(id);
  if (m_pPitCamera == nullptr || car == nullptr || m_pPitCamera->GetTarget(0) != car) return;
  ShowDrivingCamera();
  cam_Manager::Get()->Remove(m_pPitCamera);
  delete m_pPitCamera;
  m_pPitCamera = nullptr;
}

int cl_GameClient::CmdIntroduction(int, char**) {
  if (m_pRacingLine == nullptr) {
    std::printf("introduction: the track has no racing line\n");
    return 0;
  }
  ShowIntroduction();
  std::printf("introduction: flying the racing line; any button skips it\n");
  return 0;
}

int cl_GameClient::CmdPitCamera(int argc, char** argv) {
  // "pitcamera [ID]": message 65 for the car of the id (player 0's without one);
  // "pitcamera position 1|2": 68 or 69 for the followed car; "pitcamera off": 67.
  const int followed = m_pPitCamera != nullptr ? m_pPitCamera->CarIndex() : -1;
  char* end = nullptr;
  const long value = argc >= 2 ? std::strtol(argv[argc - 1], &end, 10) : -1;
  const bool number = argc >= 2 && end != argv[argc - 1] && *end == '\0';
  if (argc == 2 && Str_CompareNoCase(argv[1], "off") == 0) {
    if (m_pPitCamera != nullptr) EndPitCamera(followed);
    std::printf("pitcamera: off\n");
  } else if (argc == 3 && Str_CompareNoCase(argv[1], "position") == 0 && number && (value == 1 || value == 2)) {
    if (m_pPitCamera != nullptr) SetPitCameraStage(followed, static_cast<int>(value));
    std::printf("pitcamera: position %d\n", m_pPitCamera != nullptr ? m_pPitCamera->GetPosition() : -1);
  } else if (argc == 1 || (argc == 2 && number)) {
    const cl_Car* own = FindPlayerCar(0);
    const int id = argc == 2 ? static_cast<int>(value) : own != nullptr ? own->Id() : -1;
    if (CarInSlot(id) == nullptr) {
      std::printf("pitcamera: no car %d\n", id);
      return 0;
    }
    ShowPitCamera(id);
    std::printf("pitcamera: car %d from position %d\n", m_pPitCamera->CarIndex(), m_pPitCamera->GetPosition());
  } else {
    Con_Refuse("usage: pitcamera [ID | position 1|2 | off]");
  }
  return 0;
}
