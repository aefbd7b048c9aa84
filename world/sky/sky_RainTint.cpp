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
  // The renderer's tint stacks its sprites by layer count: the band height, truncated,
  // is that count, so a higher band reaches further into the picture. Its blend switch
  // takes the additive flag as it stands: non-zero blends normally, 0 adds.
  // mend: the flag was inverted on its way to the switch, so that the rain band (flag 1,
  // alpha 13, up to 22 sprites deep) was added onto the picture and turned the sky and
  // everything far away white. Passed as it stands, the rain band greys the picture
  // towards its colour, more the further away a pixel lies, and the dry band (flag 0,
  // alpha 5) adds a faint lift.
  RenderDevice_DrawTint(static_cast<int>(m_BandHeight), m_Colour, m_Alpha, m_Additive, 16);
}
