/*
 * Draws the one-player in-race HUD from m_Readout each frame. It covers the rev counter and
 * gear-fuel gauge, the lap and best-lap timers, the lap-delta and sector-split popups, and the lap
 * and position boxes. It also covers the ahead and behind gap panels, the car diagram with its
 * damage lights, and the end-of-session banner. Draw rebuilds m_Shown, a record of what was shown,
 * each frame. Some readout fields are written back (best-lap stamp, gap records, sector show), and
 * each change also goes to m_pRecords when one is set.
 */
#include "hud/hud_PlayerHud.h"

#include <cstdio>
#include <cstring>

#include "hud/hud_Resources.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/text/TextObject.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr u32 kBlack = 0xFF000000u;
constexpr u32 kGold = 0xFFFFD700u;
constexpr u32 kLightOff = hud_Rgba(0, 0, 0, 63);
constexpr u32 kLightOn = hud_Rgba(127, 0, 0, 191);

// Text colours 0xAARRGGBB with alpha a (0 to 1).
u32 WithAlpha(u32 rgb, float a) {
  // Alpha is clamped to 0 to 1 and replaces the top byte: 0.5 gives 127 << 24.
  if (a < 0.0f) a = 0.0f;
  if (a > 1.0f) a = 1.0f;
  return (rgb & 0x00FFFFFFu) | static_cast<u32>(static_cast<int>(255.0f * a)) << 24;
}

// The timer backdrop: two sprites of HUD bits C from x over y0..y1.
void TimerBackdrop(int x, int y0, int y1) {
  // The two sprites widen one strip of HUD bits C into a 57-pixel box from x; a negative x slides
  // it in past the left edge.
  const hud_Sprite s[2] = {{x, y0, x + 22, y1, 60, 1, 62, 29, hud_kNeutral},
                           {x + 22, y0, x + 57, y1, 60, 1, 94, 29, hud_kNeutral}};
  hud_DrawSprites(s, 2);
}

// Session kinds 8 to 10 lose list B and the lap and position boxes.
bool InTimeAttackKinds(int kind) { return kind == 8 || kind == 9 || kind == 10; }

// The car diagram's lists: F the outline, G-I the damage lights.
const hud_Sprite kOutline[4] = {
    {22, 228, 79, 304, 0, 0, 56, 75, 0},   {22, 304, 79, 314, 0, 76, 56, 85, 0},
    {22, 314, 79, 356, 0, 86, 56, 127, 0}, {0, 230, 22, 356, 0, 45, 2, 54, 0},
};
const hud_Sprite kLightsG[4] = {
    {31, 239, 62, 253, 100, 0, 127, 13, 0},
    {36, 289, 57, 333, 108, 15, 126, 58, 0},
    {43, 285, 49, 320, 91, 23, 96, 57, 0},
    {60, 326, 70, 341, 89, 1, 98, 15, 0},
};
const hud_Sprite kLightsH[9] = {
    {24, 252, 32, 269, 54, 110, 61, 126, 0},  {32, 258, 42, 264, 79, 79, 88, 84, 0},
    {51, 258, 61, 265, 79, 88, 88, 94, 0},    {61, 252, 69, 269, 43, 110, 50, 126, 0},
    {27, 292, 36, 327, 110, 92, 118, 126, 0}, {56, 293, 67, 328, 119, 92, 127, 126, 0},
    {34, 328, 42, 334, 110, 78, 117, 83, 0},  {51, 328, 60, 334, 119, 78, 127, 83, 0},
    {35, 333, 56, 344, 21, 101, 40, 111, 0},
};
const hud_Sprite kLightsI[2] = {
    {37, 251, 54, 289, 59, 31, 76, 69, 0},
    {24, 324, 33, 341, 118, 0, 127, 16, 0},
};

}  // namespace

