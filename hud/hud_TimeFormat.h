// The game's time formats. Lap, sector and gap times are integer milliseconds; each
// printer appends the formatted time to a text object at its current position, scale
// and colour (the caller clears, positions, colours and draws it). Times wrap at one
// hour and are split into minutes, seconds and milliseconds:
//
//   hud_PrintTime           1:23.456    5.678
//   hud_PrintTimeBracketed  (1:23.456)  (5.678)
//   hud_PrintTimeTenths     1:23.4      5.6
//   hud_PrintStopwatch      01:23:456   05:678   (under a second: 456)
//
// A negative time prints as its magnitude after a minus sign.
#pragma once

class TextObject;

void hud_PrintTime(TextObject* text, int milliseconds);
void hud_PrintTimeBracketed(TextObject* text, int milliseconds);
void hud_PrintTimeTenths(TextObject* text, int milliseconds);
void hud_PrintStopwatch(TextObject* text, int milliseconds);

// The forms the printers append, written into out (size bytes with the terminator).
enum hud_TimeForm { hud_kTime, hud_kTimeBracketed, hud_kTimeTenths, hud_kStopwatch };
void hud_FormatTime(char* out, int size, hud_TimeForm form, int milliseconds);
