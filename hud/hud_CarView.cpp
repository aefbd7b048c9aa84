/*
 * Drives one player's car camera and draws its HUD indicators. The car and the view link to each
 * other through SetCarView. SetViewMode loads a mode's distances and field of view from kModes,
 * and for modes 2 and 4 from the per-team tables; UpdateEye then builds the eye and orientation
 * each frame from the car's matrix. Modes 0 and 8 use a smoothed chase direction and a swing
 * search over the track, and the other modes are fixed to the car. The eye also feeds the sound
 * listener, and a rear-facing mirror view is drawn from the car. The flag, wrong-way, message and
 * corner-sign indicators advance once per draw call.
 */
#include "hud/hud_CarView.h"
#include "core/maths/math_Float.h"

#include <cstdio>

#include "core/maths/Matrix44.h"
#include "core/maths/math_Float.h"
#include "core/system/Options.h"
#include "core/system/SessionSettings.h"
#include "hud/hud_Resources.h"
#include "hud/hud_ViewedCar.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/Renderer.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "render/text/TextObject.h"
#include "render/texture/gfx_TextureCache.h"
#include "soundclient/snd_Interface.h"

namespace {

constexpr float kPi = 3.14159265f;

// A mode's fixed values; a negative team table index marks the per-team ones.
struct ModeEntry {
  int textId;
  int chase;
  float distance, eyeHeight, lookHeight, fov, pivot, yaw;
};
// Indexed by view mode. Modes 0 and 8 place the eye through the chase search in UpdateEye; the
// others are fixed relative to a pivot on the car.
constexpr ModeEntry kModes[hud_CarView::kModeCount] = {
    {114, 1, 4.154f, 1.274f, 0.44f, 0.488f, 0.0f, 0.0f},
    {112, 0, 0.01f, 0.6f, 0.6f, 0.463648f, 2.0f, 0.0f},
    {113, 0, 0.78f, 0.89f, 0.65f, 0.659f, 1.0f, 0.0f},
    {115, 0, 2.29f, 0.7f, 0.13f, 0.545f, 5.0f, 0.0f},
    {116, 0, 5.25f, 0.99f, 0.45f, 0.464f, -5.0f, kPi},
    {117, 0, -0.71f, 0.5f, 0.53f, 0.381f, 1.0f, 0.0f},
    {112, 0, 0.1f, 0.6f, 0.6f, 0.488f, 2.0f, 0.0f},
    {122, 0, 1.1f, 1.2f, 1.0f, 0.659f, 1.0f, 0.0f},
    {114, 1, 8.0f, 2.0f, 0.44f, 0.488f, 0.0f, 0.0f},
    {116, 0, 3.7f, 0.45f, 0.45f, 0.464f, 1.0f, 0.0f},
    {117, 0, -5.0f, 1.2f, 1.0f, 0.381f, 1.0f, 0.0f},
};

// Per-team values of the cockpit view (mode 2) and the look-back view (mode 4).
constexpr float kMode2Distance[hud_CarView::kTeamRows] = {0.78f, 0.78f, 0.78f, 0.78f, 0.78f, 0.62f,
                                                           0.65f, 0.78f, 0.78f, 0.78f, 0.78f};
constexpr float kMode2EyeHeight[hud_CarView::kTeamRows] = {0.89f, 0.99f, 0.89f, 0.89f, 0.99f, 0.92f,
                                                            0.91f, 0.99f, 0.99f, 0.89f, 0.89f};
constexpr float kMode4Distance[hud_CarView::kTeamRows] = {5.25f, 5.2f, 5.25f, 5.19f, 5.24f, 5.36f,
                                                           5.3f,  5.24f, 5.25f, 5.24f, 5.25f};
constexpr float kMode4EyeHeight[hud_CarView::kTeamRows] = {0.99f, 0.88f, 1.0f, 0.92f, 0.92f, 0.9f,
                                                            0.91f, 0.92f, 0.87f, 0.92f, 0.88f};
constexpr float kMode4LookHeight[hud_CarView::kTeamRows] = {0.45f, 0.45f, 0.6f,  0.45f, 0.45f, 0.45f,
                                                             0.45f, 0.45f, 0.45f, 0.45f, 0.45f};
constexpr float kMode1Height = 0.6f;
constexpr float kMode2LookHeight = 0.65f;
constexpr float kMode2Fov = 0.659f;
constexpr float kMode4Fov = 0.464f;

// The constructor loads these in this order, so the enum below indexes m_pBitmaps.
const char* const kBitmapNames[7] = {
    "skins\\textures\\hud\\neutral01.tga", "skins\\textures\\hud\\neutral02.tga",
    "skins\\textures\\hud\\chequr01.tga",  "skins\\textures\\hud\\chequr02.tga",
    "skins\\textures\\hud\\corners.tga",   "skins\\textures\\hud\\wrongway.tga",
    "fonts\\HUDbitsC.tga"};
enum { kNeutral1, kNeutral2, kChequered1, kChequered2, kCorners, kWrongWay, kHudBitsC };

// One flag for all views, so at most one team number is ever printed.
int s_TeamReported = 0;

// Rows 0 to 3 of the car's matrix are used as side, up, forward and position, with w set to 0.
Vec4 Row(const Matrix44& m, int r) { return Vec4{m.m[r][0], m.m[r][1], m.m[r][2], 0.0f}; }

Vec3 Flat(const Vec4& v) { return Vec3{v.x, v.y, v.z}; }

// WithAlpha(0xFFD700, 300) keeps only 300 & 0xFF = 44 as the alpha.
u32 WithAlpha(u32 rgb, int alpha) { return (static_cast<u32>(alpha & 0xFF) << 24) | (rgb & 0x00FFFFFFu); }

// The corner sign's pieces and kind icons (texels of "corners").
struct Piece {
  int x, y, w, h, u0, v0, u1, v1;
};
constexpr Piece kFrame[8] = {
    {20, 145, 28, 36, 1, 20, 28, 56},  {20, 181, 28, 36, 1, 56, 28, 92},  {76, 181, -28, 36, 1, 56, 28, 92},
    {76, 146, -28, 36, 1, 20, 28, 56}, {48, 145, -28, 72, 29, 20, 56, 92}, {48, 145, 28, 72, 29, 20, 56, 92},
    {29, 201, 38, 20, 66, 0, 103, 19}, {29, 201, 38, 20, 1, 0, 38, 19},
};
// x and w are indexed by m_CornerSide, giving each icon one placement per side; the second widths
// are negative.
struct Kind {
  u32 rgb;
  int u0, v0, u1, v1;
  int x[2], y, w[2], h;
};
constexpr Kind kKinds[6] = {
    {0xFF0000u, 66, 24, 89, 64, {34, 61}, 158, {24, -23}, 42},
    {0xFF0000u, 49, 100, 71, 127, {29, 67}, 173, {23, -22}, 28},
    {0xFF6600u, 112, 78, 127, 127, {40, 56}, 153, {14, -15}, 48},
    {0xFFFF00u, 105, 0, 126, 37, {30, 64}, 162, {22, -21}, 38},
    {0xFFFF00u, 88, 82, 110, 127, {34, 62}, 155, {23, -22}, 46},
    {0x00FF00u, 73, 83, 87, 127, {36, 59}, 156, {15, -14}, 44},
};

}  // namespace