// Each list built here goes through Scene_FreeAfterFrame in the destructor. An introNo of -1
// leaves the HUD without a track map.
hud_PlayerHud::hud_PlayerHud(int introNo, int othersShown) : scn_Renderable(25), hud_GaugePanel(1000) {
  m_pBanner = new TextObject(hud_Resources::Get()->MicrobusFont(), kWhite, 100, 0.0f, 0.0f);
  m_RevCounter.LoadRpmBars(359, 354);
  m_GearFuel.Build(25, 370);
  const hud_Sprite a[2] = {{0, 97, 22, 126, 60, 1, 62, 29, hud_kNeutral}, {22, 97, 57, 126, 60, 1, 94, 29, hud_kNeutral}};
  m_pListA = hud_BuildSpriteList(a, 2);
  const hud_Sprite b[5] = {
      {20, 227, 79, 303, 2, 0, 58, 75, hud_kNeutral},   {20, 303, 79, 315, 2, 76, 58, 80, hud_kNeutral},
      {20, 315, 79, 362, 2, 81, 58, 127, hud_kNeutral}, {0, 227, 20, 233, 0, 0, 2, 5, hud_kNeutral},
      {0, 349, 20, 357, 0, 115, 2, 122, hud_kNeutral},
  };
  m_pListB = hud_BuildSpriteList(b, 5);
  const hud_Sprite c[2] = {{0, 122, 22, 151, 60, 1, 62, 29, hud_kNeutral}, {22, 122, 57, 151, 60, 1, 94, 29, hud_kNeutral}};
  m_pListC = hud_BuildSpriteList(c, 2);
  const hud_Sprite d = {25, 22, 115, 82, 0, 0, 89, 59, hud_kNeutral};
  m_pListD = hud_BuildSpriteList(&d, 1);
  const hud_Sprite e = {397, 22, 487, 82, 0, 0, 89, 59, hud_kNeutral};
  m_pListE = hud_BuildSpriteList(&e, 1);
  if (introNo != -1) m_pTrackMap = new hud_TrackMap(introNo, othersShown);
  // The display mode's SetHudColour writes the pit-signal colour here.
  m_pTint = &m_Readout.pitSignal;
}

hud_PlayerHud::~hud_PlayerHud() {
  delete m_pTrackMap;
  // The five lists go to Scene_FreeAfterFrame, while the track map, null when none was made, is
  // deleted directly.
  for (void* list : {m_pListA, m_pListB, m_pListC, m_pListD, m_pListE}) Scene_FreeAfterFrame(list);
  delete m_pBanner;
}

void hud_PlayerHud::LapBox(const Readout& r, int& lap, int& total) {
  // In time attack the box shows the lap number against the attempt's laps. Otherwise a negative
  // lap fills both boxes, lap 0 counts as lap 1, and a lap past the session's laps is capped: lap
  // 52 of 50 shows 50/50.
  if (r.timeAttack) {
    lap = r.lapNumber;
    total = r.attemptLaps;
    return;
  }
  if (r.lapNumber < 0) {
    lap = total = r.lapNumber;
  } else if (r.lapNumber == 0) {
    lap = 1;
    total = r.laps;
  } else {
    lap = r.lapNumber < r.laps ? r.lapNumber : r.laps;
    total = r.laps;
  }
}

void hud_PlayerHud::SectorText(char* out, int size, int d) {
  const auto n = static_cast<std::size_t>(size);
  if (d == 0) {
    std::snprintf(out, n, " ");
    return;
  }
  // Widened to long long so negating the lowest int cannot overflow; the magnitude wraps at one
  // hour.
  const long long v = d;
  const long long t = (v < 0 ? -v : v) % 3600000;
  const int minutes = static_cast<int>(t / 60000), seconds = static_cast<int>((t % 60000) / 1000),
            ms = static_cast<int>(t % 1000);
  const char sign = d > 0 ? '+' : '-';
  // The sign comes first and empty leading fields are dropped: -1234 gives "- 01.234", 65432 gives
  // "+ 01:05.432", 345 gives "+ 0.345".
  if (minutes > 0) {
    std::snprintf(out, n, "%c %02d:%02d.%03d", sign, minutes, seconds, ms);
  } else if (seconds > 0) {
    std::snprintf(out, n, "%c %02d.%03d", sign, seconds, ms);
  } else {
    std::snprintf(out, n, "%c 0.%03d", sign, ms);
  }
}

// Same layout without a sign, and zero prints "0.000" rather than a blank.
void hud_PlayerHud::SectorBestText(char* out, int size, int best) {
  const auto n = static_cast<std::size_t>(size);
  const long long v = best;
  const long long t = (v < 0 ? -v : v) % 3600000;
  const int minutes = static_cast<int>(t / 60000), seconds = static_cast<int>((t % 60000) / 1000),
            ms = static_cast<int>(t % 1000);
  if (minutes > 0) {
    std::snprintf(out, n, "%02d:%02d.%03d", minutes, seconds, ms);
  } else if (seconds > 0) {
    std::snprintf(out, n, "%02d.%03d", seconds, ms);
  } else {
    std::snprintf(out, n, "0.%03d", ms);
  }
}

