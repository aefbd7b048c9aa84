#include "tv/camera/cam_Introduction.h"

#include "core/maths/Matrix44.h"
#include "core/system/sys_FrameTimer.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "server/physics/crv_Curve.h"
#include "server/race/trk_GridPositions.h"
#include "tv/camera/cam_RaceClient.h"

cam_Introduction::cam_Introduction(cam_RaceClient* client)
    : cam_RaceCamera("introduction"), m_pClient(client), m_StartTime(sys_FrameTimer::GetTime()) {
  m_pView = gfx_View_Create();
  m_pView->SetPerspective(0.3f, 4500.0f, 0.5f);
}

cam_Introduction::~cam_Introduction() { gfx_View_Destroy(&m_pView); }

void cam_Introduction::SetUpViewport() { m_pView->SetViewport(0, 0, 512, 512); }

int cam_Introduction::Advance(float now) {
  const int flying = Fly(now);
  // Skip: a press is consumed without skipping on the first frame and on the frame right
  // after a frame that saw one.
  if (m_FirstFrame) {
    m_PressLatch = 1;
    m_FirstFrame = 0;
  }
  if (m_Sink.Pressed()) {
    if (!m_PressLatch) m_SkipRequested = 1;
    m_Sink.ClearPressed();
    m_PressLatch = 1;
  } else {
    m_PressLatch = 0;
  }
  return flying;
}

int cam_Introduction::Fly(float now) {
  if (m_pCurve == nullptr) {
    m_pCurve = m_pClient != nullptr ? m_pClient->CameraRacingLine() : nullptr;
    if (m_pCurve == nullptr || m_pCurve->PointCount() == 0) {
      m_pCurve = nullptr;
      return 0;
    }
    const int count = m_pCurve->PointCount();
    m_Lift = Vec4{0.0f, 1.5f, 0.0f, 0.0f};
    // The start reference: the first camera position; without one, the racing line's
    // first point.
    Vec4 reference = m_pCurve->Point(0);
    const trk_GridPositions* cameras = m_pClient->CameraPositionSet();
    if (cameras != nullptr && cameras->Count() > 0) {
      const trk_Position& first = cameras->At(0);
      reference = Vec4{first.x, first.y, first.z, 1.0f};
    }
    const int nearest = m_pCurve->NearestPoint(reference);
    m_StartParameter = m_PreviousParameter = static_cast<float>(nearest);
    int start = nearest + 16;
    if (start >= count) start -= count;
    m_Parameter = static_cast<float>(start);
    const Vec4& p = m_pCurve->Point(start);
    m_Eye = Vec4{p.x + m_Lift.x, p.y + m_Lift.y, p.z + m_Lift.z, 1.0f};
    Quaternion::LookRotation(m_Orientation, Vec3{m_Eye.x - reference.x, m_Eye.y - reference.y, m_Eye.z - reference.z},
                             kVec3UnitY);
    m_LastTime = now;
  } else {
    const float count = static_cast<float>(m_pCurve->PointCount());
    m_Parameter += (now - m_LastTime) * 64.0f;
    m_LastTime = now;
    int wrapped = 0;
    if (m_Parameter >= count) {
      m_Parameter -= count;
      wrapped = 1;
    }
    // mend: a lap counted only when previous < start <= parameter misses the start point
    // whenever the frame wraps past the line's end (never counting at all when the start
    // is point 0); a wrapping frame passes it when it lies after the previous place or
    // at or before the new one.
    if (wrapped ? (m_PreviousParameter < m_StartParameter || m_StartParameter <= m_Parameter)
                : (m_PreviousParameter < m_StartParameter && m_StartParameter <= m_Parameter))
      ++m_Laps;
    m_PreviousParameter = m_Parameter;
    const Vec4 p = m_pCurve->Interpolate(m_Parameter);
    m_Eye.x += 0.1f * (p.x + m_Lift.x - m_Eye.x);
    m_Eye.y += 0.1f * (p.y + m_Lift.y - m_Eye.y);
    m_Eye.z += 0.1f * (p.z + m_Lift.z - m_Eye.z);
    Quaternion look;
    Quaternion::LookRotation(look, Vec3{p.x - m_Eye.x, p.y - m_Eye.y, p.z - m_Eye.z}, kVec3UnitY);
    Quaternion::Nlerp(m_Orientation, look, 0.5f);
  }
  return 1;
}

void cam_Introduction::Render() {
  if (Advance(sys_FrameTimer::GetTime())) {
    Matrix44 matrix;
    Matrix44::FromQuaternion(matrix, m_Orientation);
    matrix.m[3][0] = m_Eye.x;
    matrix.m[3][1] = m_Eye.y + 2.5f;
    matrix.m[3][2] = m_Eye.z;
    m_pView->SetMatrix(matrix);
  }
  cam_DrawThroughView(m_pView, LAYER_BACKDROP, LAYER_DEBUG);
}