// mend: the per-team tables were indexed by the team number unchecked, so a number
// outside them read past their ends; such a number now takes the first row, reported
// once. The race data's "teamno" runs 1-11, so the row is teamno - 1.
int hud_CarView::TeamRow(int teamNumber) {
  // Team number 11 gives row 10; 0 or 12 gives row 0.
  const int row = teamNumber - 1;
  if (row >= 0 && row < kTeamRows) return row;
  if (!s_TeamReported) {
    s_TeamReported = 1;
    std::printf("hud_CarView: team number %d is outside the view tables; the first row is used\n", teamNumber);
  }
  return 0;
}

hud_CarView::hud_CarView(const char* name, hud_ViewedCar* car, int top, int height) : m_pCar(car) {
  // The main view spans the full 512 width from top for height rows.
  m_pText = new TextObject(hud_Resources::Get()->MicrobusFont(), 0xFFFFFFFFu, 100, 0.0f, 0.0f);
  if (m_pCar != nullptr) m_pCar->SetCarView(this);
  m_pMainView = gfx_View_Create();
  m_pMainView->SetPerspective(0.25f, g_TrackFarZ, 0.5f);
  m_pMainView->SetViewport(0, top, 512, height);
  m_pMirrorView = gfx_View_Create();
  m_pMirrorView->SetPerspective(0.5f, 200.0f, 0.4636476f);
  // The mirror keeps the default zoom with half the field-of-view value, and a viewport
  // set field by field (the renderer's viewport 1 places it).
  gfx_ViewportRecord mirror = m_pMirrorView->GetViewport();
  mirror.x = 384;
  mirror.y = 416;
  mirror.width = 128;
  mirror.height = 64;
  m_pMirrorView->SetViewportRecord(mirror);
  m_pMirrorView->SetFovValueOnly(0.2318238f);
  m_pScene = scn_Scene::Get();
  (void)name;
  // The wrong-way sign and the flag panel sit at fixed offsets below the view's top.
  m_WrongWayY = top + 70;
  m_FlagY = top + 52;
  // A half-height view (256) lifts the corner sign 30 px above its top.
  m_CornerOffset = height == 256 ? top - 30 : top;
  // A full-height view starts in mode 0 and any other in mode 8.
  SetViewMode(height == 512 ? 0 : 8);
  m_Flag = -1;
  m_CornerKind = -1;
  m_Counter = 0;
  m_Slide = 0;
  m_WrongWayUntil = 0.0f;
  // mend: the sign took its setting from player 1's anti-wheelspin word (byte 32), so a
  // skill level that switches the aids off started every race without the sign and the
  // track map; it is the corner-sign word (byte 40) the option menus write.
  m_CornerSignEnabled = g_Options.aids[4];
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  cache->SetMode(0);
  for (int i = 0; i < 7; ++i) m_pBitmaps[i] = cache->Load(kBitmapNames[i], -1);
  cache->SetMode(1);
}

