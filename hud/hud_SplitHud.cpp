/*
 * Draws the two-player split-screen HUD from the m_Cars readings and m_Now that the owner writes
 * each frame. Draw first resets the Shown record, then lays down the centre box, the divider, the
 * leader marker and each unfinished car's backdrop with HUD bits. It prints each unfinished half
 * through DrawHalf, then the gap in the centre. The text printed by DrawHalf and the gap only
 * queue into four shared text objects, and nothing shows until the final loop draws and clears
 * them. DrawHalf can clear a car's bestLapSetAt once its blinking is over.
 */
#include "hud/hud_SplitHud.h"

#include <cstdio>

#include "core/system/Options.h"
#include "core/text/loc_StringTable.h"
#include "hud/hud_Resources.h"
#include "hud/hud_Sprites.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/text/TextObject.h"

namespace {

constexpr int kRowY[3] = {74, 99, 188};
constexpr int kColumnX[3] = {10, 468, 468};
constexpr int kColumnY[3] = {24, 24, 188};
// Mirrored columns swap u0 and u1, so the same texels are drawn flipped.
constexpr bool kColumnMirrored[3] = {false, true, true};
struct Label {
  int x, y, text;
};
constexpr Label kLabels[5] = {{20, 27, 909}, {483, 27, 910}, {27, 90, 911}, {26, 115, 912}, {26, 203, 913}};
constexpr const char* kGearNames[9] = {"R", "N", "1", "2", "3", "4", "5", "6", "7"};
// Vertical offsets of the top and bottom halves; every y in a half is one of these plus a layout
// coordinate.
constexpr int kHalfOffset[2] = {-16, 208};
constexpr u32 kBlackSprite = hud_Rgba(0, 0, 0, 127);

}  // namespace

hud_SplitHud::hud_SplitHud(int laps, int drivers)
    : scn_Renderable(25), hud_GaugePanel(1600), m_Laps(laps), m_Drivers(drivers) {
  m_pBanner = new TextObject(hud_Resources::Get()->MicrobusFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f);
}

hud_SplitHud::~hud_SplitHud() { delete m_pBanner; }

const char* hud_SplitHud::GearName(int gear) {
  // mend: the name table was indexed by gear + 1 unchecked, so a gear above 7 (or below
  // reverse) read past its nine names. Such a gear shows no name.
  if (gear < -1 || gear > 7) return "";
  return kGearNames[gear + 1];
}

int hud_SplitHud::LapShown(int lapNumber, int laps) {
  // A lap of 0 or below reads 1, and a lap past the last reads as the last: lap 6 of 5 shows 5/5.
  if (lapNumber <= 0) return 1;
  return lapNumber > laps ? laps : lapNumber;
}

void hud_SplitHud::PrintTime(int milliseconds, int x, int y) {
  char text[32];
  FormatLapTime(text, sizeof text, milliseconds);
  PrintShadowed(m_pTimerDigits, static_cast<float>(x), static_cast<float>(y), "%s", text);
}

void hud_SplitHud::DrawBanner(const wchar16* text, int y) {
  gfx_RenderQueue::SetTexture(hud_Resources::Get()->HudBitsB());
  const float w = m_pBanner->GetWidth16(text);
  // b is half the text width plus 4. A text 100 wide gives b = 54, a stretched middle from 202 to
  // 310 and 8-pixel caps on either side, the right cap mirrored (u 8 to 0).
  const int b = static_cast<int>(w * 0.5f + 4.0f);
  const int top = y + 180;
  const hud_Sprite strip[3] = {{248 - b, top, 256 - b, top + 24, 0, 102, 8, 125, hud_kNeutral},
                               {256 - b, top, 256 + b, top + 24, 9, 102, 12, 125, hud_kNeutral},
                               {256 + b, top, 264 + b, top + 24, 8, 102, 0, 125, hud_kNeutral}};
  hud_DrawSprites(strip, 3);
  m_pBanner->Clear();
  m_pBanner->SetColour(0xFF000000u);
  m_pBanner->SetAlignment(1);
  m_pBanner->SetPen(256.0f, static_cast<float>(y + 188));
  m_pBanner->SetText16(text);
  m_pBanner->Draw(0.0f, 0.0f, nullptr);
  m_pBanner->Clear();
}

