#include "tv/camera/cam_RaceDirector.h"

#include "core/system/SessionSettings.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "server/race/trk_GridPositions.h"

cam_RaceDirector::cam_RaceDirector(trk_GridPositions* positions) : cam_Camera("vantra_director"), m_pPositions(positions) {
  m_pView = gfx_View_Create();
  m_pView->SetPerspective(0.5f, 4500.0f, 1.0f);
  SetUpViewport();
  // In the camera ring from the start (not selected), so the client can make it current.
  cam_Manager::Get()->Add(this);
}

cam_RaceDirector::~cam_RaceDirector() {
  if (cam_Manager* manager = cam_Manager::Made()) manager->Remove(this);
  gfx_View_Destroy(&m_pView);
}

void cam_RaceDirector::SetUpViewport() { m_pView->SetViewport(0, 0, 512, 512); }

void cam_RaceDirector::SetTarget(int player, const Matrix44* car) {
  m_Player = player;
  m_pTarget = car;
}

void cam_RaceDirector::ViewMatrix(Matrix44& out) const {
  out = Matrix44::kIdentity;
  if (m_pTarget == nullptr) return;
  const Vec4 car{m_pTarget->m[3][0], m_pTarget->m[3][1], m_pTarget->m[3][2], 1.0f};
  // The nearest trackside position, else high behind the car.
  Vec4 eye{car.x - m_pTarget->m[2][0] * 20.0f, car.y + 12.0f, car.z - m_pTarget->m[2][2] * 20.0f, 1.0f};
  if (m_pPositions != nullptr && m_pPositions->Count() > 0) {
    float best = 1e30f;
    for (int i = 0; i < m_pPositions->Count(); ++i) {
      const trk_Position& p = m_pPositions->At(i);
      const float dx = p.x - car.x, dy = p.y - car.y, dz = p.z - car.z;
      const float d = dx * dx + dy * dy + dz * dz;
      if (d < best) {
        best = d;
        eye = Vec4{p.x, p.y + 3.0f, p.z, 1.0f};
      }
    }
  }
  const Vec4 dir{car.x - eye.x, car.y - eye.y, car.z - eye.z, 0.0f};
  if (dir.x == 0.0f && dir.y == 0.0f && dir.z == 0.0f) return;
  Matrix44::FromUnitForwardUp(out, dir, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
  out.m[3][0] = eye.x;
  out.m[3][1] = eye.y;
  out.m[3][2] = eye.z;
  out.m[3][3] = 1.0f;
}

void cam_RaceDirector::Render() {
  Matrix44 camera;
  ViewMatrix(camera);
  m_pView->SetMatrix(camera);
  m_pView->SetPerspective(0.5f, g_TrackFarZ, 0.6f);
  m_pView->UpdateFrustum();
  gfx_RenderQueue::SetView(m_pView);
  gfx_RenderQueue::SelectViewport(0);
  Renderer_ClearView(m_pView);
  scn_Scene::Get()->Draw(m_pView);
}