hud_CarView::~hud_CarView() {
  // The view unlinks itself only if the car still points here, so a newer view on the same car
  // stays linked.
  if (m_pCar != nullptr && m_pCar->CarView() == this) m_pCar->SetCarView(nullptr);
  gfx_View_Destroy(&m_pMainView);
  gfx_View_Destroy(&m_pMirrorView);
  if (gfx_TextureCache* cache = gfx_TextureCache::Get()) {
    for (gfx_Texture*& bitmap : m_pBitmaps) {
      if (bitmap != nullptr) cache->ReleaseRef(&bitmap);
    }
  }
  delete m_pText;
}

void hud_CarView::SetViewMode(int mode) {
  // The mode is stored first because ApplyTeamValues reads it. An out-of-range mode is kept, but
  // it leaves the previous distances and field of view unchanged.
  m_ViewMode = mode;
  if (mode < 0 || mode >= kModeCount) return;
  const ModeEntry& e = kModes[mode];
  m_Distance = e.distance;
  m_EyeHeight = e.eyeHeight;
  m_LookHeight = e.lookHeight;
  m_YawOffset = e.yaw;
  m_PivotDistance = e.pivot;
  m_Fov = e.fov;
  if (mode == 1) m_EyeHeight = m_LookHeight = kMode1Height;
  if (mode == 2 || mode == 4) ApplyTeamValues();
  m_pMainView->SetFov(m_Fov);
}