void hud_SplitHud::Draw() {
  // Shown is reset first, so a hidden HUD reports drew 0 and nothing else.
  m_Shown = Shown();
  if (!m_Visible) return;
  m_Shown.drew = 1;
  m_pMainText->SetAlignment(2);
  gfx_RenderQueue::SetTexture(hud_Resources::Get()->HudBits());
  // The centre box, the divider and the leader marker.
  const hud_Sprite box[4] = {{212, 214, 281, 235, 11, 69, 80, 90, kBlackSprite},
                             {233, 212, 302, 233, 11, 69, 80, 90, kBlackSprite},
                             {212, 212, 281, 233, 11, 69, 80, 90, kBlackSprite},
                             {233, 214, 302, 235, 11, 69, 80, 90, kBlackSprite}};
  // The same box texels are drawn four times, shifted 21 across and 2 down.
  hud_DrawSprites(box, 4);
  hud_Sprite divider[22];
  divider[0] = {165, 205, 212, 233, 162, 199, 209, 227, hud_kNeutral};
  divider[1] = {301, 214, 348, 242, 208, 226, 161, 198, hud_kNeutral};
  // Ten 18-pixel tiles run outward on each side: the left ones from x 147 down to −15, the right
  // ones from 348 up to 510.
  for (int k = 0; k < 10; ++k) {
    const int left = 147 - 18 * k, right = 348 + 18 * k;
    divider[2 + 2 * k] = {left, 205, left + 18, 233, 163, 199, 180, 227, hud_kNeutral};
    divider[3 + 2 * k] = {right, 205, right + 18, 233, 163, 199, 180, 227, hud_kNeutral};
  }
  hud_DrawSprites(divider, 22);
  // Position 0 is the leader, so the marker sits on the top side only while car 0 is strictly
  // ahead; equal positions put it at the bottom.
  m_Shown.markerTop = m_Cars[0].racePosition < m_Cars[1].racePosition ? 1 : 0;
  const hud_Sprite marker = m_Shown.markerTop ? hud_Sprite{185, 207, 197, 223, 135, 108, 147, 124, hud_kNeutral}
                                              : hud_Sprite{314, 226, 326, 242, 135, 108, 147, 124, hud_kNeutral};
  hud_DrawSprites(&marker, 1);
  // The halves' backdrops.
  for (int i = 0; i < 2; ++i) {
    const Car& c = m_Cars[i];
    if (c.finished) continue;
    const int f = kHalfOffset[i];
    hud_Sprite s[10];
    int n = 0;
    // Three row pieces, three columns drawn twice each and at most one shift light make ten
    // sprites, the size of s.
    for (int row : kRowY) s[n++] = {0, f + row, 53, f + row + 32, 0, 256, 53, 224, hud_kNeutral};
    for (int col = 0; col < 3; ++col) {
      const int x = kColumnX[col], y = f + kColumnY[col];
      const int u0 = kColumnMirrored[col] ? 160 : 115, u1 = kColumnMirrored[col] ? 115 : 160;
      s[n++] = {x, y, x + 44, y + 28, u0, 226, u1, 254, hud_kNeutral};
      s[n++] = {x, y, x + 44, y + 28, u0, 226, u1, 254, hud_kNeutral};
    }
    // maximumRpm is in rad/s, and 9.549296 is 60 / 2π, which converts it to rpm. The light shows
    // within 1000 rpm of that: 800 rad/s gives 7639 rpm, lit above 6639.
    if (c.rpm > c.maximumRpm * 9.549296f - 1000.0f) {
      m_Shown.shiftLight[i] = 1;
      s[n++] = {10, f + 188, 87, f + 209, 171, 3, 247, 23, hud_kNeutral};
    }
    hud_DrawSprites(s, n);
  }
  for (int i = 0; i < 2; ++i) {
    if (!m_Cars[i].finished) DrawHalf(i);
  }
  // The gap in the centre: that of whichever car is further behind.
  const Car& behind = m_Cars[1].racePosition > m_Cars[0].racePosition ? m_Cars[1] : m_Cars[0];
  m_pTimerDigits->SetAlignment(1);
  FormatLapTime(m_Shown.gap, sizeof m_Shown.gap, behind.gapAhead);
  PrintTime(behind.gapAhead, 256, 214);
  for (TextObject* t : {m_pLabelText, m_pTimerDigits, m_pMainText, m_pSmallDigits}) {
    t->Draw(0.0f, 0.0f, nullptr);
    t->Clear();
  }
}