void hud_PlayerHud::Draw() {
  // m_Shown is reset before the visibility test, so a hidden HUD still reports this frame with
  // drew unset.
  m_Shown = Shown();
  Readout& r = m_Readout;
  if (!m_Visible || r.hidden) return;
  m_Shown.drew = 1;
  const int now = r.raceMs;
  hud_Resources* res = hud_Resources::Get();

  m_RevCounter.Draw(r.speed, r.rpm, r.maximumRpm);
  // The gauge runs on the readout's race clock, so its blink and sound reports follow race time.
  m_GearFuel.Draw(r.soundId, r.timeAttack, r.fuelPerLap, r.raceMs, r.gear, r.fuel);
  // The track map draws only when one exists and the readout's cornerSign is set.
  if (m_pTrackMap != nullptr && r.cornerSign) m_pTrackMap->Draw(r.map);

  gfx_RenderQueue::SetTexture(res->HudBitsC());
  gfx_RenderQueue::Call(m_pListA);
  if (!InTimeAttackKinds(r.sessionKind)) gfx_RenderQueue::Call(m_pListB);
  if (r.timeAttack) gfx_RenderQueue::Call(m_pListC);

  // The four texts are shared with the helpers below, so their spacing, scale, alignment and
  // colour are reset here before any glyphs are added.
  m_pTimerDigits->SetSpacing(-0.25f);
  m_pTimerDigits->SetScale(1.0f);
  m_pTimerDigits->SetAlignment(0);
  m_pMainText->SetSpacing(1.0f);
  m_pMainText->SetScale(1.0f);
  m_pSmallDigits->SetAlignment(1);
  m_pSmallDigits->SetSpacing(-1.0f);
  m_pSmallDigits->SetScale(1.0f);
  m_pSmallDigits->SetColour(kWhite);
  m_pLargeDigits->SetAlignment(1);
  m_pLargeDigits->SetScale(1.0f);
  m_pLargeDigits->SetColour(kWhite);

  // The lap timer.
  const int lapTime = r.lapStart != 0 ? now - r.lapStart : 0;
  FormatLapTime(m_Shown.lapTimer, sizeof m_Shown.lapTimer, lapTime);
  m_pTimerDigits->SetColour(kBlack);
  m_pTimerDigits->SetPen(60.0f, 106.0f);
  SetLapTime(lapTime);
  m_pTimerDigits->SetColour(kWhite);
  m_pTimerDigits->SetPen(59.0f, 105.0f);
  SetLapTime(lapTime);

  DrawSecondLine(now);
  DrawDelta(now);
  if (!InTimeAttackKinds(r.sessionKind)) DrawBoxes();

  bool panelDrawn = false;
  if (r.sessionKind >= 1 && r.sessionKind <= 7) {
    gfx_RenderQueue::SetTexture(res->HudBitsA());
    gfx_RenderQueue::Call(m_pListE);
    // racePosition counts from 0, so the leader shows 01; both numbers print as two digits.
    m_Shown.position = r.racePosition + 1;
    m_pLargeDigits->SetPen(429.0f, 34.0f);
    m_pLargeDigits->Printf("%02d", r.racePosition + 1);
    m_pSmallDigits->SetPen(465.0f, 52.0f);
    m_pSmallDigits->Printf("%02d", r.drivers);
    // The gap panels appear only in session kind 7 while this car's position is within the running
    // cars. panelDrawn then holds back the sector split if either panel recorded an x other than
    // -1.
    if (r.sessionKind == 7 && r.racePosition + 1 <= r.carsRunning) {
      DrawBehindPanel(now);
      DrawAheadPanel(now);
      panelDrawn = m_Shown.aheadX != -1 || m_Shown.behindX != -1;
    }
  } else if (r.timeAttack) {
    DrawRecordBox();
  }

  // Everything queued into the four texts is drawn and cleared in one pass here. DrawDiagram and
  // DrawSectorSplit, which follow, therefore start from empty texts.
  for (TextObject* t : {m_pTimerDigits, m_pMainText, m_pSmallDigits, m_pLargeDigits}) {
    t->Draw(0.0f, 0.0f, nullptr);
    t->Clear();
  }

  // The diagram is off in time attack, and in kind 8 unless diagramInTest is set.
  if (!r.timeAttack && (r.sessionKind != 8 || r.diagramInTest)) DrawDiagram();
  if (!panelDrawn) DrawSectorSplit(now);

  // The end of a session other than a race: the banner, and the picture darkens over
  // the last second.
  if (r.sessionKind >= 1 && r.sessionKind <= 6 && r.remainingTime < 5.0f) {
    DrawBanner(933);
    // The banner shows under 5 s, but the veil only begins at 1 s left: with 0.25 s left dark is
    // 0.75 and darkAlpha 191.
    float dark = 1.0f - r.remainingTime;
    if (dark < 0.0f) dark = 0.0f;
    m_Shown.darkAlpha = static_cast<int>(255.0f * dark);
    const hud_Sprite veil = {0, 0, 512, 512, 0, 0, 0, 0, hud_Rgba(0, 0, 0, m_Shown.darkAlpha)};
    hud_DrawSprites(&veil, 1, 0);
  }
}