void hud_CarView::ApplyTeamValues() {
  // With no car, team 1 is used, which is row 0.
  const int row = TeamRow(m_pCar != nullptr ? m_pCar->ViewTeamNumber() : 1);
  if (m_ViewMode == 2) {
    m_Distance = kMode2Distance[row];
    m_EyeHeight = kMode2EyeHeight[row];
    m_LookHeight = kMode2LookHeight;
    m_Fov = kMode2Fov;
  } else if (m_ViewMode == 4) {
    m_Distance = kMode4Distance[row];
    m_EyeHeight = kMode4EyeHeight[row];
    m_LookHeight = kMode4LookHeight[row];
    m_Fov = kMode4Fov;
  }
}

int hud_CarView::GetViewModeTextId() const {
  return m_ViewMode >= 0 && m_ViewMode < kModeCount ? kModes[m_ViewMode].textId : -1;
}

void hud_CarView::UpdateEye() {
  if (m_pCar == nullptr) return;
  const Matrix44& m = m_pCar->ViewMatrix();
  const Vec4 side = Row(m, 0);
  const Vec4 up = Row(m, 1);
  const Vec4 forward = Row(m, 2);
  const Vec4 p = Row(m, 3);
  const int mode = m_ViewMode;
  // The fixed near-car modes drop to mode 0 when the car's up axis has y under 0.7, that is when
  // it is tilted well away from upright.
  if ((mode == 1 || mode == 2 || mode == 6 || mode == 7) && up.y < 0.7f) SetViewMode(0);
  // mend: nothing told the car whether the eye sat in it, so the view's sun glow and
  // rain drops never followed the cockpit views; the cockpit modes (1, and 6 on the
  // split screen) mark their car in-car.
  m_pCar->SetInCar(m_ViewMode == 1 || m_ViewMode == 6 ? 1 : 0);
  // The team values are reapplied every frame, so a change in the car's team number takes effect
  // without a mode change.
  if (m_ViewMode == 2 || m_ViewMode == 4) {
    ApplyTeamValues();
    m_pMainView->SetFov(m_Fov);
  }
  if (m_ViewMode == 0 || m_ViewMode == 8) {
    const Vec4 velocity = m_pCar->ViewVelocity();
    const float v = Vec3::Length(velocity);
    const float limit = m_pCar->ViewStateWord() == -1 ? 1.0f : 20.0f;
    // With a speed of 10 and a limit of 20, k is 0.25, so the direction is a quarter velocity and
    // three quarters car forward.
    const float k = v < limit ? (v / limit) * (v / limit) : 1.0f;
    Vec3 unit{velocity.x, velocity.y, velocity.z};
    Vec3::Normalise(unit);
    const Vec3 d{k * unit.x + (1.0f - k) * forward.x, k * unit.y + (1.0f - k) * forward.y,
                 k * unit.z + (1.0f - k) * forward.z};
    Vec3& c = m_ChaseDirection;
    // In mode 8, a new direction opposing the smoothed one replaces it at once. Otherwise it is
    // added at weight 0.3 and renormalised, which smooths the turn.
    if (m_ViewMode == 8 && c.x * d.x + c.y * d.y + c.z * d.z < 0.0f) {
      c = d;
    } else {
      c = Vec3{c.x + 0.3f * d.x, c.y + 0.3f * d.y, c.z + 0.3f * d.z};
    }
    Vec3 s = Flat(side);
    // Mode 0 keeps the chase direction and side axis horizontal.
    if (m_ViewMode == 0) {
      c.y = 0.0f;
      s.y = 0.0f;
    }
    Vec3::Normalise(c);
    Vec3::Normalise(s);
    // Both terms move a fifth of the way to the car's value each frame, smoothing the extra
    // pull-back below.
    m_TermA += 0.2f * (m_pCar->ViewForwardAcceleration() - m_TermA);
    m_TermB += 0.2f * (m_pCar->ViewSpeed() - m_TermB);
    // The eye swings round the car, a little further each try, until it lies over the
    // track surface or has swung half a turn; the last eye is kept either way.
    const float a0 = m_YawOffset;
    Vec4 eye{};
    for (int i = 0;; ++i) {
      // Tries: a0, a0 again, then a0 - 0.02, a0 + 0.02, a0 - 0.04, a0 + 0.04, ...
      const float swing = 0.02f * static_cast<float>(i / 2);
      const float a = i < 2 ? a0 : (i % 2 == 0 ? a0 - swing : a0 + swing);
      if (i >= 2 && i % 2 == 0 && a < a0 - kPi) break;
      // A smoothed speed of 50 adds 0.0002 x 2500 = 0.5 to the pull-back, on top of cos(a) x
      // distance.
      const float back = 0.01f * m_TermA + 0.0002f * m_TermB * m_TermB + Float_Cos(a) * m_Distance;
      const float across = m_Distance * Float_Sin(a);
      eye = Vec4{p.x - back * c.x + s.x * across, p.y - back * c.y + s.y * across + m_EyeHeight,
                 p.z - back * c.z + s.z * across, 1.0f};
      // ViewOverTrack gets a copy, so the eye stays as computed whatever the call does with its
      // argument.
      Vec4 probe = eye;
      if (m_pCar->ViewOverTrack(probe)) break;
    }
    m_Eye = Vec3{eye.x, eye.y, eye.z};
    // The eye looks at the car's position raised by the look height, with world Y as up.
    const Vec3 look{p.x - eye.x, p.y + m_LookHeight - eye.y, p.z - eye.z};
    Quaternion::LookRotation(m_Orientation, look, kVec3UnitY);
    return;
  }
  // Out-of-range modes leave the eye and orientation from the last frame.
  if (m_ViewMode < 0 || m_ViewMode >= kModeCount) return;
  const Vec4 pivot{p.x + forward.x * m_PivotDistance, p.y + forward.y * m_PivotDistance,
                   p.z + forward.z * m_PivotDistance, 1.0f};
  // Mode 4's yaw of pi makes back negative, so the eye sits ahead of the pivot and looks back
  // towards it.
  const float back = m_Distance * Float_Cos(m_YawOffset);
  const float across = m_Distance * Float_Sin(m_YawOffset);
  m_Eye = Vec3{pivot.x - forward.x * back + side.x * across + up.x * m_EyeHeight,
               pivot.y - forward.y * back + side.y * across + up.y * m_EyeHeight,
               pivot.z - forward.z * back + side.z * across + up.z * m_EyeHeight};
  const Vec3 look{pivot.x + up.x * m_LookHeight - m_Eye.x, pivot.y + up.y * m_LookHeight - m_Eye.y,
                  pivot.z + up.z * m_LookHeight - m_Eye.z};
  // The car's own up axis is used, so these views roll with the car.
  Quaternion::LookRotation(m_Orientation, look, Flat(up));
}

