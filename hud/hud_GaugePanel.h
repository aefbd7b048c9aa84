// The part of every in-race HUD that the display mode holds, shows, hides and deletes:
// the visible word, the HUD's six text objects and a virtual destructor (each HUD
// derives from it, so deleting the panel deletes the whole HUD), plus two small text
// routines.
#pragma once

#include <cstdint>

class TextObject;

class hud_GaugePanel {
 public:
  // capacity: the main text's glyph room (1000 one player, 1600 split screen).
  explicit hud_GaugePanel(int capacity);
  hud_GaugePanel(const hud_GaugePanel&) = delete;
  hud_GaugePanel& operator=(const hud_GaugePanel&) = delete;
  virtual ~hud_GaugePanel();

  // Appends the lap-timer form to the timer digits: "--.--:---" for 0, else
  // "MM.SS:mmm" of |ms| wrapped at one hour, with a leading "-" when negative.
  void SetLapTime(int milliseconds);
  static void FormatLapTime(char* out, int size, int milliseconds);
  // The formatted text appended twice: black at (x + 1, y + 1), then white at (x, y).
  static void PrintShadowed(TextObject* text, float x, float y, const char* format, ...)
      __attribute__((format(printf, 4, 5)));

  int m_Visible = 1;  // the HUD draws nothing while 0
  std::uint32_t* m_pTint = nullptr;  // the HUD's tint, when it has one
  TextObject* m_pLabelText;
  TextObject* m_pMainText;
  TextObject* m_pLargeDigits;
  TextObject* m_pSmallDigits;
  TextObject* m_pTimerDigits;
  TextObject* m_pGaugeText;
};
