/*
 * Runs the pit board. Begin takes a crew request and sets the kind, opening state and fuel target;
 * the pad handlers then move the choice or the selected fuel. Draw renders the frame, the request
 * text, the choice or fuel strip and the stop timer from m_Frame. m_State holds the state (0
 * hidden to 3 fuel), and m_Latch makes a choice step or a select act once until ReleaseButton
 * clears it. A function pointer shared by every board supplies the trackside clock's pause at each
 * draw.
 */
#include "hud/hud_PitBoard.h"

#include <cstdio>

#include "hud/hud_GaugePanel.h"
#include "hud/hud_Resources.h"
#include "hud/hud_Sprites.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/text/TextObject.h"
#include "render/texture/gfx_TextureCache.h"

namespace {

constexpr u32 kHalfWhite = hud_Rgba(128, 128, 128, 128);
constexpr u32 kWhite = hud_Rgba(128, 128, 128, 128);

// The requests' texts and the states they open in, by kind.
constexpr int kTexts[8] = {837, 839, 838, 840, 841, 836, 842, 843};
// Indexed by the same kind: kinds 0, 3 and 6 open on the plain request, 5 and 7 on the choice, and
// 1, 2 and 4 on fuel.
constexpr int kStates[8] = {1, 3, 3, 1, 3, 2, 1, 2};

// The request text four times in black around its place, then white in place.
void DrawOutlined(TextObject* t) {
  // The four offset draws use the colour the caller set, black in Draw, to form the outline.
  // SetColourAll then turns the glyphs white for the final centred draw.
  t->Draw(-1.0f, 0.0f, nullptr);
  t->Draw(1.0f, 0.0f, nullptr);
  t->Draw(0.0f, -2.0f, nullptr);
  t->Draw(0.0f, 2.0f, nullptr);
  t->SetColourAll(0xFFFFFFFFu);
  t->Draw(0.0f, 0.0f, nullptr);
}

// Shared by every board: null until SetTrackClockPaused, and ForgetMachine sets it back to null.
int (*s_TrackClockPaused)() = nullptr;

}  // namespace

void hud_PitBoard::SetTrackClockPaused(int (*paused)()) { s_TrackClockPaused = paused; }

void hud_PitBoard::ForgetMachine() { s_TrackClockPaused = nullptr; }

// Render layer 25. Each of the four texts holds 100 glyphs, and each board texture is loaded
// through the texture cache and its reference released in the destructor.
hud_PitBoard::hud_PitBoard() : scn_Renderable(25) {
  hud_Resources* r = hud_Resources::Get();
  m_pLabel = new TextObject(r->HudLabelFont(), 0xFFFFFFFFu, 100, 0.0f, 0.0f);
  m_pDigits = new TextObject(r->SevenSegmentSmallFont(), 0xFFFFFFFFu, 100, 0.0f, 0.0f);
  m_pRequest = new TextObject(r->MicrobusFont(), 0xFFFFFFFFu, 100, 0.0f, 0.0f);
  m_pTimer = new TextObject(r->SevenSegmentTimersFont(), 0xFFFFFFFFu, 100, 0.0f, 0.0f);
  m_pBoardA = gfx_TextureCache::Get()->Load("skins\\textures\\pithuda.tga", -1);
  m_pBoardB = gfx_TextureCache::Get()->Load("skins\\textures\\pithudb.tga", -1);
}

hud_PitBoard::~hud_PitBoard() {
  // ReleaseRef takes the pointer's address; a texture that failed to load is null and is skipped.
  if (m_pBoardA != nullptr) gfx_TextureCache::Get()->ReleaseRef(&m_pBoardA);
  if (m_pBoardB != nullptr) gfx_TextureCache::Get()->ReleaseRef(&m_pBoardB);
  delete m_pLabel;
  delete m_pDigits;
  delete m_pRequest;
  delete m_pTimer;
}

// Kinds outside 0 to 7 give text 0, which Draw takes as no request text, and open in state 2.
int hud_PitBoard::RequestText(int kind) { return kind >= 0 && kind < 8 ? kTexts[kind] : 0; }

int hud_PitBoard::OpeningState(int kind) { return kind >= 0 && kind < 8 ? kStates[kind] : 2; }

float hud_PitBoard::CarriedLaps(float fuel, float fuelPerLap) {
  // mend: the carried fuel was divided by the track's fuel use per lap unchecked; a
  // track that uses none (FuelPerLap 0) carries the most a board shows.
  if (!(fuelPerLap > 0.0f)) return fuel > 0.0f ? 40.0f : 0.0f;
  return fuel / fuelPerLap;
}

