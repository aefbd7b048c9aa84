/*
 * Drives the split-screen camera. The constructor makes a 512 by 512 overlay view, takes the split
 * detail distances from the track's description or else from the landscape's current bands, and
 * starts both players' selectors at mode 8. Render changes shared globals for the frame: it clears
 * g_LodMeshFxEnabled, swaps in the landscape bands and lowers the helmet threshold. It then places
 * each car view from its eye and orientation, draws the scene in interleaved layer passes per
 * player, then indicators, corner signs and the overlay layers, and restores the globals. Update
 * and PostRender pass each player's eye and listener update to its car view.
 */
#include "tv/camera/cam_TwoPlayer.h"

#include "core/maths/Matrix44.h"
#include "core/system/SessionSettings.h"
#include "hud/hud_ViewedCar.h"
#include "render/draw/gfx_Draw.h"
#include "render/landscape/LandscapeRenderable.h"
#include "render/mesh/LodMeshFxRenderable.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "server/race/info_Track.h"
#include "server/race/info_TrackList.h"
#include "tv/camera/cam_Player.h"

namespace {

// The rotation comes from the orientation quaternion, and row 3 takes the eye as translation with
// w 1. The frustum is updated after SetMatrix so that culling uses the new placement.
void PlaceView(hud_CarView& carView) {
  Matrix44 matrix;
  Matrix44::FromQuaternion(matrix, carView.GetOrientation());
  const Vec3& eye = carView.GetEye();
  matrix.m[3][0] = eye.x;
  matrix.m[3][1] = eye.y;
  matrix.m[3][2] = eye.z;
  matrix.m[3][3] = 1.0f;
  carView.GetMainView()->SetMatrix(matrix);
  carView.GetMainView()->UpdateFrustum();
}

}  // namespace

cam_TwoPlayer::cam_TwoPlayer(hud_ViewedCar* first, hud_ViewedCar* second, const char* trackName)
    : cam_PlayerView("twoplayer_cam"),
      m_First("twoplayer_cam", first, -32, 256),
      m_Second("twoplayer_cam", second, 224, 256) {
  // This full-screen view only draws the overlay layers over both halves at the end of Render; the
  // destructor destroys it.
  m_pView = gfx_View_Create();
  m_pView->SetPerspective(0.25f, g_TrackFarZ, 0.5f);
  m_pView->SetViewport(0, 0, 512, 512);
  // A null name or an unknown track falls back to the landscape's current bands. With neither,
  // m_SplitLod keeps its defaults of -1 and 0.
  const info_Track* track = trackName != nullptr ? info_TrackList::Get()->Find(trackName) : nullptr;
  if (track != nullptr) {
    m_SplitLod[0] = track->nearLOD2;
    m_SplitLod[1] = track->farLOD2;
  } else if (LandscapeRenderable* landscape = scn_Scene::Get()->GetLandscape()) {
    m_SplitLod[0] = landscape->m_NearBand;
    m_SplitLod[1] = landscape->m_FarBand;
  }
  // Mode 8 sits at index 1 of the split list {6, 8, 7}, so both players start on the middle entry.
  m_Split[0].SetMode(8);
  m_Split[1].SetMode(8);
  UseSelector(0, &m_Split[0]);
  UseSelector(1, &m_Split[1]);
  m_LookBackMode = kLookBackMode;
  m_First.SetCornerSignEnabled(0);
  m_Second.SetCornerSignEnabled(0);
  gfx_Draw::Get()->LoadLineTexture();
}

cam_TwoPlayer::~cam_TwoPlayer() { gfx_View_Destroy(&m_pView); }

int cam_TwoPlayer::SetTarget(int player, hud_ViewedCar* car) {
  View(player).SetCar(car);
  return 1;
}

void cam_TwoPlayer::Update(float dt) {
  m_First.UpdateEye();
  m_Second.UpdateEye();
}