void hud_CarView::DrawMirror() {
  if (m_pCar == nullptr) return;
  const Matrix44& m = m_pCar->ViewMatrix();
  const Vec4 up = Row(m, 1);
  const Vec4 forward = Row(m, 2);
  Matrix44 view;
  // The mirror faces along the car's negated forward axis, from the car's position raised 1 unit.
  Matrix44::FromForwardUp(view, Vec4{-forward.x, -forward.y, -forward.z, 0.0f}, up);
  view.m[3][0] = m.m[3][0];
  view.m[3][1] = m.m[3][1] + 1.0f;
  view.m[3][2] = m.m[3][2];
  view.m[3][3] = 1.0f;
  m_pMirrorView->SetMatrix(view);
  m_pMirrorView->UpdateFrustum();
  gfx_RenderQueue::SetView(m_pMirrorView);
  gfx_RenderQueue::SelectViewport(1);
  Renderer_ClearView(m_pMirrorView);
  m_pScene->DrawMirror();
  RenderDevice_DrawScreenMask();
}

void hud_CarView::FillListener(snd_Listener& out, int player) const {
  const float eye[3] = {m_Eye.x, m_Eye.y, m_Eye.z};
  // The orientation goes in w, x, y, z order; with no car the sound id is 0.
  out = snd_MakeListener(eye, m_Orientation.w, m_Orientation.x, m_Orientation.y, m_Orientation.z, player, m_ViewMode, 2,
                         m_pCar != nullptr ? m_pCar->ViewSoundId() : 0);
}