// target starts as the session's laps left. With a pit plan it becomes the laps to the first
// planned stop after the current lap. Example: laps 50, lap 10 and plan {2, 8, 25} give 25 - 10 =
// 15. The result is never below the laps already carried.
float hud_PitBoard::TargetLaps(const Request& q) {
  int target = q.laps - q.lapNumber;
  if (q.pitPlan != nullptr && q.pitPlan[0] > 0) {
    // At most 51 plan entries are read after the count.
    const int stops = q.pitPlan[0] < 51 ? q.pitPlan[0] : 51;
    for (int k = 1; k <= stops; ++k) {
      if (q.pitPlan[k] > q.lapNumber) {
        target = q.pitPlan[k] - q.lapNumber;
        break;
      }
    }
  }
  const float carried = CarriedLaps(q.fuel, q.fuelPerLap);
  return static_cast<float>(target) < carried ? carried : static_cast<float>(target);
}

void hud_PitBoard::Begin(const Request& request) {
  m_Kind = request.kind;
  m_Active = 1;
  // Begin zeroes the stop timer and its fade, so each stop counts from zero; m_Choice, m_Marker
  // and m_Latch keep their values.
  m_StopStart = m_StopEnd = m_TimerAlpha = 0.0f;
  m_FuelPerLap = request.fuelPerLap;
  m_State = OpeningState(request.kind);
  m_TargetFuel = TargetLaps(request);
  // The selection starts at the target, and OnUp and OnDown then move it by one lap.
  m_SelectedFuel = m_TargetFuel;
}

void hud_PitBoard::Hide() {
  m_State = 0;
  m_Active = 0;
}

// Compares against the fuel in the latest m_Frame, so the answer is current only if the owner
// updated the frame this tick.
int hud_PitBoard::IsFuelDone() const { return m_SelectedFuel <= CarriedLaps(m_Frame.fuel, m_FuelPerLap) ? 1 : 0; }

void hud_PitBoard::OnSelect() {
  // Only a fresh press in the choice state acts: kind 5 moves on to fuel, kind 7 back to the
  // request, and other kinds only latch.
  if (m_State != 2 || m_Latch) return;
  if (m_Kind == 5) m_State = 3;
  if (m_Kind == 7) m_State = 1;
  m_Latch = 1;
}

void hud_PitBoard::OnUp() {
  // In the choice state the latch allows one step per press, keeping m_Choice within 0 to 2. In
  // the fuel state the latch is not checked, so every call adds a lap, capped at 40.
  if (m_State == 2 && !m_Latch) {
    if (m_Choice < 2) {
      ++m_Choice;
      m_Latch = 1;
    }
  } else if (m_State == 3) {
    m_SelectedFuel += 1.0f;
    if (m_SelectedFuel > 40.0f) m_SelectedFuel = 40.0f;
  }
}

void hud_PitBoard::OnDown() {
  if (m_State == 2 && !m_Latch) {
    if (m_Choice > 0) {
      --m_Choice;
      m_Latch = 1;
    }
  } else if (m_State == 3) {
    // The floor is the fuel already carried, not below 0. With 12.5 laps carried and 13 selected,
    // one press gives 12.5.
    float lowest = CarriedLaps(m_Frame.fuel, m_FuelPerLap);
    if (lowest < 0.0f) lowest = 0.0f;
    m_SelectedFuel -= 1.0f;
    if (m_SelectedFuel < lowest) m_SelectedFuel = lowest;
  }
}

void hud_PitBoard::Pad(float select, float up, float down) {
  // Select wins over down and down over up. The latch is released only when none of them passes
  // 0.2, so in the choice state a press held across frames acts once.
  if (select > 0.2f) {
    OnSelect();
  } else if (down > 0.2f) {
    OnDown();
  } else if (up > 0.2f) {
    OnUp();
  } else {
    ReleaseButton();
  }
}

