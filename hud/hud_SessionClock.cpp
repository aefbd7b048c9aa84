/*
 * Draws a translucent box in the top left holding the time since the owner's start as minutes,
 * seconds and milliseconds, printed twice for a drop shadow. Format holds all the arithmetic, and
 * Draw only lays out its text.
 */
#include "hud/hud_SessionClock.h"

#include <cstdio>

#include "core/system/sys_FrameTimer.h"
#include "render/draw/gfx_Draw.h"
#include "render/text/Font.h"
#include "render/text/TextObject.h"

hud_SessionClock::hud_SessionClock(const Owner* owner, Font* font)
    : scn_Renderable(25), m_pOwner(owner), m_pText(new TextObject(font, 0xFFFFFFFF, 100, 0.0f, 0.0f)) {
  // The box is as wide as a widest-case text plus 10; with no font its height is 0.
  m_BoxWidth = static_cast<int>(m_pText->GetWidth("00.00:000")) + 10;
  m_BoxHeight = font != nullptr ? static_cast<int>(font->GetLineHeight()) : 0;
}

hud_SessionClock::~hud_SessionClock() { delete m_pText; }

void hud_SessionClock::Format(char* out, int size, int startTime, int now) {
  int minutes = 0, seconds = 0, ms = 0;
  if (startTime != -1) {
    // The difference is taken in 64 bits and wrapped into one hour: start 1000 and now 3,725,500
    // give 124,500 ms, shown as "02.04:500".
    long long t = (static_cast<long long>(now) - startTime) % 3600000;
    if (t < 0) t += 3600000;
    minutes = static_cast<int>(t / 60000);
    seconds = static_cast<int>((t % 60000) / 1000);
    ms = static_cast<int>(t % 1000);
  }
  std::snprintf(out, static_cast<std::size_t>(size), "%02d.%02d:%03d", minutes, seconds, ms);
}

void hud_SessionClock::Draw() {
  gfx_Draw::Get()->FillRect(0x3F000000, 5.0f, 5.0f, static_cast<float>(m_BoxWidth), static_cast<float>(m_BoxHeight));
  char text[32];
  Format(text, sizeof text, m_pOwner != nullptr ? m_pOwner->SessionStartTime() : -1, Sys_FrameMilliseconds());
  // The dark copy is printed 2 pixels right and down, then the light copy over it; a single Draw
  // sends both before the text is cleared.
  m_pText->SetColour(0xCC000000);
  m_pText->SetPen(12.0f, 7.0f);
  m_pText->Printf("%s", text);
  m_pText->SetColour(0xCCFFFFFF);
  m_pText->SetPen(10.0f, 5.0f);
  m_pText->Printf("%s", text);
  m_pText->Draw(0.0f, 0.0f, nullptr);
  m_pText->Clear();
}