void hud_PlayerHud::DrawSecondLine(int now) {
  Readout& r = m_Readout;
  int best = 0;
  float alpha = 1.0f;
  if (r.timeAttack) {
    // In time attack the best is the ghost's, with 99999999 taken as no time and shown in the zero
    // form.
    best = r.ghostBestLap == 99999999 ? 0 : r.ghostBestLap;
  } else {
    if (r.bestLap == 0) return;
    best = r.bestLap;
    const int t = now - r.lapStart;
    // The backdrop slides in over a lap's first 160 ms: at t 80, x is 80 * 51 / 160 - 51 = -26.
    // The text fades in from 160 to 320 ms at 0.006 per ms.
    const int x = t < 160 ? t * 51 / 160 - 51 : 0;
    gfx_RenderQueue::SetTexture(hud_Resources::Get()->HudBitsC());
    TimerBackdrop(x, 122, 151);
    alpha = t < 160 ? 0.0f : (t < 320 ? static_cast<float>(t - 160) * 0.006f : 1.0f);
    // A new best lap blinks for 3 s, then its stamp is cleared and it stays on.
    if (r.bestLapSetAt != 0) {
      if (now - r.bestLapSetAt < 3000) {
        // Bit 256 of the age hides the time in every other 256 ms stretch. After 3 s the stamp is
        // cleared in both the readout and the records.
        if (((now - r.bestLapSetAt) & 256) == 0) return;
      } else {
        r.bestLapSetAt = 0;
        if (m_pRecords != nullptr) m_pRecords->ClearBestLapStamp();
      }
    }
  }
  m_Shown.bestLapShown = 1;
  FormatLapTime(m_Shown.bestLap, sizeof m_Shown.bestLap, best);
  m_pTimerDigits->SetColour(WithAlpha(kBlack, alpha));
  m_pTimerDigits->SetPen(60.0f, 131.0f);
  SetLapTime(best);
  m_pTimerDigits->SetColour(WithAlpha(kWhite, alpha));
  m_pTimerDigits->SetPen(59.0f, 130.0f);
  SetLapTime(best);
}

void hud_PlayerHud::DrawDelta(int now) {
  const Readout& r = m_Readout;
  const int t = now - r.lapStart;
  // The delta shows only while lapDelta is set and for a lap's first 10 s, sliding in over 160 ms
  // and out over the last 160 ms; at t 9920 x is -80 * 51 / 160 = -25.
  if (r.lapDelta == 0 || t >= 10000) return;
  int x = 0;
  if (t < 160) x = t * 51 / 160 - 51;
  if (t > 9840) x = -(t - 9840) * 51 / 160;
  gfx_RenderQueue::SetTexture(hud_Resources::Get()->HudBitsC());
  TimerBackdrop(x, 147, 176);
  float alpha = 1.0f;
  if (t < 160) {
    alpha = 0.0f;
  } else if (t < 320) {
    alpha = static_cast<float>(t - 160) * 0.006f;
  } else if (t > 9840) {
    alpha = 0.0f;
  } else if (t > 9681) {
    alpha = static_cast<float>(9840 - t) * 0.006f;
  }
  const int magnitude = r.lapDelta < 0 ? -r.lapDelta : r.lapDelta;
  const char* sign = r.lapDelta > 0 ? "+" : "-";
  char text[16];  // a lap time is ten characters: with the sign it fits the shown text
  FormatLapTime(text, sizeof text, magnitude);
  std::snprintf(m_Shown.delta, sizeof m_Shown.delta, "%s%s", text, sign);
  m_pTimerDigits->SetColour(WithAlpha(kBlack, alpha));
  m_pTimerDigits->SetPen(60.0f, 156.0f);
  m_pTimerDigits->Printf("%s", m_Shown.delta);
  m_pTimerDigits->SetColour(WithAlpha(kWhite, alpha));
  m_pTimerDigits->SetPen(59.0f, 155.0f);
  m_pTimerDigits->Printf("%s", m_Shown.delta);
}