void hud_PitBoard::Draw() {
  m_Drew = 0;
  // mend: the board's word for the trackside clock was never written, so the board
  // went on drawing (and its timer counting) while the race stood still under the pause
  // menu; it follows the clock.
  if (s_TrackClockPaused != nullptr) m_Frame.timerPaused = s_TrackClockPaused();
  const Frame& f = m_Frame;
  // A pause, the chequered flag or a missing car hides the board before anything is queued,
  // leaving m_Drew 0.
  if (f.timerPaused || f.chequered || !f.hasCar) return;
  if (!m_Active || m_State == 0) return;
  m_Drew = 1;
  // The board's frame in the choice and the fuel states.
  if (m_State == 2 || m_State == 3) {
    gfx_RenderQueue::SetTexture(m_pBoardA);
    const hud_Sprite a[3] = {{160, 250, 248, 289, 40, 10, 128, 50, kHalfWhite},
                             {184, 289, 216, 326, 96, 50, 120, 86, kHalfWhite},
                             {216, 289, 248, 326, 120, 50, 127, 86, kHalfWhite}};
    hud_DrawSprites(a, 3);
    gfx_RenderQueue::SetTexture(m_pBoardB);
    const hud_Sprite b[2] = {{248, 250, 376, 289, 0, 10, 128, 50, kHalfWhite},
                             {248, 289, 376, 326, 0, 50, 128, 86, kHalfWhite}};
    hud_DrawSprites(b, 2);
  }
  // The request, in every state.
  m_pRequest->Clear();
  const int text = RequestText(m_Kind);
  if (text != 0) {
    m_pRequest->SetColour(0xFF000000u);
    m_pRequest->SetAlignment(1);
    m_pRequest->SetPen(260.0f, 220.0f);
    m_pRequest->SetTextId(text, 0);
    DrawOutlined(m_pRequest);
    m_pRequest->Clear();
  }
  m_pLabel->Clear();
  m_pLabel->SetAlignment(2);
  m_pLabel->SetColour(0xFFFFFFFFu);
  m_pLabel->SetPen(272.0f, 308.0f);
  if (m_State == 2) {
    gfx_RenderQueue::SetTexture(m_pBoardA);
    // Three fixed sprites mark the options at x 176, 238 and 300, 62 apart. m_Marker and m_Choice
    // place the movable sprites at 170 + 62 * index, and the label's text id is 844 plus the
    // choice.
    const hud_Sprite s[4] = {{176, 266, 182, 272, 32, 47, 37, 55, kWhite},
                             {238, 266, 244, 272, 32, 47, 37, 55, kWhite},
                             {300, 266, 306, 272, 32, 47, 37, 55, kWhite},
                             {m_Marker * 62 + 170, 260, m_Marker * 62 + 187, 279, 13, 17, 29, 37, kWhite}};
    hud_DrawSprites(s, 4);
    gfx_RenderQueue::SetTexture(m_pBoardB);
    const int x = m_Choice * 62 + 170;
    const hud_Sprite sel[2] = {{x, 259, x + 19, 280, 22, 87, 43, 115, kWhite}, {x, 259, x + 19, 280, 22, 87, 43, 115, kWhite}};
    hud_DrawSprites(sel, 2);
    m_pLabel->SetTextId(844 + m_Choice, 0);
  } else if (m_State == 3) {
    gfx_RenderQueue::SetTexture(m_pBoardA);
    // Screen x is laps * 3.8 + 172, so 0 laps sits at 172 and 40 laps at 324, inside the frame
    // drawn from 169 to 330.
    const int selected = static_cast<int>(m_SelectedFuel * 3.8f + 172.0f);
    const int target = static_cast<int>(m_TargetFuel * 3.8f + 172.0f);
    hud_Sprite s[9] = {
        {169, 256, 214, 283, 2, 90, 47, 117, kWhite},   {222, 268, 254, 272, 53, 102, 85, 105, kWhite},
        {260, 268, 292, 272, 53, 102, 85, 105, kWhite}, {288, 268, 320, 272, 44, 102, 76, 105, kWhite},
        {320, 256, 330, 283, 10, 90, 2, 117, kWhite},   {selected, 255, selected + 3, 284, 2, 11, 4, 41, kWhite},
        {target, 255, target + 3, 284, 35, 10, 37, 42, kWhite},
    };
    int n = 7;
    // The carried fuel, as a fraction of 40 laps.
    float a = CarriedLaps(m_Frame.fuel, m_FuelPerLap) * 0.025f;
    if (a < 0.0f) a = 1.0f;
    if (a > 1.0f) a = 1.0f;
    // b is the strip's width, from 9 when empty to 161 when full. For example, 20 laps carried
    // gives a = 0.5 and b = 85.
    const int b = static_cast<int>(a * 152.0f + 9.0f);
    hud_Sprite strip[3];
    int stripCount = 0;
    // A wide strip is a left cap, a stretched middle and a right cap ending at b + 165. A strip
    // under 32 pixels is two halves of b / 2 each, sampled from both ends of the texture.
    if (b >= 32) {
      strip[0] = {165, 258, 181, 281, 2, 59, 18, 86, kWhite};
      strip[1] = {181, 258, 181 + b - 32, 281, 16, 59, 14, 86, kWhite};
      strip[2] = {b + 149, 258, b + 165, 281, 65, 59, 81, 86, kWhite};
      stripCount = 3;
    } else {
      const int c = b / 2;
      strip[0] = {165, 258, 165 + c, 281, 2, 59, c + 2, 86, kHalfWhite};
      strip[1] = {165 + c, 258, 165 + 2 * c, 281, 81 - c, 59, 81, 86, kHalfWhite};
      stripCount = 2;
    }
    for (int i = 0; i < stripCount; ++i) s[n++] = strip[i];
    hud_DrawSprites(s, n);
    m_pDigits->Clear();
    m_pDigits->SetAlignment(0);
    const int shown[2] = {static_cast<int>(m_SelectedFuel), static_cast<int>(m_TargetFuel)};
    const int x0[2] = {337, 334}, y0[2] = {260, 283};
    // The selected fuel prints on the upper row at (337, 260) and the target on the lower row at
    // (334, 283), each in its own colour.
    const u32 colour[2] = {0xFFFFFFFFu, 0xFFFFFF00u};
    for (int k = 0; k < 2; ++k) {
      // Each value shows as three digits: negatives as 000, values above 999 wrapped. 12.7 laps
      // truncates to 12 and prints 0, 1, 2, each pen 10 pixels right of the last.
      const int v = shown[k] < 0 ? 0 : shown[k] % 1000;
      const int digits[3] = {v / 100, (v / 10) % 10, v % 10};
      m_pDigits->SetColour(colour[k]);
      for (int d = 0; d < 3; ++d) {
        m_pDigits->SetPen(static_cast<float>(x0[k] + 10 * d), static_cast<float>(y0[k]));
        m_pDigits->Printf("%d", digits[d]);
      }
    }
    m_pDigits->Draw(0.0f, 0.0f, nullptr);
    m_pDigits->Clear();
    m_pLabel->SetTextId(851, 0);
  }
  m_pLabel->Draw(0.0f, 0.0f, nullptr);
  m_pLabel->Clear();
  // The timer is drawn whenever the board draws, in each of states 1 to 3.
  DrawTimer();
}

