/*
 * Runs the animated strip under a caption. Start records the start time and borrows the classic
 * and digital bitmaps. Each frame, Draw turns the elapsed time into a strip through StripAt and
 * draws one piece of it, or two when the mode is not 0, from the matching texture.
 */
#include "tv/caption/tv_CaptionPanel.h"

#include "core/system/sys_FrameTimer.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "tv/caption/tv_CaptionBitmaps.h"

tv_CaptionPanel::tv_CaptionPanel(int x, int y, int mode) : m_X(x), m_Y(y), m_Mode(mode) {}

void tv_CaptionPanel::Start() {
  m_Running = 1;
  m_Start = sys_FrameTimer::GetTime();
  m_Alpha = 1.0f;
  m_pClassic = tv_GetClassicBits();
  m_pDigital = tv_GetDigitalBits2();
}

// With delay 2, flip 0.3 and strip 2.4, the strip moves through six phases. From 2.0 to 2.3 s the
// classic strip opens from height 0 to 20; it stays full until 4.1 and closes by 4.4. The digital
// strip then opens by 4.7, stays until 6.5 and closes by 6.8. At t 2.15, h is 10 and top is m_Y +
// 5, centred on m_Y + 10.
tv_CaptionPanel::Strip tv_CaptionPanel::StripAt(double t) const {
  const double d = kDelay, f = kFlip, s = kStrip;
  Strip strip;
  if (t <= d || t >= d + 2 * s) return strip;
  int h = 20;
  if (t > d + 2 * s - f) {
    strip.kind = 2, h = static_cast<int>((d + 2 * s - t) * 20.0 / f);
  } else if (t > d + s + f) {
    strip.kind = 2;
  } else if (t > d + s) {
    strip.kind = 2, h = static_cast<int>((t - d - s) * 20.0 / f);
  } else if (t > d + s - f) {
    strip.kind = 1, h = static_cast<int>((d + s - t) * 20.0 / f);
  } else if (t > d + f) {
    strip.kind = 1;
  } else {
    strip.kind = 1, h = static_cast<int>((t - d) * 20.0 / f);
  }
  strip.height = h;
  strip.top = h == 20 ? m_Y : m_Y - (h / 2 - 10);
  return strip;
}

void tv_CaptionPanel::Draw() {
  if (!m_Running) return;
  const float now = sys_FrameTimer::GetTime();
  const double t = static_cast<double>(now) - static_cast<double>(m_Start);
  // At 6.8 s the start moves to now, but this frame's t is still at least 6.8 and draws nothing;
  // the cycle restarts on the next frame.
  if (m_Mode == 2 && t >= kDelay + 2.0 * kStrip) m_Start = now;
  const Strip strip = StripAt(t);
  if (strip.kind == 0) return;
  gfx_Texture* texture = strip.kind == 1 ? m_pClassic : m_pDigital;
  // A failed bitmap load leaves the pointer null, and that phase then draws nothing.
  if (texture == nullptr) return;
  BeginOverlay();
  gfx_RenderQueue::SetTexture(texture);
  gfx_Draw* draw = gfx_Draw::Get();
  const u32 colour = (static_cast<u32>(static_cast<int>(255.0f * m_Alpha)) << 24) | 0xFFFFFFu;
  if (strip.kind == 1) {
    draw->SpriteColour(m_X, strip.top, 116, strip.height, colour, 0.0f, 17.0f, 117.0f, 37.0f);
    if (m_Mode != 0) draw->SpriteColour(m_X + 116, strip.top, 94, strip.height, colour, 0.0f, 39.0f, 93.0f, 59.0f);
  } else {
    draw->SpriteColour(m_X, strip.top, 116, strip.height, colour, 1.0f, 84.0f, 117.0f, 103.0f);
    if (m_Mode != 0) draw->SpriteColour(m_X + 116, strip.top, 92, strip.height, colour, 1.0f, 106.0f, 94.0f, 125.0f);
  }
  EndOverlay();
}
