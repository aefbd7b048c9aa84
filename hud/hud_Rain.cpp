/*
 * Draws a wet-lens overlay in up to three layers: interference bands, streak bands and a grey
 * veil, with the bands cut from the noise texture as sprites. The setters only store values, and
 * Draw reads them each frame. Draw reseeds the shared generator from m_Seed first, so the band
 * pattern follows the overlay's own seed chain whatever state the generator was in. The
 * interference count is the only state Draw changes.
 */
#include "hud/hud_Rain.h"

#include <algorithm>

#include "core/maths/crt_Random.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/texture/gfx_TextureCache.h"

namespace {

// Translucent grey in GS order: (127, 127, 127, 127).
constexpr u32 kBandColour = 0x7F7F7F7Fu;

}  // namespace

hud_Rain::hud_Rain(const hud_RainOwner* owner) : scn_Renderable(25), m_pOwner(owner) {
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  m_pRain = cache->Load("skins\\textures\\rain.tga", -1);
  m_pRainLow = cache->Load("skins\\textures\\rainlow.tga", -1);
  m_pNoise = cache->Load("skins\\textures\\noise.tga", -1);
  Reset();
}

hud_Rain::~hud_Rain() {
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  for (gfx_Texture* texture : {m_pNoise, m_pRain, m_pRainLow}) {
    if (texture != nullptr) cache->Release(texture);
  }
}

void hud_Rain::Reset() {
  m_InterferenceCount = -1;
  m_Fade = 0.0f;
  m_BandStrength = 0.0f;
  m_DropCount = 0;
  SetZoom(kMaxZoom);
}

void hud_Rain::SetFade(float fade) { m_Fade = std::clamp(fade, 0.0f, 1.0f); }

void hud_Rain::SetZoom(float fov) { m_Zoom = std::min(fov, kMaxZoom); }

void hud_Rain::SetInterference(int kind, float seconds) {
  // With no owner the clock reads 0, so the end is just seconds. Kind 1 sets count 0: interference
  // stays on but draws nothing until the first countdown step.
  m_InterferenceEnd = (m_pOwner != nullptr ? m_pOwner->RaceTime() : 0.0f) + seconds;
  switch (kind) {
    case 2:
      m_InterferenceCount = 2;
      m_InterferenceMask = 15;
      break;
    case 3:
      m_InterferenceCount = 4;
      m_InterferenceMask = 63;
      break;
    case 1:
      m_InterferenceCount = 0;
      break;
    default:
      m_InterferenceCount = -1;
      break;
  }
}

void hud_Rain::InterferenceBands(int count, int mask, Band* out) {
  for (int i = 0; i < count; ++i) {
    const int u = crt::rand() & 127;
    const int r = crt::rand() & 63;
    const int y = crt::rand() & 511;
    // Height is 2 up to the mask. t adds 0-7 rows and top keeps top + t within texel rows 0-63,
    // e.g. h 10, extra 5, r 60 gives t 15 and top min(48, 60) = 48.
    const int h = std::max(crt::rand() & mask, 2);
    const int t = std::min(h + (crt::rand() & 7), 63);
    const int top = std::min(63 - t, r);
    out[i] = {0, y, 512, y + h, u, top, 128, top + t};
  }
}

int hud_Rain::StreakBands(float strength, Band* out) {
  int a = -7;
  // Strength 0.5 gives step 25, so the first 14-pixel band starts at 18-81 and each later one
  // 25-88 below it.
  const int step = 35 - static_cast<int>(strength * 20.0f);
  int n = 0;
  while (n < 10) {
    a += step + (crt::rand() & 63);
    if (a >= 512) break;
    out[n++] = {0, a, 512, a + 14, 0, 113, 128, 127};
  }
  return n;
}

void hud_Rain::DrawBands(const Band* bands, int count) {
  gfx_RenderQueue::SetTexture(m_pNoise);
  gfx_Draw* draw = gfx_Draw::Get();
  for (int i = 0; i < count; ++i) {
    const Band& b = bands[i];
    draw->SpriteUV(b.u0, b.v0, b.u1, b.v1, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, kBandColour);
  }
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(1));
}

void hud_Rain::Draw() {
  crt::srand(m_Seed);
  m_Seed = static_cast<std::uint32_t>(crt::rand());
  m_LastBands = 0;
  if (m_InterferenceCount >= 0) {
    Band bands[4];
    const int count = std::min(m_InterferenceCount, 4);
    InterferenceBands(count, m_InterferenceMask, bands);
    if (count > 0) DrawBands(bands, count);
    m_LastBands += count;
    // Past the end, the count falls by at most one per frame and each step moves the end 0.1 s on.
    // Count 4 therefore reaches -1, and stops drawing, about 0.4 s later.
    if ((m_pOwner != nullptr ? m_pOwner->RaceTime() : 0.0f) > m_InterferenceEnd) {
      --m_InterferenceCount;
      m_InterferenceEnd += 0.1f;
    }
  }
  if (m_BandStrength != 0.0f) {
    Band bands[10];
    const int count = StreakBands(m_BandStrength, bands);
    DrawBands(bands, count);
    m_LastBands += count;
  }
  if (m_Fade > 0.0f) {
    // Fade 0.5 gives alpha 127, which is fill colour 0x7F7F7F7F.
    const u32 alpha = static_cast<u32>(static_cast<int>(m_Fade * 255.0f)) & 0xFF;
    gfx_Draw::Get()->FillRect(alpha << 24 | 0x7F7F7F, 0.0f, 0.0f, 512.0f, 512.0f);
  }
}
