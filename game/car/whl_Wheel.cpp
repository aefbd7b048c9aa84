/*
 * Holds one wheel's per-frame state. The constructor derives the axle from the tyre kind and joins
 * the renderer's list. UpdateLevels, run by the renderer's scene update, turns the dirt, grass and
 * light levels into overlay and sheen alphas and fades an active glow.
 */
#include "game/car/whl_Wheel.h"

#include "game/car/whl_WheelRenderer.h"

whl_Wheel::whl_Wheel(int tyreKind, int wheelStyle) : m_Glow(tyreKind), m_WheelStyle(wheelStyle) {
  SetTyreKind(tyreKind);
  whl_WheelRenderer::Get()->Register(this);
}

whl_Wheel::~whl_Wheel() {
  // Made is used rather than Get so that destroying a wheel after the renderer is gone does not
  // create a new renderer.
  if (whl_WheelRenderer* renderer = whl_WheelRenderer::Made()) renderer->Unregister(this);
}

void whl_Wheel::SetTyreKind(int kind) {
  m_TyreKind = kind & 7;
  // Kinds 0, 1, 4 and 5 give axle 0; kinds 2, 3, 6 and 7 give axle 1. For example, kind 6 gives 6
  // / 2 = 3 and 3 % 2 = 1.
  m_Axle = (m_TyreKind / 2) % 2;
}

void whl_Wheel::SetGlow(int on) {
  if (on) {
    // The OR keeps any high colour bits already set and forces alpha to 255.
    m_Glow.colour |= 0xFF000000u | 0x00808080u;
    m_Glow.time = whl_WheelRenderer::Now();
    m_Glow.active = 1;
  } else {
    m_Glow.active = 0;
  }
}

void whl_Wheel::UpdateLevels() {
  // Dirt takes priority over grass. With dirt 60, the overlay is int(60 × 1.0666667) = 64, and any
  // level from 120 up caps at 128.
  const float x = m_DirtLevel > 0.0f ? m_DirtLevel : m_GrassLevel > 0.0f ? m_GrassLevel : 0.0f;
  const int overlay = static_cast<int>(x * 1.0666667f);
  m_OverlayAlpha = overlay < 128 ? overlay : 128;
  // With light 255 and overlay 64, the sheen is 127 - 16 - 64 = 47. A negative result clamps to 0.
  const int sheen = (m_LightLevel >> 1) - (m_OverlayAlpha >> 2) - 64;
  m_SheenAlpha = sheen > 0 ? sheen : 0;
  if (m_Glow.active) {
    // Red, green and blue keep their top bit; the alpha falls by one a frame.
    std::uint32_t c = m_Glow.colour;
    const std::uint32_t rgb = c & 0x00808080u;
    std::uint32_t alpha = c >> 24;
    // Starting from 255, it takes 254 updates to reach 1, and the next update clears the glow and
    // makes it inactive.
    if (alpha < 2) {
      m_Glow.active = 0;
      alpha = 0;
    } else {
      alpha -= 1;
    }
    c = rgb | (alpha << 24);
    m_Glow.colour = c;
    for (std::uint32_t& v : m_Glow.vertexColours) v = c;
  }
}
