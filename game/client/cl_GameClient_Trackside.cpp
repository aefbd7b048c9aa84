// The game client as the skinned trackside objects see it (sko_Client): the session's
// track, race description and curves, the pit board, the pit and rail cameras, the
// stop wheels and client message 16; and the client's fixed calls into the trackside
// manager.
#include <cstdio>
#include <cstring>

#include "game/car/cl_Car.h"
#include "game/car/whl_Wheel.h"
#include "game/client/cl_GameClient.h"
#include "hud/hud_PitBoard.h"
#include "render/camera/cam_Manager.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/net/net_MessageTypes.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/crv_CurveSet.h"
#include "server/race/info_Track.h"
#include "server/race/race_GrandPrix.h"
#include "tv/camera/cam_Pit.h"
#include "tv/camera/cam_Rail.h"
#include "world/skinned/sko_Cockpit.h"
#include "world/skinned/sko_Manager.h"
#include "world/skinned/sko_PitCrew.h"

namespace {

// A wheel the pit crew carries: drawn by the wheel renderer at the crew's matrix.
class cl_StopWheel : public whl_Wheel, public sko_StopWheel {
 public:
  cl_StopWheel(int kind, int style) : whl_Wheel(kind, style) { m_Shown = 0; }
  void SetStyle(int kind) override { SetTyreKind(kind); }
  void SetPitOverride(int on, const Matrix44& m) override {
    m_Shown = on;
    if (!on) return;
    m_SpinMatrix = m;
    m_SpinAngle = 0.0f;
    m_SpinDelta = 0.0f;
    m_LightLevel = 255;
  }
};

}  // namespace

const char* cl_GameClient::SkoTrackName() const { return m_TrackFolder; }

int cl_GameClient::SkoHasRaceDescription() const { return m_pRaceDescription != nullptr ? 1 : 0; }

int cl_GameClient::SkoGameType() const { return m_pRaceDescription != nullptr ? m_pRaceDescription->gameType : -1; }

int cl_GameClient::SkoSessionKind() const { return m_pRaceDescription != nullptr ? m_pRaceDescription->kind : -1; }

int cl_GameClient::SkoSpareWord() const { return m_pRaceDescription != nullptr ? m_pRaceDescription->spareFlag : 0; }

int cl_GameClient::SkoInvertedPits() const {
  const info_Track* track = m_pRaceDescription != nullptr ? m_pRaceDescription->track : nullptr;
  return track != nullptr ? track->InvertedPits : 0;
}

int cl_GameClient::SkoPaused() const { return Paused(); }

int cl_GameClient::SkoChequered() const { return SessionOver(); }

sko_Car* cl_GameClient::SkoCar(int entity) { return CarInSlot(entity); }

int cl_GameClient::SkoCurveCount() const { return m_pCurves != nullptr ? m_pCurves->Count() : 0; }

const char* cl_GameClient::SkoCurveName(int curve) const { return m_pCurves->GetCurve(curve)->GetName(); }

int cl_GameClient::SkoCurvePointCount(int curve) const { return m_pCurves->GetCurve(curve)->PointCount(); }

Vec4 cl_GameClient::SkoCurvePoint(int curve, int point) const {
  const crv_Curve* c = m_pCurves->GetCurve(curve);
  return c->PointCount() > 0 ? c->Point(point) : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
}

int cl_GameClient::SkoFindCurve(const char* name) const {
  for (int i = 0; i < SkoCurveCount(); ++i) {
    if (std::strcmp(m_pCurves->GetCurve(i)->GetName(), name) == 0) return i;
  }
  return -1;
}

hud_PitBoard* cl_GameClient::SkoPitBoard() { return m_pPitBoard; }

void cl_GameClient::SkoCreatePitBoard() {
  if (m_pPitBoard == nullptr) SetPitBoard(new hud_PitBoard);
}

void cl_GameClient::SkoPitBoardBegin(int kind, sko_Car* car) {
  // The board answers the player's own car only.
  if (m_pPitBoard == nullptr || car == nullptr || static_cast<cl_Car*>(car) != FindPlayerCar(0)) return;
  PitBoardRequest(kind);
}

void cl_GameClient::SkoSendObjectCommand(const int* words, int count) {
  net_Message* area = Output();
  area->Begin();
  area->WriteType(msg_ObjectCommand);
  for (int i = 0; i < count; ++i) area->WriteInt(words[i]);
  area->End();
}

cam_Camera* cl_GameClient::SkoCreatePitCamera(sko_Car* car) {
  return new cam_Pit(this, car != nullptr ? car->SkoCarId() : 0);
}

void cl_GameClient::SkoSetPitCameraCar(cam_Camera* camera, sko_Car* car) {
  static_cast<cam_Pit*>(camera)->SetCar(car != nullptr ? static_cast<cl_Car*>(car) : nullptr);
}

void cl_GameClient::SkoSetPitCameraPhase(cam_Camera* camera, int phase) {
  // The three phases of a stop watch it from the track's three pit-camera positions.
  cam_Pit* pit = static_cast<cam_Pit*>(camera);
  pit->SetPosition(phase);
  pit->PlaceEye();
}

int cl_GameClient::SkoSelectRailCamera(sko_Car* car) {
  if (m_pRailCamera == nullptr) return 0;
  cam_Manager::Get()->SelectByName("railcam");
  m_pRailCamera->SetTarget(0, car != nullptr ? static_cast<cl_Car*>(car) : nullptr);
  return 1;
}

sko_StopWheel* cl_GameClient::SkoCreateStopWheel(int kind, int style) { return new cl_StopWheel(kind, style); }

void cl_GameClient::SetUpTracksidePeople() {
  const std::vector<int>& ids = ControlledIds();
  // mend: the controlled cars were counted in every game type; the single race (0) and
  // the demo race (7) count none, and get the pit crew and cockpit without a driver.
  const int gameType = m_pRaceDescription != nullptr ? m_pRaceDescription->gameType : 0;
  const std::size_t n = gameType == 0 || gameType == 7 ? 0 : ids.size();
  if (n == 0) {
    sko_Manager::CreatePitCrewAndCockpit(this);
  } else if (n == 2) {
    sko_Manager::CreateHelmets(this);
  } else if (n == 1) {
    sko_Manager::CreatePitCrewAndCockpit(this);
    cl_Car* car = CarInSlot(ids[0]);
    sko_Cockpit* cockpit = sko_Cockpit::Get();
    if (cockpit != nullptr && car != nullptr) cockpit->SetDriver(car->SkoTeamNumber(), car->SkoDriverId(), car);
    sko_PitCrew* crew = sko_PitCrew::Get();
    if (crew != nullptr && car != nullptr) crew->SetTeam(car->SkoTeamNumber());
  }
}

void cl_GameClient::OnPitCrewCar(net_MessageReader& reader) {
  reader.ReadInt();
  sko_Nop();
}
