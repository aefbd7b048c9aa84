#include "tv/camera/cam_Rail.h"

#include "core/system/SessionSettings.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/crv_CurveSet.h"

cam_Rail::cam_Rail(const crv_CurveSet* curves) : cam_Camera("railcam"), m_pCurves(curves) {
  m_pView = gfx_View_Create();
  m_pView->SetPerspective(0.5f, 4500.0f, 1.0f);
  SetUpViewport();
  // In the camera ring from the start (not selected): selected by name at a pit stop.
  cam_Manager::Get()->Add(this);
}

cam_Rail::~cam_Rail() {
  if (cam_Manager* manager = cam_Manager::Made()) manager->Remove(this);
  gfx_View_Destroy(&m_pView);
}

void cam_Rail::SetUpViewport() { m_pView->SetViewport(0, 0, 512, 512); }

int cam_Rail::SelectRail(const char* name) {
  const crv_Curve* rail = m_pCurves != nullptr ? m_pCurves->Find(name) : nullptr;
  if (rail == nullptr || rail->PointCount() == 0) return 0;
  m_pRail = rail;
  return 1;
}

void cam_Rail::Render() {
  Matrix44 camera = Matrix44::kIdentity;
  if (m_pRail != nullptr && m_pTarget != nullptr) {
    const Vec4 car{m_pTarget->m[3][0], m_pTarget->m[3][1], m_pTarget->m[3][2], 1.0f};
    const Vec4& p = m_pRail->Point(m_pRail->NearestPoint(car));
    const Vec4 eye{p.x, p.y + 2.0f, p.z, 1.0f};
    const Vec4 dir{car.x - eye.x, car.y - eye.y, car.z - eye.z, 0.0f};
    if (dir.x != 0.0f || dir.y != 0.0f || dir.z != 0.0f) {
      Matrix44::FromUnitForwardUp(camera, dir, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
      camera.m[3][0] = eye.x;
      camera.m[3][1] = eye.y;
      camera.m[3][2] = eye.z;
    }
  }
  m_pView->SetMatrix(camera);
  m_pView->SetPerspective(0.5f, g_TrackFarZ, 0.6f);
  m_pView->UpdateFrustum();
  gfx_RenderQueue::SetView(m_pView);
  gfx_RenderQueue::SelectViewport(0);
  Renderer_ClearView(m_pView);
  scn_Scene::Get()->Draw(m_pView);
}
