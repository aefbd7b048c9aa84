/*
 * Splits a millisecond count into minutes, seconds and milliseconds within one hour and writes it
 * in one of four layouts with snprintf. Each public printer goes through Print, which formats into
 * a 32-byte stack buffer and hands the result to the text object. The layouts differ only in
 * brackets, precision and how leading zero fields are dropped.
 */
#include "hud/hud_TimeFormat.h"

#include <cstdio>

#include "render/text/TextObject.h"

void hud_FormatTime(char* out, int size, hud_TimeForm form, int milliseconds) {
  // mend: a negative time went through C's remainder as it stood and printed garbled
  // fields ("0.-500"); its magnitude is printed after a minus sign instead.
  const long long signedTime = milliseconds;
  const char* sign = signedTime < 0 ? "-" : "";
  // Worked example: 3,723,456 ms % 3,600,000 = 123,456, giving minutes 2, seconds 3, ms 456, so
  // hud_kTime prints "2:03.456".
  const long long t = (signedTime < 0 ? -signedTime : signedTime) % 3600000;
  const int minutes = static_cast<int>(t / 60000);
  const int seconds = static_cast<int>((t % 60000) / 1000);
  const int ms = static_cast<int>(t % 1000);
  const auto n = static_cast<std::size_t>(size);
  switch (form) {
    case hud_kTime:
      if (minutes > 0) {
        std::snprintf(out, n, "%s%d:%02d.%03d", sign, minutes, seconds, ms);
      } else {
        std::snprintf(out, n, "%s%d.%03d", sign, seconds, ms);
      }
      break;
    case hud_kTimeBracketed:
      if (minutes > 0) {
        std::snprintf(out, n, "(%s%d:%02d.%03d)", sign, minutes, seconds, ms);
      } else {
        std::snprintf(out, n, "(%s%d.%03d)", sign, seconds, ms);
      }
      break;
    case hud_kTimeTenths:
      if (minutes > 0) {
        // Tenths truncate rather than round: ms 999 / 100 prints 9.
        std::snprintf(out, n, "%s%d:%02d.%01d", sign, minutes, seconds, ms / 100);
      } else {
        std::snprintf(out, n, "%s%d.%01d", sign, seconds, ms / 100);
      }
      break;
    // Stopwatch fields are zero-padded and leading zero fields are dropped: 5,678 prints "05:678"
    // and 456 prints "456".
    case hud_kStopwatch:
      if (minutes > 0) {
        std::snprintf(out, n, "%s%02d:%02d:%03d", sign, minutes, seconds, ms);
      } else if (seconds > 0) {
        std::snprintf(out, n, "%s%02d:%03d", sign, seconds, ms);
      } else {
        std::snprintf(out, n, "%s%03d", sign, ms);
      }
      break;
  }
}

namespace {

void Print(TextObject* text, hud_TimeForm form, int milliseconds) {
  // 32 bytes holds the longest layout, a sign plus "(59:59.999)". snprintf truncates anything
  // longer instead of overrunning.
  char buffer[32];
  hud_FormatTime(buffer, sizeof buffer, form, milliseconds);
  // The formatted time is passed as an argument to "%s", never as the format itself.
  text->Printf("%s", buffer);
}

}  // namespace

void hud_PrintTime(TextObject* text, int milliseconds) { Print(text, hud_kTime, milliseconds); }
void hud_PrintTimeBracketed(TextObject* text, int milliseconds) { Print(text, hud_kTimeBracketed, milliseconds); }
void hud_PrintTimeTenths(TextObject* text, int milliseconds) { Print(text, hud_kTimeTenths, milliseconds); }
void hud_PrintStopwatch(TextObject* text, int milliseconds) { Print(text, hud_kStopwatch, milliseconds); }