void hud_PlayerHud::DrawBoxes() {
  const Readout& r = m_Readout;
  hud_Resources* res = hud_Resources::Get();
  gfx_RenderQueue::SetTexture(res->HudBitsA());
  gfx_RenderQueue::Call(m_pListD);
  int lap = 0, total = 0;
  LapBox(r, lap, total);
  m_Shown.lap = lap;
  m_Shown.total = total;
  m_pLargeDigits->SetSpacing(-1.0f);
  m_pLargeDigits->SetPen(57.0f, 34.0f);
  m_pLargeDigits->Printf("%02d", lap);
  const int kind = r.sessionKind;
  // In time attack the total shows unless attemptMode is 1; otherwise it shows only for kinds 0,
  // 5, 7 and above 10.
  const bool totalShown = r.timeAttack ? r.attemptMode != 1 : (kind == 5 || kind == 7 || kind > 10 || kind == 0);
  if (totalShown) {
    m_Shown.totalShown = 1;
    m_pSmallDigits->SetPen(93.0f, 52.0f);
    m_pSmallDigits->Printf("%02d", total);
  }
  gfx_RenderQueue::SetTexture(res->HudBitsE());
  // The second strip swaps u0 and u1, mirroring the first for the POS side.
  const hud_Sprite strips[2] = {{98, 24, 151, 42, 6, 60, 60, 42, hud_kNeutral},
                                {360, 24, 413, 42, 60, 60, 6, 42, hud_kNeutral}};
  hud_DrawSprites(strips, 2);
  m_pMainText->SetSpacing(1.0f);
  m_pMainText->SetColour(kWhite);
  m_pMainText->SetAlignment(2);
  m_pMainText->SetPen(142.0f, 28.0f);
  m_pMainText->SetText("LAP");
  m_pMainText->SetAlignment(0);
  m_pMainText->SetPen(368.0f, 28.0f);
  m_pMainText->SetText("POS");
}

void hud_PlayerHud::DrawRecordBox() {
  const Readout& r = m_Readout;
  // A null entry name counts as empty, and its measured width extends the record box leftward from
  // x 451.
  const char* entry = r.entryName != nullptr ? r.entryName : "";
  const int w = static_cast<int>(m_pMainText->GetWidth(entry));
  gfx_RenderQueue::SetTexture(hud_Resources::Get()->HudBitsC());
  const hud_Sprite box[6] = {
      {442 - w, 21, 451 - w, 53, 78, 30, 86, 61, hud_kNeutral}, {451 - w, 21, 451, 53, 87, 30, 94, 61, hud_kNeutral},
      {451, 21, 467, 53, 95, 30, 110, 61, hud_kNeutral},        {467, 21, 489, 53, 111, 30, 115, 61, hud_kNeutral},
      {489, 21, 496, 53, 116, 30, 122, 61, hud_kNeutral},       {496, 21, 512, 53, 123, 30, 127, 61, hud_kNeutral},
  };
  hud_DrawSprites(box, 6);
  m_pMainText->SetColour(kWhite);
  m_pMainText->SetAlignment(1);
  m_pMainText->SetPen(478.0f, 28.0f);
  // At most three characters of the team name are printed.
  m_pMainText->Printf("%.3s", r.teamName != nullptr ? r.teamName : "");
  m_pMainText->SetColour(kGold);
  m_pMainText->SetAlignment(2);
  m_pMainText->SetPen(452.0f, 37.0f);
  m_pMainText->SetText(entry);
}

void hud_PlayerHud::DrawDiagram() {
  const Readout& r = m_Readout;
  hud_Resources* res = hud_Resources::Get();
  // The option reminder while the car's option flag is clear.
  if (r.optionFlag == 0) {
    m_Shown.reminder = 1;
    TextObject* t = m_pMainText;
    t->SetAlignment(0);
    t->SetSpacing(0.0f);
    t->SetColour(kBlack);
    t->SetPen(22.0f, 366.0f);
    t->SetTextId(847, 0);
    const int lap = r.lapNumber == 0 ? 1 : r.lapNumber;
    // d is the target lap minus the current lap, with lap 0 taken as 1. d of 0, -1 or -2 adds a
    // second reminder line; any other d shows the first line alone.
    const int d = r.targetLap - lap;
    const int second = d == 0 ? 848 : (d == -1 ? 849 : (d == -2 ? 850 : 0));
    if (second != 0) {
      t->SetPen(22.0f, 376.0f);
      t->SetTextId(second, 0);
    }
    t->Draw(-1.0f, 0.0f, nullptr);
    t->Draw(1.0f, 0.0f, nullptr);
    t->Draw(0.0f, -2.0f, nullptr);
    t->Draw(0.0f, 2.0f, nullptr);
    // From d -2 down, the final draw blinks red, flipping every quarter second of clientTime; the
    // four black draws before it form the outline.
    const bool red = d <= -2 && (static_cast<int>(r.clientTime * 4.0f) & 1) != 0;
    t->SetColourAll(red ? 0xFFFF0000u : kWhite);
    t->Draw(0.0f, 0.0f, nullptr);
    t->Clear();
    t->SetSpacing(1.0f);
  }
  // The outline in the pit-signal tint, every channel halved.
  m_Shown.diagram = 1;
  // Shifting right halves each byte, and the mask drops the bit each byte took from the one above:
  // 0xFF8040FF gives 0x7F40207F.
  m_Tint = (r.pitSignal >> 1) & 0x7F7F7F7Fu;
  hud_Sprite outline[4];
  for (int i = 0; i < 4; ++i) {
    outline[i] = kOutline[i];
    outline[i].colour = m_Tint;
  }
  gfx_RenderQueue::SetTexture(res->HudBitsD());
  hud_DrawSprites(outline, 4);
  // The damage lights from the part-state word and the failures.
  const int p = r.partState;
  // failure counts from 1 here: fail(1) reads failure[0].
  auto fail = [&](int n) { return r.failure[n - 1] != 0; };
  // A light is on when its partState bit is clear or its failure is set; entries given as false
  // always show off.
  const bool on[15] = {
      (p & 0x10) == 0,       false, r.partState2 != 0,       (p & 0x04) == 0 || fail(3),  // G1-G4
      (p & 0x01) == 0 || fail(1), fail(5), fail(6), (p & 0x02) == 0 || fail(2),        // H1-H4
      false, false, fail(8), fail(7), (p & 0x20) == 0,                                 // H5-H9
      false, (p & 0x08) == 0 || fail(4),                                               // I1-I2
  };
  for (int i = 0; i < 15; ++i) m_Shown.lights[i] = on[i] ? kLightOn : kLightOff;
  hud_Sprite g[4], h[9], lightsI[2];
  for (int i = 0; i < 4; ++i) g[i] = kLightsG[i], g[i].colour = m_Shown.lights[i];
  for (int i = 0; i < 9; ++i) h[i] = kLightsH[i], h[i].colour = m_Shown.lights[4 + i];
  for (int i = 0; i < 2; ++i) lightsI[i] = kLightsI[i], lightsI[i].colour = m_Shown.lights[13 + i];
  gfx_RenderQueue::SetTexture(res->HudBitsA());
  hud_DrawSprites(g, 4);
  gfx_RenderQueue::SetTexture(res->HudBitsB());
  hud_DrawSprites(h, 9);
  gfx_RenderQueue::SetTexture(res->HudBitsC());
  hud_DrawSprites(lightsI, 2);
}

