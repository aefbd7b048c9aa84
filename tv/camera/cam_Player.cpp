/*
 * Builds the one-player camera around one car view and installs three view-mode selectors, the
 * race one seeded from the options. Each frame it draws through the car view's eye and
 * orientation. Looking back forces the look-back mode and freezes cycling until release, which
 * reinstates the race selector.
 */
#include "tv/camera/cam_Player.h"

#include "core/maths/Matrix44.h"
#include "core/system/Options.h"
#include "hud/hud_ViewedCar.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "world/weather/wx_Weather.h"

void cam_SetWeatherWords(const hud_ViewedCar* car) {
  // Without a car or a weather object, nothing is changed.
  if (car == nullptr) return;
  wx_Weather* weather = wx_Weather::Get();
  if (weather == nullptr) return;
  // mend: the flag went to a sun word nothing read; a view from inside the car hides
  // the sun's glow as well as the rain.
  const int inCar = car->ViewInCar() != 0 ? 1 : 0;
  weather->SetSunShown(!inCar);
  weather->SetRainEnabled(!inCar);
}

cam_Player::cam_Player(hud_ViewedCar* car) : cam_PlayerView("player"), m_CarView("player", car, 0, 512) {
  const int choice = g_Options.cameraView;
  // An options choice of 1 maps to 2, a choice of 2 maps to 1, and any other choice maps to 0.
  m_RaceSelector.SetMode(choice == 1 ? 2 : choice == 2 ? 1 : 0);
  m_ReplaySelector.SetMode(1);
  m_DirectorSelector.SetMode(1);
  m_LookBackMode = kLookBackMode;
  // UseSelector passes the selector's current mode on to the car view through SetViewMode.
  UseSelector(0, &m_RaceSelector);
  // The flag panel of the one-player screen sits lower, clear of the HUD's top row.
  m_CarView.SetFlagY(256);
}

int cam_Player::SetTarget(int player, hud_ViewedCar* car) {
  m_CarView.SetCar(car);
  return 1;
}

void cam_Player::Update(float dt) { m_CarView.UpdateEye(); }

void cam_Player::PostRender() { m_CarView.UpdateListener(0); }

void cam_Player::LookBack(int player, int on) {
  if (on) {
    // The sync runs first so the selector keeps the mode held before looking back.
    SyncSelector(0);
    const hud_ViewedCar* car = m_CarView.GetCar();
    // The look-back mode is applied only while the car's up axis stays mostly upright (m[1][1]
    // above 0.2). Cycling is still switched off either way.
    if (car != nullptr && car->ViewMatrix().m[1][1] > 0.2f) m_CarView.SetViewMode(m_LookBackMode);
    SetCyclingEnabled(0, 0);
  } else {
    // Cycling must be on again before UseSelector runs, since UseSelector does nothing while
    // cycling is off.
    SetCyclingEnabled(0, 1);
    UseSelector(0, &m_RaceSelector);
  }
}

void cam_Player::UseRaceViews() {
  // Releasing look-back first is what lets the following UseSelector take effect.
  LookBack(0, 0);
  UseSelector(0, &m_RaceSelector);
}

void cam_Player::UseDirectorViews() {
  LookBack(0, 0);
  UseSelector(0, &m_DirectorSelector);
}

void cam_Player::UseReplayViews() {
  LookBack(0, 0);
  UseSelector(0, &m_ReplaySelector);
}

void cam_Player::Render() {
  const int mode = m_CarView.GetViewMode();
  if (mode == 0 || mode == 2) m_CarView.DrawMirror();
  cam_SetWeatherWords(m_CarView.GetCar());
  gfx_View* view = m_CarView.GetMainView();
  Matrix44 matrix;
  Matrix44::FromQuaternion(matrix, m_CarView.GetOrientation());
  const Vec3& eye = m_CarView.GetEye();
  matrix.m[3][0] = eye.x;
  matrix.m[3][1] = eye.y;
  matrix.m[3][2] = eye.z;
  matrix.m[3][3] = 1.0f;
  view->SetMatrix(matrix);
  // The frustum is refreshed after the new matrix and before the render queue takes the view.
  view->UpdateFrustum();
  gfx_RenderQueue::SetView(view);
  gfx_RenderQueue::SelectViewport(0);
  scn_Scene* scene = scn_Scene::Get();
  scene->DrawLayers(view, LAYER_BACKDROP, LAYER_TRANSLUCENT);
  m_CarView.DrawIndicators();
  m_CarView.DrawCornerSign();
  scene->DrawLayers(view, LAYER_OVERLAYBACK, LAYER_DEBUG);
}