void hud_SplitHud::DrawHalf(int i) {
  Car& c = m_Cars[i];
  const int h = kHalfOffset[i];
  m_Shown.half[i] = 1;
  m_pLabelText->SetAlignment(0);
  for (const Label& l : kLabels) {
    m_pLabelText->SetPen(static_cast<float>(l.x), static_cast<float>(h + l.y));
    m_pLabelText->SetTextId(l.text, 0);
  }
  m_pLabelText->SetPen(483.0f, static_cast<float>(h + 207));
  m_pLabelText->SetTextId(g_Options.speedUnit != 0 ? 5 : 6, 0);
  // The lap timer and the best lap.
  m_pTimerDigits->SetAlignment(0);
  // With no lap started the timer reads 0; a finished car holds its last lap instead of running
  // on.
  const int lapTime = c.lapStart == 0 ? 0 : (c.finished ? c.lastLap : m_Now - c.lapStart);
  FormatLapTime(m_Shown.lapTime[i], sizeof m_Shown.lapTime[i], lapTime);
  PrintTime(lapTime, 60, h + 79);
  if (c.bestLap != 0) {
    bool shown = true;
    if (c.bestLapSetAt != 0) {
      // For 3 s after a new best lap, bit 256 of the elapsed milliseconds hides and shows it in
      // 256 ms spells. After that, bestLapSetAt is cleared so the test stops.
      if (m_Now - c.bestLapSetAt < 3000) {
        shown = ((m_Now - c.bestLapSetAt) & 256) != 0;
      } else {
        c.bestLapSetAt = 0;
      }
    }
    if (shown) {
      m_Shown.bestShown[i] = 1;
      PrintTime(c.bestLap, 60, h + 107);
    }
  }
  // Laps, gear, position, engine speed, speed.
  m_pSmallDigits->SetAlignment(0);
  std::snprintf(m_Shown.laps[i], sizeof m_Shown.laps[i], "%d/%d", LapShown(c.lapNumber, m_Laps), m_Laps);
  PrintShadowed(m_pSmallDigits, 60.0f, static_cast<float>(h + 29), "%s", m_Shown.laps[i]);
  std::snprintf(m_Shown.gear[i], sizeof m_Shown.gear[i], "%s", GearName(c.gear));
  PrintShadowed(m_pSmallDigits, 60.0f, static_cast<float>(h + 196), "%s", m_Shown.gear[i]);
  m_pSmallDigits->SetAlignment(2);
  // racePosition counts from 0, so the leader prints 1 over the driver count.
  PrintShadowed(m_pSmallDigits, 460.0f, static_cast<float>(h + 32), "%d/%d", c.racePosition + 1, m_Drivers);
  m_pMainText->SetAlignment(2);
  PrintShadowed(m_pMainText, 460.0f, static_cast<float>(h + 222), "%d", c.rpm > 0.0f ? static_cast<int>(c.rpm) : 0);
  const float factor = g_Options.speedUnit != 0 ? 3.6f : 2.2f;
  float shownSpeed = c.speed * factor;
  // The negated test also sends NaN to 999; negative speeds and rpm print 0.
  if (!(shownSpeed < 999.0f)) shownSpeed = 999.0f;
  PrintShadowed(m_pSmallDigits, 460.0f, static_cast<float>(h + 196), "%d",
                shownSpeed > 0.0f ? static_cast<int>(shownSpeed) : 0);
  // The result banner.
  if (c.sessionState == 1) {
    m_Shown.banner[i] = 1;
    loc_StringTable* table = loc_StringTable::Get();
    wchar16 text[256];
    // Uses text 872 when the driver's state word is 7, else text 0, capped at 120 characters. With
    // " - " and text 866 appended, the whole is cut at 250 characters, inside the buffer's 256.
    WStr_CopyN(text, table->GetString(c.driverState == 7 ? 872 : 0), 120);
    text[120] = 0;
    WStr_AppendNarrow(text, " - ");
    const wchar16* tail = table->GetString(866);
    const int used = WStr_Length(text);
    WStr_CopyN(text + used, tail, 250 - used);
    text[250] = 0;
    DrawBanner(text, h);
  }
}
