/*
 * Places an eye beside one car using one of three track-given pit setups and draws the scene
 * through it. Activate and Deactivate switch the client's view override on and off. Render
 * rebuilds the eye each frame and marks a listener as due. PostRender then sends one listener
 * built from that eye and clears the mark, so each drawn frame sends exactly one listener.
 */
#include "tv/camera/cam_Pit.h"
#include "core/maths/math_Float.h"

#include "core/maths/Matrix44.h"
#include "core/maths/math_Float.h"
#include "hud/hud_ViewedCar.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "server/race/info_Track.h"
#include "soundclient/snd_Interface.h"
#include "tv/camera/cam_RaceClient.h"

cam_Pit::cam_Pit(cam_RaceClient* client, int entityIndex)
    : cam_RaceCamera("pit"),
      m_pCar(client != nullptr ? client->CameraEntityCar(entityIndex) : nullptr),
      m_pClient(client),
      m_CarIndex(entityIndex) {
  m_pView = gfx_View_Create();
  m_pView->SetPerspective(0.3f, 20.0f, 0.5f);
}

cam_Pit::~cam_Pit() { gfx_View_Destroy(&m_pView); }

void cam_Pit::SetUpViewport() { m_pView->SetViewport(0, 0, 512, 512); }

void cam_Pit::Activate() {
  SetUpViewport();
  if (m_pClient != nullptr) m_pClient->SetViewOverride(1);
}

void cam_Pit::Deactivate() {
  if (m_pClient != nullptr) m_pClient->SetViewOverride(0);
}

int cam_Pit::SetTarget(int player, hud_ViewedCar* car) {
  m_pCar = car;
  return 1;
}

int cam_Pit::PlaceEye() {
  if (m_pCar == nullptr) return 0;
  const info_Track* track = m_pClient != nullptr ? m_pClient->CameraTrack() : nullptr;
  // These defaults hold only when there is no track. a is the distance, d the angle, b the eye
  // height and c the target height, matching the pitcam fields read below.
  float a = -5.5f, d = -1.53f, b = 6.0f, c = -1.0f;
  if (track != nullptr) {
    if (m_Position == 1) {
      a = track->pitcam1dist, d = track->pitcam1ang, b = track->pitcam1height, c = track->pitcam1targetheight;
    } else if (m_Position == 2) {
      a = track->pitcam2dist, d = track->pitcam2ang, b = track->pitcam2height, c = track->pitcam2targetheight;
    } else {
      // Any position other than 1 or 2, including the initial -1, takes the pitcam0 setup.
      a = track->pitcam0dist, d = track->pitcam0ang, b = track->pitcam0height, c = track->pitcam0targetheight;
    }
  }
  const Matrix44& m = m_pCar->ViewMatrix();
  // The car's own forward and side axes, flattened: the box's framing follows the car
  // wherever the track lies.
  Vec3 u{m.m[2][0], 0.0f, m.m[2][2]};
  Vec3 w{m.m[0][0], 0.0f, m.m[0][2]};
  Vec3::Normalise(u);
  Vec3::Normalise(w);
  const float px = m.m[3][0], py = m.m[3][1], pz = m.m[3][2];
  // The eye moves a·cos(d) along the forward axis and a·sin(d) along the side axis. With the
  // defaults, back = -5.5·cos(-1.53) ≈ -0.22 and across ≈ 5.50. Since back is subtracted, the eye
  // sits about 0.22 ahead of the car and 5.5 to its side.
  const float back = a * Float_Cos(d);
  const float across = a * Float_Sin(d);
  m_Eye[0] = px - u.x * back + w.x * across;
  // The height is added straight to the car's y, not along a car axis, so a pitched or rolled car
  // does not tilt the framing.
  m_Eye[1] = py + b;
  m_Eye[2] = pz - u.z * back + w.z * across;
  // The view aims at the car's own position raised by c, so the eye height b and the target height
  // c frame the shot independently.
  Quaternion::LookRotation(m_Orientation, Vec3{px - m_Eye[0], py + c - m_Eye[1], pz - m_Eye[2]}, kVec3UnitY);
  return 1;
}

void cam_Pit::Render() {
  // This is set before PlaceEye so that a frame without a car clears it again. PostRender then
  // sends no listener for that frame.
  m_ListenerDue = 1;
  // Only positions 0 to 2 force the 0.488 field of view; at -1 the view keeps whatever field of
  // view it had.
  if (m_Position >= 0 && m_Position <= 2) m_pView->SetFov(0.488f);
  if (!PlaceEye()) {
    m_ListenerDue = 0;
    return;
  }
  Matrix44 matrix;
  Matrix44::FromQuaternion(matrix, m_Orientation);
  matrix.m[3][0] = m_Eye[0];
  matrix.m[3][1] = m_Eye[1];
  matrix.m[3][2] = m_Eye[2];
  m_pView->SetMatrix(matrix);
  cam_DrawThroughView(m_pView, LAYER_BACKDROP, LAYER_DEBUG);
}

void cam_Pit::FillListener(snd_Listener& out) const {
  // The sound id falls back to 0 when no car is set.
  out = snd_MakeListener(m_Eye, m_Orientation.w, m_Orientation.x, m_Orientation.y, m_Orientation.z, 0, 0, 2,
                         m_pCar != nullptr ? m_pCar->ViewSoundId() : 0);
}

void cam_Pit::PostRender() {
  if (!m_ListenerDue) return;
  m_ListenerDue = 0;
  snd_Listener listener;
  FillListener(listener);
  snd_Interface::Get()->SetListener(listener);
}