void cam_TwoPlayer::PostRender() {
  m_First.UpdateListener(0);
  m_Second.UpdateListener(1);
}

// Switching on syncs the selector and disables cycling. The look-back mode is set only when a car
// is present and its view matrix's m[1][1] exceeds 0.2; otherwise the current mode stays.
// Switching off re-enables cycling and rebinds the player's own split selector.
void cam_TwoPlayer::LookBack(int player, int on) {
  if (on) {
    SyncSelector(player);
    const hud_ViewedCar* car = View(player).GetCar();
    if (car != nullptr && car->ViewMatrix().m[1][1] > 0.2f) View(player).SetViewMode(m_LookBackMode);
    SetCyclingEnabled(player, 0);
  } else {
    SetCyclingEnabled(player, 1);
    UseSelector(player, &Split(player));
  }
}

void cam_TwoPlayer::UseRaceViews() {
  for (int p = 0; p < 2; ++p) {
    LookBack(p, 0);
    UseSelector(p, &Split(p));
  }
}

// LookBack(p, 0) first rebinds the race selector. Binding m_SplitReplay afterwards replaces it, so
// both players end up sharing one replay selector and its index.
void cam_TwoPlayer::UseReplayViews() {
  for (int p = 0; p < 2; ++p) {
    LookBack(p, 0);
    UseSelector(p, &m_SplitReplay);
  }
}

void cam_TwoPlayer::Render() {
  scn_Scene* scene = scn_Scene::Get();
  // mend: the LOD meshes' chrome pass ran on the split screen; it is off while the two
  // views draw.
  g_LodMeshFxEnabled = 0;
  gfx_RenderQueue::SelectViewport(0);
  LandscapeRenderable* landscape = scene->GetLandscape();
  // These stay 0 without a landscape; they are written back only when a landscape exists.
  float savedLod[2] = {0.0f, 0.0f};
  if (landscape != nullptr) {
    savedLod[0] = landscape->m_NearBand;
    savedLod[1] = landscape->m_FarBand;
    landscape->m_NearBand = m_SplitLod[0];
    landscape->m_FarBand = m_SplitLod[1];
  }
  // The helmet threshold is saved here and restored after the overlay draw, so other cameras see
  // their own value.
  const float savedHelmet = g_HelmetDrawThreshold;
  g_HelmetDrawThreshold = 0.33f;
  PlaceView(m_First);
  PlaceView(m_Second);
  // Each pass draws its layer range for player 0 and then for player 1 before the next range
  // starts, so both backdrops come before any meshes. The weather words are set from each view's
  // car before that view draws.
  static constexpr int kPasses[3][2] = {
      {LAYER_BACKDROP, LAYER_SUN}, {LAYER_LODMESHES, LAYER_SHADOWS}, {LAYER_PARTICLES, LAYER_TRANSLUCENT}};
  for (const auto& pass : kPasses) {
    for (int p = 0; p < 2; ++p) {
      hud_CarView& view = View(p);
      cam_SetWeatherWords(view.GetCar());
      gfx_RenderQueue::SetView(view.GetMainView());
      scene->DrawLayers(view.GetMainView(), pass[0], pass[1]);
    }
  }
  for (int p = 0; p < 2; ++p) {
    hud_CarView& view = View(p);
    gfx_RenderQueue::SetView(view.GetMainView());
    view.DrawIndicators();
    view.DrawCornerSign();
  }
  // The overlay layers draw once, through the full-screen view, over both halves.
  gfx_RenderQueue::SetView(m_pView);
  scene->DrawLayers(m_pView, LAYER_SKOTIMER, LAYER_DEBUG);
  g_HelmetDrawThreshold = savedHelmet;
  if (landscape != nullptr) {
    landscape->m_NearBand = savedLod[0];
    landscape->m_FarBand = savedLod[1];
  }
  // The flag is set back to 1 rather than to the value it had before Render.
  g_LodMeshFxEnabled = 1;
}