void hud_CarView::UpdateListener(int player) {
  if (m_pCar == nullptr) return;
  snd_Listener listener;
  FillListener(listener, player);
  snd_Interface::Get()->SetListener(listener);
}

void hud_CarView::ShowFlag(int picture, u32 colour, int doubled, float until) {
  // The same picture and colour only extend the display time, with no restart or fade.
  if (picture == m_Flag && colour == m_FlagColour) {
    m_FlagUntil = until;
    return;
  }
  const int hadFlag = m_Flag != -1;
  m_PreviousFlag = m_Flag;
  m_PreviousFlagColour = m_FlagColour;
  m_PreviousDoubled = m_Doubled;
  m_Flag = picture;
  m_FlagColour = colour;
  m_Doubled = doubled;
  m_FlagUntil = until;
  // A first flag slides in from nothing at full alpha. A replacement keeps the panel where it is
  // and cross-fades: the new picture rises from 0 while the old one falls from 1.
  if (!hadFlag) {
    m_Pause = 0;
    m_Alpha = 1.0f;
    m_PreviousAlpha = 0.0f;
    m_Slide = 0;
    m_Unroll = 0;
  } else {
    m_Alpha = 0.0f;
    m_PreviousAlpha = 1.0f;
  }
}

void hud_CarView::ShowWrongWay() {
  const float now = m_pCar != nullptr ? m_pCar->ViewClientTime() : 0.0f;
  // At a time of 10.5 the end is int(13.83) = 13.
  m_WrongWayUntil = static_cast<float>(static_cast<int>(now + 3.3333335f));
}

void hud_CarView::ClearIndicators() {
  // The flag and signs vanish at once, with no slide or fade out.
  m_Flag = -1;
  m_FlagUntil = 0.0f;
  m_Counter = 0;
  m_CornerKind = -1;
  m_WrongWayUntil = 0.0f;
}

void hud_CarView::StepFlag(float now) {
  if (m_Flag == -1) return;
  if (now < m_FlagUntil) {
    // The alpha rises 0.1 a frame, so it takes about ten frames from 0.
    if (m_Alpha < 1.0f) m_Alpha = m_Alpha + 0.1f < 1.0f ? m_Alpha + 0.1f : 1.0f;
    // The slide can pass kFlagSlideEnd by up to 6 for one frame before the next frame clamps it.
    if (m_Slide < kFlagSlideEnd) {
      m_Slide += 7;
    } else {
      m_Slide = kFlagSlideEnd;
      if (m_Pause < kFlagPauseEnd) {
        ++m_Pause;
      } else if (m_Unroll < kFlagUnrollEnd) {
        m_Unroll += 14;
      }
    }
    return;
  }
  // After the time is up, the steps undo in reverse order: alpha, then pause, unroll and slide,
  // one stage at a time.
  if (m_Alpha > 0.0f) {
    m_Alpha -= 0.1f;
    return;
  }
  if (m_Pause > 0) {
    --m_Pause;
  } else if (m_Unroll > 0) {
    m_Unroll = m_Unroll - 14 > 0 ? m_Unroll - 14 : 0;
  } else if (m_Slide > 0) {
    m_Slide -= 7;
  }
  // The flag is dropped only once every stage is back at zero.
  if (m_Pause == 0 && m_Unroll == 0 && m_Slide <= 0) m_Flag = -1;
}

int hud_CarView::WrongWayVisible(float now) const {
  if (!(now < m_WrongWayUntil)) return 0;
  // now - end is negative, and int truncates towards zero. With an end of 13, a time of 12.5 gives
  // 0 (shown), 11.5 gives -1 (hidden) and 10.5 gives -2 (shown), so the sign blinks in one-second
  // steps.
  const int phase = static_cast<int>(now - m_WrongWayUntil);
  return phase % 2 == 0 ? 1 : 0;
}

