/*
 * Frames a fixed shot from an eye toward a target point, both set through SetEyeAndTarget. Each
 * render rebuilds the orientation from eye to target and draws every layer up to debug. Activate
 * and Deactivate toggle the client's view override when a client exists.
 */
#include "tv/camera/cam_Podium.h"

#include "core/maths/Matrix44.h"
#include "core/maths/Quaternion.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "tv/camera/cam_RaceClient.h"

cam_Podium::cam_Podium(cam_RaceClient* client) : cam_RaceCamera("podium"), m_pClient(client) {
  m_pView = gfx_View_Create();
  m_pView->SetPerspective(0.3f, 20.0f, 0.5f);
}

cam_Podium::~cam_Podium() { gfx_View_Destroy(&m_pView); }

void cam_Podium::SetUpViewport() { m_pView->SetViewport(0, 0, 512, 512); }

void cam_Podium::Activate() {
  SetUpViewport();
  if (m_pClient != nullptr) m_pClient->SetViewOverride(1);
}

void cam_Podium::Deactivate() {
  if (m_pClient != nullptr) m_pClient->SetViewOverride(0);
}

// Copies three floats from each pointer, so both must hold at least three values.
void cam_Podium::SetEyeAndTarget(const float* eye, const float* target) {
  for (int i = 0; i < 3; ++i) {
    m_Eye[i] = eye[i];
    m_Target[i] = target[i];
  }
}

void cam_Podium::Render() {
  // The field of view is forced every frame, overriding any change made to the view elsewhere.
  m_pView->SetFov(0.488f);
  Quaternion q;
  Quaternion::LookRotation(q, Vec3{m_Target[0] - m_Eye[0], m_Target[1] - m_Eye[1], m_Target[2] - m_Eye[2]},
                           kVec3UnitY);
  Matrix44 matrix;
  Matrix44::FromQuaternion(matrix, q);
  matrix.m[3][0] = m_Eye[0];
  matrix.m[3][1] = m_Eye[1];
  matrix.m[3][2] = m_Eye[2];
  m_pView->SetMatrix(matrix);
  cam_DrawThroughView(m_pView, LAYER_BACKDROP, LAYER_DEBUG);
}
