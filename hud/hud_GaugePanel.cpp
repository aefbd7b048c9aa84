/*
 * Owns six text objects, one per font, made in the constructor and deleted in the destructor;
 * capacity sizes only the main text. Lap times are printed as minutes.seconds:milliseconds.
 * Shadowed text is added twice at neighbouring pens.
 */
#include "hud/hud_GaugePanel.h"

#include <cstdarg>
#include <cstdio>

#include "hud/hud_Resources.h"
#include "render/text/TextObject.h"

hud_GaugePanel::hud_GaugePanel(int capacity) {
  hud_Resources* r = hud_Resources::Get();
  m_pLabelText = new TextObject(r->HudLabelFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f);
  m_pMainText = new TextObject(r->MicrobusFont(), 0xFFFFFFFF, capacity, 0.0f, 0.0f);
  m_pLargeDigits = new TextObject(r->SevenSegmentLargeFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f);
  m_pLargeDigits->SetSpacing(0.0f);
  m_pSmallDigits = new TextObject(r->SevenSegmentSmallFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f);
  m_pSmallDigits->SetSpacing(0.0f);
  m_pTimerDigits = new TextObject(r->SevenSegmentTimersFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f);
  m_pTimerDigits->SetSpacing(0.0f);
  m_pGaugeText = new TextObject(r->GaugeFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f);
}

hud_GaugePanel::~hud_GaugePanel() {
  delete m_pLabelText;
  delete m_pMainText;
  delete m_pLargeDigits;
  delete m_pSmallDigits;
  delete m_pTimerDigits;
  delete m_pGaugeText;
}

void hud_GaugePanel::FormatLapTime(char* out, int size, int milliseconds) {
  const auto n = static_cast<std::size_t>(size);
  if (milliseconds == 0) {
    std::snprintf(out, n, "--.--:---");
    return;
  }
  // Widened so that negating the most negative int does not overflow.
  const long long v = milliseconds;
  // Wraps at one hour: 83456 prints "01.23:456", -83456 prints "-01.23:456" and 3600000 prints
  // "00.00:000".
  const long long t = (v < 0 ? -v : v) % 3600000;
  std::snprintf(out, n, v < 0 ? "-%02d.%02d:%03d" : "%02d.%02d:%03d", static_cast<int>(t / 60000),
                static_cast<int>((t % 60000) / 1000), static_cast<int>(t % 1000));
}

void hud_GaugePanel::SetLapTime(int milliseconds) {
  char text[32];
  FormatLapTime(text, sizeof text, milliseconds);
  m_pTimerDigits->Printf("%s", text);
}

void hud_GaugePanel::PrintShadowed(TextObject* text, float x, float y, const char* format, ...) {
  // Shared by every call; text longer than kFormatSize is truncated.
  static char s_Buffer[TextObject::kFormatSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(s_Buffer, sizeof s_Buffer, format, args);
  va_end(args);
  // The black copy goes one pixel right and down, then the white copy goes at x, y.
  text->SetColour(0xFF000000);
  text->SetPen(x + 1.0f, y + 1.0f);
  text->SetText(s_Buffer);
  text->SetColour(0xFFFFFFFF);
  text->SetPen(x, y);
  text->SetText(s_Buffer);
}