// Six slices of one row of HUD bits C build a panel from x + 1 to x + 105; v0 and v1 pick the row,
// so the ahead and behind panels differ only in rows and y.
void hud_PlayerHud::DrawPanelSprites(int x, int y0, int y1, int v0, int v1) {
  gfx_RenderQueue::SetTexture(hud_Resources::Get()->HudBitsC());
  const hud_Sprite s[6] = {
      {x + 1, y0, x + 10, y1, 78, v0, 86, v1, hud_kNeutral},   {x + 10, y0, x + 44, y1, 87, v0, 94, v1, hud_kNeutral},
      {x + 44, y0, x + 60, y1, 95, v0, 110, v1, hud_kNeutral}, {x + 60, y0, x + 82, y1, 111, v0, 115, v1, hud_kNeutral},
      {x + 82, y0, x + 89, y1, 116, v0, 122, v1, hud_kNeutral}, {x + 89, y0, x + 105, y1, 123, v0, 127, v1, hud_kNeutral},
  };
  hud_DrawSprites(s, 6);
}

// Shadow at (x + 1, y + 1), then text at (x, y). The alignment returns to 0 afterwards, the value
// Draw sets for the lap timers.
void hud_PlayerHud::DrawGap(int x, int y, float alpha, const char* text) {
  m_pTimerDigits->SetAlignment(2);
  m_pTimerDigits->SetColour(WithAlpha(kBlack, alpha));
  m_pTimerDigits->SetPen(static_cast<float>(x + 1), static_cast<float>(y + 1));
  m_pTimerDigits->SetText(text);
  m_pTimerDigits->SetColour(WithAlpha(kWhite, alpha));
  m_pTimerDigits->SetPen(static_cast<float>(x), static_cast<float>(y));
  m_pTimerDigits->SetText(text);
  m_pTimerDigits->SetAlignment(0);
}

