// The sun: the direction the scene lights lit objects from, and the state of it that
// the weather snapshot carries.
//
// The sun keeps three directions of four floats: the raised direction U that aims the
// glow, the light direction L = -U that lights the scene, and the true direction T that
// places the disc.
#pragma once

#include "platform/ee/eetypes.h"

class sky_Sun {
 public:
  // The singleton, created on first use (by the weather controller's constructor).
  static sky_Sun* Get();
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

 private:
  sky_Sun();

  s32 m_Hidden = 0;
  s32 m_Shown = 1;
  // Stored in the order U, L, T.
  float m_Raised[4];
  float m_Light[4];
  float m_True[4];
};
