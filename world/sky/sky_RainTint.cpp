#include "world/sky/sky_RainTint.h"

#include "render/device/RenderDevice_Frame.h"
#include "render/scene/scn_Scene.h"

namespace {

sky_RainTint* s_pTint = nullptr;

}  // namespace

sky_RainTint* sky_RainTint::Get() {
  if (!s_pTint) s_pTint = new sky_RainTint;
  return s_pTint;
}

void sky_RainTint::Destroy() {
  delete s_pTint;
  s_pTint = nullptr;
}

void sky_RainTint::ForgetMachine() { s_pTint = nullptr; }

sky_RainTint::sky_RainTint() : scn_Renderable(LAYER_FOG) {}

void sky_RainTint::Draw() {
  if (!m_Enabled) return;
  // The renderer's tint takes a blend switch (non-zero: normal blend) where the band
  // keeps an additive flag, and stacks its sprites by layer count: the band height,
  // truncated, is that count, so a higher band reaches further into the picture.
  RenderDevice_DrawTint(static_cast<int>(m_BandHeight), m_Colour, m_Alpha, !m_Additive, 16);
}