void hud_PlayerHud::DrawBehindPanel(int now) {
  Readout& r = m_Readout;
  GapRecord& rec = r.behind;
  if (rec.driver == nullptr) return;
  // T, from BehindDuration, is the panel's life for this gap. The panel slides in from x 512 to
  // 407 over 160 ms and back out over its last 160 ms; s 80 gives x 512 - 52 = 460.
  const int s = now - rec.time;
  const int T = BehindDuration(rec.gap);
  int x = s < 160 ? 512 - s * 105 / 160 : 407;
  if (s > T - 160) x = 407 + (s + 160 - T) * 105 / 160;
  const float alpha = s < 320 ? 0.0f : (s <= T - 160 ? 1.0f : 0.0f);
  char text[32];
  bool clear = false;
  // With a gap known, the text is the laps apart, the gap time or the over-a-minute form, and the
  // record is cleared once s passes T.
  if (rec.gap != 0) {
    if (rec.lapsApart != 0) {
      std::snprintf(text, sizeof text, "+%d LAPS", rec.lapsApart);
    } else if (rec.gap < 60000) {
      FormatLapTime(text, sizeof text, rec.gap);
    } else {
      std::snprintf(text, sizeof text, "01.00:000+");
    }
    clear = s > T;
  } else {
    // Until the car behind crosses the line the panel counts up from this car's.
    if (s < 60000) {
      FormatLapTime(text, sizeof text, now - r.lapStart);
    } else {
      std::snprintf(text, sizeof text, "01.00:000+");
    }
    int gap = 0;
    // The gap is captured only while the car behind is on this car's lap: it is this lap's elapsed
    // time, capped at 60000. After 60 s of display it becomes 60000 regardless. Once set, later
    // frames take the known-gap branch.
    if (rec.lapNumber == r.lapNumber) gap = now - r.lapStart < 60000 ? now - r.lapStart : 60000;
    if (s > 59999) gap = 60000;
    if (gap != 0) {
      rec.gap = gap;
      if (m_pRecords != nullptr) m_pRecords->SetBehindGap(gap);
    }
  }
  // Only at the very start of the slide-in and at the end of the slide-out is x 512 or more, and
  // then nothing is drawn.
  if (x < 512) {
    m_Shown.behindX = x;
    m_Shown.behindAlpha = alpha;
    std::snprintf(m_Shown.behindGap, sizeof m_Shown.behindGap, "%s", text);
    DrawPanelSprites(x, 154, 185, 63, 93);
    m_pMainText->SetColour(kWhite);
    m_pMainText->SetAlignment(1);
    m_pMainText->SetPen(static_cast<float>(x + 71), 169.0f);
    m_pMainText->Printf("%.3s", rec.team != nullptr ? rec.team : "");
    m_pMainText->SetColour(kGold);
    m_pMainText->SetAlignment(2);
    m_pMainText->SetPen(static_cast<float>(x + 45), 162.0f);
    m_pMainText->Printf("%.4s", rec.driver);
    DrawGap(x, 155, alpha, text);
  }
  // Both the readout's record and the records' copy are reset, so the panel does not return next
  // frame.
  if (clear) {
    rec = GapRecord();
    if (m_pRecords != nullptr) m_pRecords->ClearBehindRecord();
  }
}

void hud_PlayerHud::DrawAheadPanel(int now) {
  Readout& r = m_Readout;
  GapRecord& rec = r.ahead;
  if (rec.driver == nullptr) return;
  const int s = now - rec.time;
  // The ahead panel has a fixed life: it slides in over 160 ms and out after 11840 ms, fading in
  // from 160 to 320 ms and out from 11680 to 11840 ms.
  int x = s < 160 ? 512 - s * 105 / 160 : 407;
  if (s > 11840) x = 407 + (s - 11840) * 105 / 160;
  float alpha = 0.0f;
  if (s < 160) {
    alpha = 0.0f;
  } else if (s < 320) {
    alpha = static_cast<float>(s - 160) * 0.006f;
  } else if (s <= 11680) {
    alpha = 1.0f;
  } else if (s <= 11840) {
    alpha = static_cast<float>(11840 - s) * 0.006f;
  }
  char text[32];
  // Laps apart take precedence over a gap. Without either, the time since this car's lap start
  // shows for 10 s, and then the gap is fixed at 10000.
  if (rec.lapsApart != 0) {
    std::snprintf(text, sizeof text, "-%d LAPS", rec.lapsApart);
  } else if (rec.gap != 0) {
    FormatLapTime(text, sizeof text, rec.gap);
  } else if (s < 10000) {
    // No gap yet: the time since this car's lap start.
    FormatLapTime(text, sizeof text, now - r.lapStart);
  } else {
    // mend: the text shown here was "70.10:000+" under a shadow of "80.10:000+", two
    // made-up times. The gap becomes 10 s and the panel says "over 10 s".
    std::snprintf(text, sizeof text, "00.10:000+");
    rec.gap = 10000;
    if (m_pRecords != nullptr) m_pRecords->SetAheadGap(10000);
  }
  if (x <= 511) {
    m_Shown.aheadX = x;
    m_Shown.aheadAlpha = alpha;
    std::snprintf(m_Shown.aheadGap, sizeof m_Shown.aheadGap, "%s", text);
    DrawPanelSprites(x, 96, 128, 30, 61);
    m_pMainText->SetColour(kWhite);
    m_pMainText->SetAlignment(1);
    m_pMainText->SetPen(static_cast<float>(x + 71), 103.0f);
    m_pMainText->Printf("%.3s", rec.team != nullptr ? rec.team : "");
    m_pMainText->SetColour(kGold);
    m_pMainText->SetAlignment(2);
    m_pMainText->SetPen(static_cast<float>(x + 45), 112.0f);
    m_pMainText->Printf("%.4s", rec.driver);
    DrawGap(x, 105, alpha, text);
  }
  // While the client is not paused, rec.time moves on by one per draw, and the new value goes to
  // the records.
  if (!r.clientPaused) {
    rec.time += 1;
    if (m_pRecords != nullptr) m_pRecords->SetAheadTime(rec.time);
  }
  // Once now is more than 12 s past rec.time, the record is cleared here and in the records.
  if (now - rec.time > 12000) {
    rec = GapRecord();
    if (m_pRecords != nullptr) m_pRecords->ClearAheadRecord();
  }
}

