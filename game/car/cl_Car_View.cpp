// The client car as the car view and the race cameras see it (hud_ViewedCar).
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "render/mesh/LodMeshInstance.h"
#include "server/physics/col_TrackSurface.h"
#include "server/race/info_Team.h"
#include "server/physics/sim_Setup.h"

Vec4 cl_Car::ViewVelocity() const {
  return Vec4{m_Record.velocity[0], m_Record.velocity[1], m_Record.velocity[2], 0.0f};
}

int cl_Car::ViewOverTrack(Vec4& point) const {
  const col_TrackSurface* surface = col_TrackSurface::Get();
  if (surface == nullptr) return 1;
  const int hint = m_pBody != nullptr ? m_pBody->m_SurfaceHint : -1;
  return surface->HeightAtFrom(point, hint) ? 1 : 0;
}

int cl_Car::ViewTeamNumber() const {
  return m_pEntry != nullptr && m_pEntry->teamRecord != nullptr ? m_pEntry->teamRecord->teamno : 1;
}

float cl_Car::ViewClientTime() const { return m_pClient != nullptr ? m_pClient->GetTime() : 0.0f; }

int cl_Car::ViewIntroOver() const { return m_pClient != nullptr ? m_pClient->IntroductionOver() : 1; }