void hud_PitBoard::DrawTimer() {
  // The timer fades in by 0.01 per draw, reaching full after 100 draws; Begin sets it back to 0.
  m_TimerAlpha += 0.01f;
  if (m_TimerAlpha > 1.0f) m_TimerAlpha = 1.0f;
  float elapsed = 0.0f;
  // A stopped timer shows the fixed stop length, a running one the time since StartTimer on the
  // frame's client clock, and an unstarted one zero. A start at exactly client time 0 reads as
  // unstarted.
  if (m_StopEnd != 0.0f) {
    elapsed = m_StopEnd - m_StopStart;
  } else if (m_StopStart != 0.0f) {
    elapsed = m_Frame.clientTime - m_StopStart;
  }
  // The client clock counts seconds here: 12.345 becomes 12345 ms for FormatLapTime.
  int ms = static_cast<int>(elapsed * 1000.0f);
  if (ms < 0) ms = 0;
  hud_GaugePanel::FormatLapTime(m_TimerText, sizeof m_TimerText, ms);
  const int alpha = static_cast<int>(128.0f * m_TimerAlpha);
  const u32 c = hud_Rgba(128, 128, 128, alpha);
  gfx_RenderQueue::SetTexture(hud_Resources::Get()->HudBitsC());
  const hud_Sprite s[6] = {{473, 400, 482, 432, 78, 30, 86, 61, c},  {482, 400, 516, 432, 87, 30, 94, 61, c},
                           {516, 400, 532, 432, 95, 30, 110, 61, c}, {532, 400, 554, 432, 111, 30, 115, 61, c},
                           {554, 400, 561, 432, 116, 30, 122, 61, c}, {561, 400, 577, 432, 123, 30, 127, 61, c}};
  hud_DrawSprites(s, 6);
  // The text alpha is the fade scaled to 255 in the top byte, while the sprites count 128 as full.
  const u32 a = static_cast<u32>(static_cast<int>(255.0f * m_TimerAlpha)) << 24;
  m_pTimer->Clear();
  m_pTimer->SetSpacing(-0.25f);
  m_pTimer->SetAlignment(2);
  // The shadow goes first at (473, 411) with only the alpha byte set. The same text then goes in
  // white one pixel up and left, and both are drawn in one pass.
  m_pTimer->SetColour(a);
  m_pTimer->SetPen(473.0f, 411.0f);
  m_pTimer->SetText(m_TimerText);
  m_pTimer->SetColour(a | 0x00FFFFFFu);
  m_pTimer->SetPen(472.0f, 410.0f);
  m_pTimer->SetText(m_TimerText);
  m_pTimer->Draw(0.0f, 0.0f, nullptr);
  m_pTimer->Clear();
}
