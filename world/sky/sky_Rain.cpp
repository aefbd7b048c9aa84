#include "world/sky/sky_Rain.h"

#include "core/maths/crt_Random.h"
#include "render/scene/scn_Scene.h"

namespace {

sky_Rain* s_pRain = nullptr;

}  // namespace

sky_Rain* sky_Rain::Get() {
  if (!s_pRain) s_pRain = new sky_Rain;
  return s_pRain;
}

void sky_Rain::Destroy() {
  delete s_pRain;
  s_pRain = nullptr;
}

void sky_Rain::ForgetMachine() { s_pRain = nullptr; }

sky_Rain::sky_Rain() : scn_Renderable(LAYER_RAIN) {}

void sky_Rain::DropPlaces(u32 seed, float (*places)[3], int count) {
  crt::Generator drops(seed);
  for (int i = 0; i < count; ++i) {
    const float u1 = drops.Unit(), u2 = drops.Unit(), u3 = drops.Unit();
    places[i][0] = 10.0f * u1 - 5.0f;
    places[i][1] = 5.0f * u2;
    places[i][2] = 2.0f * u3 + 1.25f;
  }
}

void sky_Rain::Draw() {
  // The offset advances at every draw, also while no rain falls: the streaks' phase
  // when rain starts depends on how long the rain has been drawn.
  m_FallOffset += m_Speed;
  if (m_FallOffset > m_Wrap) m_FallOffset = 0.0f;
  if (!m_Falling || !m_Enabled) return;
}