void hud_CarView::DrawIndicators() {
  const float now = m_pCar != nullptr ? m_pCar->ViewClientTime() : 0.0f;
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(0));
  // While ViewFlag6 is non-zero, the message strip takes the place of the wrong-way sign.
  const int flag6 = m_pCar != nullptr && m_pCar->ViewFlag6() != 0;
  if (flag6) DrawMessageStrip();
  // The flag advances here, once per draw call, so its timing is counted in frames.
  StepFlag(now);
  if (m_Flag != -1) DrawFlag();
  if (!flag6) DrawWrongWay(now);
}

void hud_CarView::DrawMessageStrip() {
  hud_Resources* resources = hud_Resources::Get();
  const float w = m_pText->GetTextIdWidth(833, 0);
  // A text width of 100 gives h = 54: the left cap at 194, the middle from 202 for 108 px, and the
  // right cap at 318 with width -8.
  const int h = static_cast<int>(w / 2.0f + 4.0f);
  gfx_Draw* draw = gfx_Draw::Get();
  gfx_RenderQueue::SetTexture(resources->HudBitsB());
  draw->SpriteColour(248 - h, 349, 8, 24, 0xFFFFFFFFu, 0.0f, 102.0f, 8.0f, 125.0f);
  draw->SpriteColour(256 - h, 349, 2 * h, 24, 0xFFFFFFFFu, 9.0f, 102.0f, 12.0f, 125.0f);
  draw->SpriteColour(264 + h, 349, -8, 24, 0xFFFFFFFFu, 0.0f, 102.0f, 8.0f, 125.0f);
  m_pText->Clear();
  m_pText->SetAlignment(1);
  m_pText->SetColour(0xFF000000u);
  m_pText->SetPen(256.0f, 357.0f);
  m_pText->SetTextId(833, 0);
  m_pText->Draw(0.0f, 0.0f, nullptr);
  m_pText->Clear();
}

void hud_CarView::DrawFlag() {
  // The counter runs 0 to 15 and each cell is held for two draws. Counter 11 gives s = 5: u 64, v
  // 0, from the second bitmap.
  m_Counter = (m_Counter + 1) % 16;
  const int s = m_Counter / 2;
  const float u = (s & 1) ? 64.0f : 0.0f;
  const float v = (s & 2) ? 64.0f : 0.0f;
  const int second = s >= 4 ? 1 : 0;
  // The panel slides in from the right edge as m_Slide grows.
  const int x = 512 - m_Slide;
  gfx_Draw* draw = gfx_Draw::Get();
  auto picture = [&](int flag) { return m_pBitmaps[(flag == 1 ? kChequered1 : kNeutral1) + second]; };
  auto sprite = [&](int flag, u32 colour, float alpha, int doubled) {
    const int a = static_cast<int>(alpha * 255.0f);
    gfx_RenderQueue::SetTexture(picture(flag));
    const int times = doubled ? 2 : 1;
    // Each picture is drawn at height m_Unroll; a doubled flag is drawn twice in the same place.
    for (int i = 0; i < times; ++i)
      draw->SpriteColour(x + 4, m_FlagY + 12, 64, m_Unroll, WithAlpha(colour, a), u, v, u + 64.0f, v + 64.0f);
  };
  if (m_Unroll > 0) {
    // The previous picture fades 0.1 per draw here, not in StepFlag.
    if (m_PreviousFlag != -1 && m_PreviousAlpha > 0.0f) {
      sprite(m_PreviousFlag, m_PreviousFlagColour, m_PreviousAlpha, m_PreviousDoubled);
      m_PreviousAlpha -= 0.1f;
    }
    if (m_Alpha > 0.0f) sprite(m_Flag, m_FlagColour, m_Alpha, m_Doubled);
  }
  // The panel's tab, texel for texel from the HUD-bits bitmap.
  gfx_RenderQueue::SetTexture(m_pBitmaps[kHudBitsC]);
  draw->SpriteColour(x, m_FlagY, 24, 21, 0xFFFFFFFFu, 78.0f, 64.0f, 102.0f, 85.0f);
  draw->SpriteColour(x + 24, m_FlagY, 55, 21, 0xFFFFFFFFu, 102.0f, 64.0f, 103.0f, 85.0f);
}

