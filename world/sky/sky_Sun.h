// The sun: its disc in the sky (render layer 7, "Sun"), two larger additive glow squares
// (layer 21, "SunGlow") that brighten as the camera turns towards it and turn as the
// camera turns, the direction the scene lights lit objects from, and the state of it
// that the weather snapshot carries.
//
// The sun keeps three directions of four floats: the raised direction U that aims the
// glow, the light direction L = -U that lights the scene, and the true direction T that
// places the disc.
#pragma once

#include "core/maths/Matrix44.h"
#include "platform/ee/eetypes.h"
#include "render/scene/scn_Renderable.h"

class gfx_Texture;
class sky_Sun;

// The glow's renderable on layer 21: its Draw is the sun's glow draw.
class sky_SunGlow : public scn_Renderable {
 public:
  explicit sky_SunGlow(sky_Sun* sun);
  void Draw() override;

 private:
  sky_Sun* m_pSun;
};

class sky_Sun : public scn_Renderable {
 public:
  static constexpr float kDiscHalfSize = 130.0f;
  // The singleton, created on first use (by the weather controller's constructor).
  static sky_Sun* Get();
  // The singleton when it has been made, else null (makes nothing).
  static sky_Sun* GetIfMade();
  // Destroys the singleton; a call without one does nothing.
  static void Destroy();
  // host: forgets the previous machine's sun (it lay in that machine's console memory:
  // dropped, not freed). On the world's start-up list.
  static void ForgetMachine();

  // d = (dx, dy, dz, dw): T = normalise(dx, -dy, dz) with w = dw; U = normalise(dx,
  // -2 dy, dz) with w = dw; L = (-U.x, -U.y, -U.z, 1.0). Normalising scales x, y and z
  // and keeps w.
  void Setup(const float* direction);
  // The light direction L (four floats; x, y and z are used).
  const float* GetDirection() const { return m_Light; }
  // The state the weather snapshot carries: U, T and L, 48 bytes in that order.
  void GetState(float* out) const;
  void SetState(const float* in);

  // 1 while the weather lets the sun show; the glow is drawn only then.
  void SetShown(int flag) { m_Shown = flag; }
  int IsShown() const { return m_Shown; }
  // The glow's brightness for a camera looking along forward (x and z are read): the
  // additive blend's fixed alpha, 0 when the camera looks more than 45 degrees away
  // from the sun in the ground plane, up to 41 looking straight at it.
  int GlowFixed(const float* forward) const;
  // How far the glow squares turn: the camera's heading against the z axis, 0 to pi.
  // mend: the heading's arc cosine came from the C library, whose results differ
  // between machines; it is now the game's own, and its argument is held to -1..1.
  static float GlowAngle(const float* forward);

  // Set by the cameras and the game client for their views: no glow while set.
  void SetHidden(int flag) { m_Hidden = flag; }
  int IsHidden() const { return m_Hidden; }

  // The sprite packets of the disc (a square of +-390 facing the camera), the outer glow
  // (+-975) and the inner glow (+-731.25), built by the sky dome's Build; ClearFlares
  // hands them to the deferred release and empties the lists.
  void BuildFlares();
  void ClearFlares();
  bool HasFlares() const { return m_pSprites[0] != nullptr; }
  // The disc, 400 above the camera and 0.95 of the view's far distance away along the
  // sun's true direction in the ground plane; drawn whatever the shown and hidden flags.
  void Draw() override;
  // The glow squares, only while shown, not hidden and with a view: the additive
  // blend's fixed alpha from the camera's heading (GlowFixed).
  void DrawGlow();
  // The fixed alpha the last glow draw wrote (-1 before any).
  int GetLastGlowFixed() const { return m_LastGlowFixed; }
  // Where the disc was placed by the last draw (relative to the camera).
  const float* GetPosition() const { return m_Position; }

 private:
  sky_Sun();
  ~sky_Sun() override;

  s32 m_Hidden = 0;
  float m_Position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  s32 m_Shown = 1;
  // Stored in the order U, L, T.
  float m_Raised[4];
  float m_Light[4];
  float m_True[4];
  // Disc, outer glow, inner glow.
  gfx_Texture* m_pDisc = nullptr;
  gfx_Texture* m_pOuter = nullptr;
  gfx_Texture* m_pInner = nullptr;
  void* m_pSprites[3] = {};
  void* m_pDiscState = nullptr;
  // Two copies of the glow state, one patched while the other may still be read, and
  // the offset of the alpha register's data in each.
  u8* m_pGlowState[2] = {};
  int m_GlowAlphaOffset = 0;
  s32 m_GlowCopy = 0;
  s32 m_LastGlowFixed = -1;
  Matrix44 m_SunMatrix;
  float m_Forward[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  bool m_HaveView = false;
  sky_SunGlow* m_pGlow = nullptr;
};
