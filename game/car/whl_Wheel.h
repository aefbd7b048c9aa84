// The wheel component of a car wheel: what the wheel renderer (whl_WheelRenderer) needs
// to draw one wheel from its shared prebuilt packets: the spin matrix the car writes
// each record, the tyre kind (0-3 dry, 4-7 wet; kind mod 4 the wheel's place: 0 front
// left, 1 front right, 2 rear right, 3 rear left), the team's wheel style, the dirt and
// grass the tyre carries, the light level, the spin of the last record and the hot-rim
// glow. The component registers with the renderer (made on first use) when made and
// leaves it when destroyed.
#pragma once

#include "core/maths/Matrix44.h"
#include "game/car/whl_Glow.h"

class whl_Wheel {
 public:
  whl_Wheel(int tyreKind, int wheelStyle);
  virtual ~whl_Wheel();
  whl_Wheel(const whl_Wheel&) = delete;
  whl_Wheel& operator=(const whl_Wheel&) = delete;

  // On: the glow's colour takes alpha 255 and at least 128 in red, green and blue, the
  // time is noted and the glow is active. Off: only inactive.
  void SetGlow(int on);
  void SetDirtLevel(float level) { m_DirtLevel = level; }
  void SetGrassLevel(float level) { m_GrassLevel = level; }
  // The scene update of one wheel: overlay and sheen alphas, the glow's fade.
  void UpdateLevels();

  // The tyre kind (its axle follows).
  void SetTyreKind(int kind);
  int TyreKind() const { return m_TyreKind; }
  int Axle() const { return m_Axle; }
  int WheelStyle() const { return m_WheelStyle; }

  Matrix44 m_DrawMatrix = Matrix44::kIdentity;
  Matrix44 m_LightMatrix = Matrix44::kIdentity;  // the scene's light directions
  Vec4 m_LightColour{};                           // and colour
  Matrix44 m_SpinMatrix = Matrix44::kIdentity;
  Vec4 m_Offset{};
  float m_DirtLevel = 0.0f;
  float m_GrassLevel = 0.0f;
  int m_LightLevel = 255;
  int m_DetailRow = 0;
  whl_Glow m_Glow;
  int m_Clip = 0;
  int m_Hidden = 1;
  int m_DetailLevel = 0;
  float m_Distance = 0.0f;
  int m_GhostWheel = 0;
  int m_Shown = 1;
  float m_SpinDelta = 0.0f;
  float m_SpinAngle = 0.0f;
  int m_SheenAlpha = 0;
  int m_OverlayAlpha = 0;
  int m_Attached = 1;

 private:
  int m_WheelStyle;
  int m_TyreKind = 0;
  int m_Axle = 0;
};