void hud_PlayerHud::DrawSectorSplit(int now) {
  Readout& r = m_Readout;
  // The split shows for 7 s after sectorArrival. At the end sectorShow is cleared in the readout
  // and the records, and the blink counter restarts at 0 for the next split.
  if (!r.sectorShow || now - r.sectorArrival >= 7000) {
    if (r.sectorShow) {
      r.sectorShow = 0;
      if (m_pRecords != nullptr) m_pRecords->EndSectorShow();
    }
    m_SectorBlink = 0;
    return;
  }
  m_Shown.sectorShown = 1;
  const int d = r.sectorTime - r.sectorBest;
  gfx_RenderQueue::SetTexture(hud_Resources::Get()->HudBitsC());
  const hud_Sprite lower[2] = {{505, 135, 527, 164, 62, 1, 60, 29, hud_kNeutral},
                               {470, 135, 505, 164, 94, 1, 60, 29, hud_kNeutral}};
  // The lower backdrop appears only when the sector time differs from the best; a difference of 0
  // formats as a blank.
  if (d != 0) hud_DrawSprites(lower, 2);
  SectorText(m_Shown.sectorDiff, sizeof m_Shown.sectorDiff, d);
  TextObject* t = m_pTimerDigits;
  t->SetAlignment(2);
  // A faster sector blinks, 30 frames on and 12 off.
  bool shown = true;
  if (d < 0) {
    // m_SectorBlink counts frames 0 to 41: shown at 0 to 29, hidden at 30 to 41, then back to 0.
    shown = m_SectorBlink < 30;
    if (++m_SectorBlink > 41) m_SectorBlink = 0;
  }
  if (shown) {
    m_Shown.sectorDiffShown = 1;
    t->SetColour(kBlack);
    t->SetPen(464.0f, 141.0f);
    t->SetText(m_Shown.sectorDiff);
    t->SetColour(kWhite);
    t->SetPen(465.0f, 140.0f);
    t->SetText(m_Shown.sectorDiff);
  }
  const hud_Sprite upper[2] = {{505, 110, 527, 139, 62, 1, 60, 29, hud_kNeutral},
                               {470, 110, 505, 139, 94, 1, 60, 29, hud_kNeutral}};
  hud_DrawSprites(upper, 2);
  SectorBestText(m_Shown.sectorBest, sizeof m_Shown.sectorBest, r.sectorBest);
  t->SetColour(kBlack);
  t->SetPen(464.0f, 116.0f);
  t->SetText(m_Shown.sectorBest);
  t->SetColour(kWhite);
  t->SetPen(465.0f, 115.0f);
  t->SetText(m_Shown.sectorBest);
  // The timer digits are drawn and cleared here, after Draw's own pass, and their alignment
  // returns to 0.
  t->Draw(0.0f, 0.0f, nullptr);
  t->Clear();
  t->SetAlignment(0);
}

void hud_PlayerHud::DrawBanner(int textId) {
  m_Shown.banner = textId;
  gfx_RenderQueue::SetTexture(hud_Resources::Get()->HudBitsB());
  // Half the banner text's width plus 4 sets the stretched middle around x 256, with an 8-pixel
  // cap on each side; a 100-pixel text gives b 54, spanning x 194 to 318.
  const float w = m_pBanner->GetTextIdWidth(textId, 0);
  const int b = static_cast<int>(w * 0.5f + 4.0f);
  const hud_Sprite strip[3] = {{248 - b, 140, 256 - b, 164, 0, 102, 8, 125, hud_kNeutral},
                               {256 - b, 140, 256 + b, 164, 9, 102, 12, 125, hud_kNeutral},
                               {256 + b, 140, 264 + b, 164, 8, 102, 0, 125, hud_kNeutral}};
  hud_DrawSprites(strip, 3);
  // m_pBanner is used only here, cleared before and after its single draw.
  m_pBanner->Clear();
  m_pBanner->SetColour(kBlack);
  m_pBanner->SetAlignment(1);
  m_pBanner->SetPen(256.0f, 148.0f);
  m_pBanner->SetTextId(textId, 0);
  m_pBanner->Draw(0.0f, 0.0f, nullptr);
  m_pBanner->Clear();
}
