// The game client's podium: the trackside ceremony seated with the three finishers,
// placed on the track's "podium" path and watched through the podium camera, with the
// podium screen over it.
#include <cstring>

#include "game/client/cl_GameClient.h"
#include "hud/screens/scr_Podium.h"
#include "render/camera/cam_Manager.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/crv_CurveSet.h"
#include "tv/camera/cam_Podium.h"
#include "world/skinned/sko_Manager.h"
#include "world/skinned/sko_Podium.h"

namespace {

// The places shown when the caller gives no record.
scr_PodiumRecord PlaceholderRecord() {
  scr_PodiumRecord record{};
  const char* drivers[3] = {"FIRST", "SECOND", "THIRD"};
  for (int i = 0; i < 3; ++i) {
    std::strcpy(record.places[i].driver, drivers[i]);
    std::strcpy(record.places[i].team, "TEAM");
    std::strcpy(record.places[i].country, "GBR");
  }
  return record;
}

}  // namespace

void cl_GameClient::ShowPodium(const scr_PodiumRecord* record, const int* finishers) {
  sko_Podium* podium = sko_Manager::CreatePodium(PausedWord());
  if (finishers != nullptr) podium->SetFinishers(finishers);
  // mend: the ceremony was placed on the track's "podium" curve without looking whether
  // the track has one, reading the points of a missing curve; without the curve (or
  // its points) it stays at its default place.
  const crv_Curve* path = m_pCurves != nullptr ? m_pCurves->Find("podium") : nullptr;
  if (path != nullptr && path->PointCount() > 0) {
    const Vec4& first = path->Point(0);
    const Vec4& last = path->Point(path->PointCount() - 1);
    const float p0[3] = {first.x, first.y, first.z}, p1[3] = {last.x, last.y, last.z};
    podium->Place(p0, p1);
  }
  if (m_pPodiumCamera == nullptr) {
    m_pPodiumCamera = new cam_Podium(this);
    cam_Manager::Get()->Add(m_pPodiumCamera);
  }
  m_pPodiumCamera->SetEyeAndTarget(podium->CameraEye(), podium->CameraTarget());
  cam_Manager::Get()->Select(m_pPodiumCamera);
  const scr_PodiumRecord placeholder = PlaceholderRecord();
  delete scr_Podium::Current();
  scr_Podium::SetCurrent(new scr_Podium(record != nullptr ? *record : placeholder));
}

void cl_GameClient::DeletePodium() {
  sko_Manager::DestroyAll();
  if (m_pPodiumCamera != nullptr) {
    cam_Manager::Get()->Remove(m_pPodiumCamera);
    delete m_pPodiumCamera;
    m_pPodiumCamera = nullptr;
  }
}