void hud_CarView::DrawWrongWay(float now) {
  if (!WrongWayVisible(now)) return;
  gfx_Draw* draw = gfx_Draw::Get();
  gfx_RenderQueue::SetTexture(m_pBitmaps[kWrongWay]);
  // The sign is drawn as two 64-wide pieces side by side at x 196 and 256.
  draw->Blit(5, 7, 64, 27, 196, m_WrongWayY - 29);
  draw->Blit(0, 39, 64, 59, 256, m_WrongWayY - 29);
}

int hud_CarView::StepCornerSign(float now) {
  // The sign shows only when enabled, with a car, with ViewFlag6 at zero and once ViewIntroOver is
  // true.
  if (!m_CornerSignEnabled || m_pCar == nullptr || m_pCar->ViewFlag6() != 0 || !m_pCar->ViewIntroOver()) return -1;
  const int hint = m_pCar->ViewAidKind();
  if (hint == -1) {
    if (m_CornerKind == -1) return -1;
    // When the hint disappears, the start is pulled back so that at most 0.5 s remain; the
    // fade-out covers the last third of a second.
    if (now - m_CornerStart < 4.5f) m_CornerStart = now - 4.5f;
  } else if (hint - 1 != m_CornerKind) {
    m_CornerKind = hint - 1;
    m_CornerSide = m_pCar->ViewAidSide() != 0 ? 1 : 0;
    m_CornerStart = now;
  }
  if (m_CornerKind < 0 || m_CornerKind > 5) return -1;
  const float t = now - m_CornerStart;
  // Once the kind is cleared, a hint that is still present restarts the sign on the next call, so
  // a lasting hint shows again every 5 s.
  if (t >= 5.0f) {
    m_CornerKind = -1;
    return -1;
  }
  // 765 is 3 x 255, so the sign reaches full alpha in a third of a second; t = 0.2 gives 153.
  if (t < 1.0f / 3.0f) return static_cast<int>(t * 765.0f);
  if (t > 5.0f - 1.0f / 3.0f) return static_cast<int>((5.0f - t) * 765.0f);
  return 255;
}

void hud_CarView::DrawCornerSign() {
  const float now = m_pCar != nullptr ? m_pCar->ViewClientTime() : 0.0f;
  const int a = StepCornerSign(now);
  // The sign is hidden while the wrong-way time is running, but StepCornerSign still advances its
  // timing.
  if (a < 0 || now <= m_WrongWayUntil) return;
  gfx_Draw* draw = gfx_Draw::Get();
  gfx_RenderQueue::SetTexture(m_pBitmaps[kCorners]);
  const int y = m_CornerOffset;
  for (int i = 0; i < 8; ++i) {
    const Piece& p = kFrame[i];
    u32 colour = 0xFFFFFFFFu;
    // Pieces 0 to 3 are opaque white, 4 and 5 white at the sign's alpha, and 6 and 7 in the kind's
    // colour at that alpha.
    if (i >= 4) colour = WithAlpha(i >= 6 ? kKinds[m_CornerKind].rgb : 0xFFFFFFu, a);
    draw->SpriteColour(p.x, p.y + y, p.w, p.h, colour, static_cast<float>(p.u0), static_cast<float>(p.v0),
                       static_cast<float>(p.u1), static_cast<float>(p.v1));
  }
  const Kind& k = kKinds[m_CornerKind];
  draw->SpriteColour(k.x[m_CornerSide], k.y + y, k.w[m_CornerSide], k.h, WithAlpha(k.rgb, a),
                     static_cast<float>(k.u0), static_cast<float>(k.v0), static_cast<float>(k.u1),
                     static_cast<float>(k.v1));
}
