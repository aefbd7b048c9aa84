// The "Fog" tint: a translucent colour band over the screen (render layer 19), drawn
// as stacked sprites at growing depths, so that far pixels collect more layers than near
// ones. It has no behaviour of its own: the weather controller sets its colour, blend
// flag, alpha and band height every frame, and the tint draws them. The flag goes to the
// renderer's tint as its blend switch: in rain (flag 1) the band greys the picture
// towards the rain colour, graded by depth; dry (flag 0) it adds a faint purple-grey
// lift.
#pragma once

#include "platform/ee/eetypes.h"
#include "render/scene/scn_Renderable.h"

class sky_RainTint : public scn_Renderable {
 public:
  // The singleton, made on first use (the weather controller's constructor).
  static sky_RainTint* Get();
  static void Destroy();
  // host: forgets the previous machine's tint. On the world's start-up list.
  static void ForgetMachine();

  void SetEnabled(int flag) { m_Enabled = flag; }
  int IsEnabled() const { return m_Enabled; }
  // The weather's mode flag: 0 dry, 1 rain (the renderer's blend switch, see above).
  void SetAdditive(int flag) { m_Additive = flag; }
  int IsAdditive() const { return m_Additive; }
  // On the graphics synthesiser's scale, 128 opaque.
  void SetAlpha(int alpha) { m_Alpha = alpha; }
  int GetAlpha() const { return m_Alpha; }
  // How far down the band reaches (the weather moves it between 1 and 170).
  void SetBandHeight(float height) { m_BandHeight = height; }
  float GetBandHeight() const { return m_BandHeight; }
  // Bytes R, G, B, 0.
  void SetColour(u32 colour) { m_Colour = colour; }
  u32 GetColour() const { return m_Colour; }

  // While enabled, the renderer's screen tint with the band height (truncated) as its
  // layer count and 16 as its first depth.
  void Draw() override;

 private:
  sky_RainTint();

  s32 m_Enabled = 0;
  s32 m_Additive = 0;
  s32 m_Alpha = 8;
  float m_BandHeight = 64.0f;
  u32 m_Colour = 112u | (96u << 8) | (128u << 16);
};
