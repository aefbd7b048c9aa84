// The car view: what a player camera holds for each car it shows. It places the eye for
// the player's view mode (0-10: chase views, cockpit views, views from the front, the
// look-back view), draws the rear-view mirror, draws the indicators of its part of the
// screen (the race flag shown to the driver, the wrong-way sign, the next-corner sign and
// the message strip) and tells the sound module where the listener is.
//
// View modes: 0 and 8 chase the car from behind along a smoothed direction; every other
// mode is fixed to the car around a pivot ahead of (or behind) it. Modes 2 and 4 take
// their distance, heights and field of view from per-team tables (row teamno - 1; a
// number outside the tables takes the first row, reported once).
//
// The flag panel slides in from the right edge (7 a frame to 68), waits 10 frames and
// unrolls the flag (14 a frame to 140); when its time is up it fades, rolls up and
// slides out. A different flag while one shows cross-fades in place; the same flag only
// extends its time. The wrong-way sign blinks in whole seconds of the client clock. The
// corner sign shows the car's driving-aid hint for 5 s, fading in and out over 1/3 s,
// cut to its last 0.5 s when the hint ends.
#pragma once

#include "core/maths/Quaternion.h"
#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"

class gfx_Texture;
class gfx_View;
class hud_ViewedCar;
class scn_Scene;
class TextObject;
struct snd_Listener;

class hud_CarView {
 public:
  static constexpr int kModeCount = 11;
  static constexpr int kTeamRows = 11;
  static constexpr int kFlagSlideEnd = 68;
  static constexpr int kFlagPauseEnd = 10;
  static constexpr int kFlagUnrollEnd = 140;

  // name: the camera's; top and height: the view's part of the 512 x 512 screen.
  hud_CarView(const char* name, hud_ViewedCar* car, int top, int height);
  hud_CarView(const hud_CarView&) = delete;
  hud_CarView& operator=(const hud_CarView&) = delete;
  ~hud_CarView();

  // Sets distance, heights, yaw offset and field of view from the mode table; a mode of
  // 11 or more is only stored.
  void SetViewMode(int mode);
  int GetViewMode() const { return m_ViewMode; }
  int GetViewModeTextId() const;

  // Once a frame: the eye and orientation of the mode.
  void UpdateEye();
  // The rear-view mirror pass (viewport 1 of the render queue).
  void DrawMirror();
  // After the 3-D scene, before the overlay layers.
  void DrawIndicators();
  void DrawCornerSign();
  // The listener record of this view (PostRender), and the record itself.
  void UpdateListener(int player);
  void FillListener(snd_Listener& out, int player) const;

  // Flag picture 0 neutral or 1 chequered; colour 0xAARRGGBB; until in client time.
  void ShowFlag(int picture, u32 colour, int doubled, float until);
  void ShowWrongWay();
  void ClearIndicators();
  void SetCornerSignEnabled(int on) { m_CornerSignEnabled = on; }
  int IsCornerSignEnabled() const { return m_CornerSignEnabled; }

  // The per-frame steps of the indicators (DrawIndicators and DrawCornerSign run them),
  // apart from drawing. StepCornerSign returns the fade alpha, -1 when nothing shows.
  void StepFlag(float now);
  int StepCornerSign(float now);

  hud_ViewedCar* GetCar() const { return m_pCar; }
  void SetCar(hud_ViewedCar* car) { m_pCar = car; }
  gfx_View* GetMainView() const { return m_pMainView; }
  gfx_View* GetMirrorView() const { return m_pMirrorView; }
  const Vec3& GetEye() const { return m_Eye; }
  const Vec3& GetChaseDirection() const { return m_ChaseDirection; }
  const Quaternion& GetOrientation() const { return m_Orientation; }
  float GetFov() const { return m_Fov; }
  void SetFlagY(int y) { m_FlagY = y; }
  int GetFlagY() const { return m_FlagY; }
  int GetCornerOffset() const { return m_CornerOffset; }

  // Indicator state, read by tests and the HUD.
  int GetFlag() const { return m_Flag; }
  int GetSlide() const { return m_Slide; }
  int GetPause() const { return m_Pause; }
  int GetUnroll() const { return m_Unroll; }
  float GetAlpha() const { return m_Alpha; }
  float GetPreviousAlpha() const { return m_PreviousAlpha; }
  float GetFlagUntil() const { return m_FlagUntil; }
  float GetWrongWayUntil() const { return m_WrongWayUntil; }
  int GetCornerKind() const { return m_CornerKind; }
  int GetCornerSide() const { return m_CornerSide; }
  float GetCornerStart() const { return m_CornerStart; }
  // The wrong-way sign is visible at now (whole seconds before its end, even phases).
  int WrongWayVisible(float now) const;

  // The table row a team number selects (teamno - 1; outside the table: 0, reported
  // once). Exposed for the check that every team of the race data lies inside.
  static int TeamRow(int teamNumber);

 private:
  void ApplyTeamValues();
  void DrawFlag();
  void DrawMessageStrip();
  void DrawWrongWay(float now);

  int m_ViewMode = 0;
  TextObject* m_pText = nullptr;
  hud_ViewedCar* m_pCar;
  gfx_View* m_pMainView = nullptr;
  gfx_View* m_pMirrorView = nullptr;
  scn_Scene* m_pScene = nullptr;
  Vec3 m_Eye{0.0f, 0.0f, 0.0f};
  Vec3 m_ChaseDirection{0.0f, 0.0f, 1.0f};
  Quaternion m_Orientation{1.0f, 0.0f, 0.0f, 0.0f};
  float m_Distance = 0.0f;
  float m_EyeHeight = 0.0f;
  float m_LookHeight = 0.0f;
  float m_YawOffset = 0.0f;
  float m_PivotDistance = 0.0f;
  float m_Fov = 0.488f;
  float m_TermA = 0.0f;
  float m_TermB = 0.0f;
  gfx_Texture* m_pBitmaps[7] = {};
  int m_WrongWayY;
  int m_FlagY;
  int m_Flag = -1, m_PreviousFlag = -1;
  u32 m_FlagColour = 0, m_PreviousFlagColour = 0;
  int m_Counter = 0;
  int m_Slide = 0;
  int m_Unroll = 0;
  int m_Pause = 0;
  float m_Alpha = 0.0f, m_PreviousAlpha = 0.0f;
  float m_FlagUntil = 0.0f;
  int m_Doubled = 0, m_PreviousDoubled = 0;
  float m_WrongWayUntil = 0.0f;
  int m_CornerKind = -1;
  int m_CornerSide = 0;
  int m_CornerOffset;
  float m_CornerStart = 0.0f;
  int m_CornerSignEnabled = 1;
};
