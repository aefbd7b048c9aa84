/*
 * Runs a rail camera: the eye slides along a named curve of the track while aiming at a point
 * ahead of the target car. SelectRail picks the curve and SetTarget the car; both request a reset.
 * On the next Advance the reset draws a random lead and puts both curve parameters at the rail
 * point nearest the aim. Follow then moves the aim parameter toward the car each unpaused frame
 * and steers the eye parameter with a damped speed that keeps it near the aim. Activate and
 * Deactivate set and clear the client's view-override flag.
 */
#include "tv/camera/cam_Rail.h"

#include "core/maths/Matrix44.h"
#include "core/maths/Quaternion.h"
#include "core/maths/crt_Random.h"
#include "hud/hud_ViewedCar.h"
#include "render/camera/cam_Manager.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/crv_CurveSet.h"
#include "soundclient/snd_Interface.h"
#include "tv/camera/cam_RaceClient.h"

namespace {

float Distance(const Vec4& a, const Vec4& b) {
  const Vec4 d{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
  return Vec3::Length(d);
}

// The aim point is the car's place moved lead units along the forward row of its matrix.
Vec4 AimOf(const hud_ViewedCar* car, float lead) {
  const Matrix44& m = car->ViewMatrix();
  return Vec4{m.m[3][0] + m.m[2][0] * lead, m.m[3][1] + m.m[2][1] * lead, m.m[3][2] + m.m[2][2] * lead, 1.0f};
}

}  // namespace

cam_Rail::cam_Rail(cam_RaceClient* client) : cam_RaceCamera("railcam"), m_pClient(client) {
  m_pView = gfx_View_Create();
  m_pView->SetPerspective(0.3f, 4500.0f, 0.5f);
  // In the camera ring from the start (not selected): selected by name at a pit stop.
  cam_Manager::Get()->Add(this);
}

cam_Rail::~cam_Rail() {
  if (cam_Manager* manager = cam_Manager::Made()) manager->Remove(this);
  gfx_View_Destroy(&m_pView);
}

// The reset makes the next Advance redraw the lead and place the eye again.
void cam_Rail::SetUpViewport() {
  m_Reset = 1;
  m_pView->SetViewport(0, 0, 512, 512);
}

void cam_Rail::Activate() {
  SetUpViewport();
  if (m_pClient != nullptr) m_pClient->SetViewOverride(1);
}

void cam_Rail::Deactivate() {
  if (m_pClient != nullptr) m_pClient->SetViewOverride(0);
}

int cam_Rail::SetTarget(int player, hud_ViewedCar* car) {
  if (car != nullptr && car->ViewGhost() && !car->ViewShown()) return 0;
  m_pTarget = car;
  m_Reset = 1;
  return 1;
}

int cam_Rail::SelectRail(const char* name) {
  const crv_CurveSet* curves = m_pClient != nullptr ? m_pClient->CameraCurves() : nullptr;
  m_pRail = curves != nullptr ? curves->Find(name) : nullptr;
  // A rail with no points counts as none; the result is 1 only when a usable rail was found.
  if (m_pRail != nullptr && m_pRail->PointCount() == 0) m_pRail = nullptr;
  m_Reset = 1;
  return m_pRail != nullptr ? 1 : 0;
}

// m_Eye is read at the parameter from the last frame, before this frame moves it.
void cam_Rail::Follow() {
  m_Aim = AimOf(m_pTarget, m_Lead);
  m_Eye = m_pRail->Interpolate(m_EyeParameter);
  const float count = static_cast<float>(m_pRail->PointCount());
  float& a = m_AimParameter;
  const float d0 = Distance(m_pRail->Interpolate(a), m_Aim);
  // Each side can shift the aim parameter by up to one point a frame, in steps of 0.75 and 0.25,
  // always compared against the distance before the move.
  if (a > 1.0f) {
    if (Distance(m_pRail->Interpolate(a - 1.0f), m_Aim) < d0) a -= 0.75f;
    if (Distance(m_pRail->Interpolate(a - 0.25f), m_Aim) < d0) a -= 0.25f;
  }
  if (a < count - 1.0f) {
    if (Distance(m_pRail->Interpolate(a + 1.0f), m_Aim) < d0) a += 0.75f;
    if (Distance(m_pRail->Interpolate(a + 0.25f), m_Aim) < d0) a += 0.25f;
  }
  // Speed decays 20% a frame. Beyond squared distance 6 it gains toward the aim parameter; under 4
  // it backs away; in between it only decays. Example: aim 20, eye 15, q 9 gives +0.05.
  m_Speed *= 0.8f;
  const Vec4 d{m_Aim.x - m_Eye.x, m_Aim.y - m_Eye.y, m_Aim.z - m_Eye.z, 0.0f};
  const float q = Vec3::Dot(d, d);
  if (q > 6.0f) m_Speed += (a - m_EyeParameter) * 0.01f;
  if (q < 4.0f) m_Speed -= (a - m_EyeParameter) * 0.01f;
  m_EyeParameter += m_Speed;
  if (m_EyeParameter < 1.0f) m_EyeParameter = 1.0f;
  if (m_EyeParameter > count - 1.0f) m_EyeParameter = count - 1.0f;
  m_pView->SetFov(0.4636476f);
}

int cam_Rail::Advance() {
  if (m_pTarget == nullptr && m_pClient != nullptr) {
    if (hud_ViewedCar* car = m_pClient->CameraControlledCar(0)) SetTarget(0, car);
  }
  if (m_Reset) {
    // The lead is 0 to 255 times 0.0390625, giving 0 to about 9.96.
    m_Lead = static_cast<float>(crt::rand() & 255) * 0.0390625f;
    m_EyeParameter = 0.0f;
    m_Speed = 0.0f;
    m_Reset = 0;
    m_AimParameter = 0.0f;
    if (m_pTarget != nullptr && m_pRail != nullptr) {
      m_Aim = AimOf(m_pTarget, m_Lead);
      // A rail whose points all lie 50000 or more from the aim leaves both parameters at 0.
      float best = 50000.0f;
      for (int t = 0; t < m_pRail->PointCount(); ++t) {
        const float d = Distance(m_pRail->Interpolate(static_cast<float>(t)), m_Aim);
        if (d < best) {
          best = d;
          m_EyeParameter = m_AimParameter = static_cast<float>(t);
        }
      }
    }
  }
  // Without a target or a rail Render keeps the view's previous matrix.
  if (m_pTarget == nullptr || m_pRail == nullptr) return 0;
  if (m_pClient == nullptr || !m_pClient->CameraClockPaused()) Follow();
  return 1;
}

void cam_Rail::Render() {
  if (Advance()) {
    Matrix44 matrix;
    Matrix44::FromForwardUpV(matrix, Vec4{m_Aim.x - m_Eye.x, m_Aim.y - m_Eye.y, m_Aim.z - m_Eye.z, 0.0f},
                             Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    matrix.m[3][0] = m_Eye.x;
    matrix.m[3][1] = m_Eye.y;
    matrix.m[3][2] = m_Eye.z;
    matrix.m[3][3] = 1.0f;
    m_pView->SetMatrix(matrix);
  }
  cam_DrawThroughView(m_pView, LAYER_BACKDROP, LAYER_DEBUG);
}

// Unlike the director, the listener uses the kept eye and aim rather than the view's matrix.
void cam_Rail::FillListener(snd_Listener& out) const {
  Quaternion q;
  Quaternion::LookRotation(q, Vec3{m_Aim.x - m_Eye.x, m_Aim.y - m_Eye.y, m_Aim.z - m_Eye.z}, kVec3UnitY);
  const float eye[3] = {m_Eye.x, m_Eye.y, m_Eye.z};
  out = snd_MakeListener(eye, q.w, q.x, q.y, q.z, 0, 0, 1, m_pTarget != nullptr ? m_pTarget->ViewSoundId() : 0);
}

void cam_Rail::PostRender() {
  if (m_pTarget == nullptr) return;
  snd_Listener listener;
  FillListener(listener);
  snd_Interface::Get()->SetListener(listener);
}
