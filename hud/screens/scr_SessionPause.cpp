/*
 * Draws the session pause screen and turns pad and wheel input into a chosen button. The
 * constructor loads the seven bitmaps through LoadButtons, whose Reset marks the table for a
 * rebuild. Each visible Draw either rebuilds the table or replays the last one, then adds the
 * clock, the buttons and the captions, and reinstalls the screen's input handler table. BuildTable
 * lays out the header and the rows through AddRow and DrawSectorTimes, and every text goes both
 * into the table TextObject and into m_Cells. The static OnPad and OnWheel reach the instance only
 * through s_pLive, which the constructor sets and the destructor or ForgetMachine clears. Pad and
 * Wheel move m_Cursor and set choice, which the session screens read through GetChoice.
 */
#include "hud/screens/scr_SessionPause.h"

#include <cstdio>
#include <cstring>

#include "core/input/evt_Event.h"
#include "core/input/evt_EventSystem.h"
#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_Resources.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/text/TextObject.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"
#include "soundclient/snd_Interface.h"

namespace {

// The screen that OnPad, OnWheel and RefreshAll act on; each constructor sets it to the new
// screen.
scr_SessionPause* s_pLive = nullptr;

constexpr unsigned kBlack = 0xFF000000u;
constexpr unsigned kWhite = 0xFFFFFFFFu;
constexpr unsigned kAmber = 0xFFFFD600u;
constexpr unsigned kCyan = 0xFF19DBE5u;
constexpr unsigned kGreen = 0xFF0FD619u;
constexpr unsigned kRed = 0xFFBF0000u;
constexpr unsigned kOnStripe = 0xCC000000u;
constexpr unsigned kLightGreen = 0xFF00FF00u;
constexpr unsigned kLightRed = 0xFFFF0000u;

// The sector value for no time; it is also compared, as a float, against what BestSector returns.
constexpr int kNoSector = -999;
// Times are in milliseconds, and every formatter wraps them modulo this value, so 3700000 ms is
// shown as 100000 ms.
constexpr int kHour = 3600000;

// The bitmaps, in the order they are loaded; the buttons' and the lights' slots.
const char* const kBitmapNames[7] = {
    "screens\\button01.tga", "screens\\button02.tga", "screens\\button05.tga", "screens\\button03.tga",
    "screens\\pit01.tga",    "screens\\pit02.tga",    "screens\\quitqual.tga",
};
// The bitmap slot for each button index: button 3 draws quitqual.tga (slot 6) and button 4 draws
// button03.tga (slot 3).
constexpr int kButtonBitmap[scr_SessionPause::kButtons] = {0, 1, 2, 6, 3};
// Slots 4 and 5 are the pit-exit light's housing and lamp, which DrawButtons draws above the
// button column.
constexpr int kHousing = 4;
constexpr int kLamp = 5;
// The top of each button sprite, 60 apart; the index matches Choice, so the button at y 340 is the
// end-session button.
constexpr int kButtonY[scr_SessionPause::kButtons] = {100, 160, 220, 280, 340};
constexpr int kButtonX = 459;

// Pad buttons of the standard controller word (a held button's bit is 0 in the event).
constexpr unsigned kPadUp = 0x0010, kPadDown = 0x0040, kPadShoulders = 0x0F00, kPadCircle = 0x2000,
                   kPadCross = 0x4000;

// The handler for the event slots the screen ignores while its table is installed.
void NoInput(evt_Event*) {}

}  // namespace

// The caption text uses JigFont when g_Region is 2, and the other two texts always use the
// telemetry font; the destructor deletes all three TextObjects and the timing source.
scr_SessionPause::scr_SessionPause(sv_RaceState* state, scr_TimingSource* source)
    : scn_Renderable(27),
      m_pRaceState(state),
      m_pSource(source),
      m_pTableText(new TextObject(hud_Resources::Get()->TelemetryFont(), 0xFFFFFFFF, 10000, 0.0f, 0.0f)),
      m_pClockText(new TextObject(hud_Resources::Get()->TelemetryFont(), 0xFFFFFFFF, 200, 0.0f, 0.0f)),
      m_pCaptionText(new TextObject(g_Region == 2 ? hud_Resources::Get()->JigFont()
                                                  : hud_Resources::Get()->TelemetryFont(),
                                    0xFFFFFFFF, 2000, 0.0f, 0.0f)) {
  // LoadButtons calls Reset, which sets m_Visible to 1 and marks a refresh; m_Visible is set back
  // to 0 below, so the screen starts hidden.
  LoadButtons(kButtons);
  // The newest screen becomes the live one and replaces any earlier screen for the static handlers
  // and RefreshAll.
  s_pLive = this;
  m_RefreshPending = 1;
  skip = 0;
  shownAt = 0.0f;
  m_LeaderOnlySectors = 0;
  // The server's mode switch shows it (its mode is whether the screen is visible).
  m_Visible = 0;
}

scr_SessionPause::~scr_SessionPause() {
  // The live pointer is cleared only while it still points here, so deleting an older screen
  // leaves a newer live screen reachable.
  if (s_pLive == this) s_pLive = nullptr;
  m_Active = 0;
  // Each texture goes back to the cache it was loaded from, and null slots are skipped.
  for (gfx_Texture*& bitmap : m_pBitmaps) {
    if (bitmap != nullptr) gfx_TextureCache::Get()->Release(bitmap);
    bitmap = nullptr;
  }
  delete m_pTableText;
  delete m_pClockText;
  delete m_pCaptionText;
  // The timing source is owned by the screen; deleting a null source does nothing.
  delete m_pSource;
}

// Reset runs before the bitmaps are loaded, and count becomes the bound the cursor wraps at in Pad
// and Wheel.
void scr_SessionPause::LoadButtons(int count) {
  Reset();
  m_ButtonCount = count;
  // All seven bitmaps are loaded whatever count is, and the destructor releases each of them.
  for (int i = 0; i < 7; ++i) m_pBitmaps[i] = gfx_TextureCache::Get()->Load(kBitmapNames[i], -1);
}

void scr_SessionPause::Reset() {
  m_Active = 1;
  m_Visible = 1;
  m_Cursor = 0;
  buttonsHidden = 0;
  m_GarageOpen = 0;
  fast = 0;
  choice = kNone;
  driveOutAllowed = 1;
  m_LeaderOnlySectors = 0;
  snd_Interface::Get()->SetTimingScreenActive(1);
  // Refresh sets m_RefreshPending and counts in m_Refreshes, so the next visible Draw rebuilds the
  // table.
  Refresh();
}

// Does nothing while no screen is live.
void scr_SessionPause::RefreshAll() {
  if (s_pLive != nullptr) s_pLive->Refresh();
}

scr_SessionPause* scr_SessionPause::Live() { return s_pLive; }

// Only the pointer is dropped; the screen object itself is not deleted here.
void scr_SessionPause::ForgetMachine() { s_pLive = nullptr; }

void scr_SessionPause::SetVisible(int visible) {
  m_Visible = visible;
  if (visible) {
    // Showing switches the HUD display mode to 0 and tells the sound module; the screen's own
    // input table is installed by the next Draw, not here.
    hud_DisplayMode::Get()->SetMode(0);
    snd_Interface::Get()->SetTimingScreenActive(1);
  } else {
    snd_Interface::Get()->SetTimingScreenActive(0);
    // Hiding restores the default handlers; otherwise the table with OnPad and OnWheel that Draw
    // installed would keep taking input.
    evt_EventSystem::Get()->SetDefaultHandlers();
  }
}

void scr_SessionPause::SetGarageOpen(int open) {
  // Only the value 1 opens the garage; any other value shows the screen again.
  if (open == 1) {
    m_GarageOpen = 1;
    m_Visible = 0;
    // Pads and wheels are reset and the default handlers restored here, because Draw returns early
    // while m_Visible is 0 and so no longer reinstalls the screen's table.
    inp_PadManager::Get()->ResetAll();
    inp_WheelManager::Get()->ResetAll();
    evt_EventSystem::Get()->SetDefaultHandlers();
  } else {
    // Closing does not go through SetVisible, so neither the sound module nor the display mode is
    // told; the next Draw reinstalls the input table.
    m_Visible = 1;
    m_GarageOpen = 0;
  }
}

// ---- formats -------------------------------------------------------------------------------

void scr_SessionPause::FormatLeader(char* out, int size, int best) {
  // Wraps at an hour, then splits into minutes, seconds and milliseconds: 83456 gives "01:23.456".
  const int t = best % kHour;
  std::snprintf(out, static_cast<std::size_t>(size), "%02d:%02d.%03d", t / 60000, (t / 1000) % 60, t % 1000);
}

void scr_SessionPause::FormatGap(char* out, int size, int gap) {
  // A negative gap shows as zero, and the form shrinks with the gap: 61234 gives "+ 01:01.234",
  // 5432 gives "+ 05.432" and 87 gives "+ .087".
  const int d = gap < 0 ? 0 : gap % kHour;
  if (d >= 60000) {
    std::snprintf(out, static_cast<std::size_t>(size), "+ %02d:%02d.%03d", d / 60000, (d / 1000) % 60, d % 1000);
  } else if (d >= 1000) {
    std::snprintf(out, static_cast<std::size_t>(size), "+ %02d.%03d", d / 1000, d % 1000);
  } else {
    std::snprintf(out, static_cast<std::size_t>(size), "+ .%03d", d);
  }
}

void scr_SessionPause::FormatSector(char* out, int size, int ms) {
  const int s = ms % kHour;
  // 65432 takes this branch and gives "1:05.4"; exactly 60000 takes the other branch and prints
  // "00.000".
  if (s > 60000) {
    // A sector of more than a minute, in the column's room: minutes, seconds, tenths.
    std::snprintf(out, static_cast<std::size_t>(size), "%d:%02d.%d", s / 60000, (s / 1000) % 60, (s % 1000) / 100);
  } else {
    // For any s below 60000, t equals s; only 60000 itself becomes 0.
    const int t = s % 60000;
    std::snprintf(out, static_cast<std::size_t>(size), "%02d.%03d", t / 1000, t % 1000);
  }
}

// ---- the table -----------------------------------------------------------------------------

void scr_SessionPause::Put(const char* text, float x, float y, int alignment, unsigned colour) {
  // Scale and spacing are not set here, so they carry over from the caller. The TextObject gets
  // the whole string, while the cell copy is cut to 23 characters by snprintf.
  m_pTableText->SetAlignment(alignment);
  m_pTableText->SetColour(colour);
  m_pTableText->SetPen(x, y);
  m_pTableText->SetText(text);
  Cell cell{};
  std::snprintf(cell.text, sizeof cell.text, "%s", text);
  cell.x = x;
  cell.y = y;
  cell.colour = colour;
  m_Cells.push_back(cell);
}

void scr_SessionPause::DrawSectorTimes(const scr_TimingRow& row, float y) {
  // Sector cells are drawn at 0.8 scale; the scale is set back to 1.0 at the end so the next rows
  // are full size.
  m_pTableText->SetScale(0.8f);
  for (int k = 0; k < 3; ++k) {
    const int s = row.sectors[k];
    // Skips no-time values, negative values and exactly 60000; a sector over a minute is still
    // shown, in cyan, because the colouring below applies only up to 60000.
    if (s == kNoSector || s == 60000 || s < 0) continue;
    char text[24];
    FormatSector(text, sizeof text, s);
    unsigned colour = kCyan;
    if (s <= 60000) {
      // The sector finished last: state 0 means index 2, state 1 means index 0 and state 2 means
      // index 1; that sector is green and the others cyan.
      const int last = row.sectorState == 0 ? 2 : row.sectorState - 1;
      colour = k == last ? kGreen : kCyan;
      const float best = m_pSource != nullptr ? m_pSource->BestSector(k) : static_cast<float>(kNoSector);
      // A sector that is not strictly slower than the session best, or has no best to compare
      // with, turns red: with a best of 30500, a time of 30500 is red and 31000 keeps its green or
      // cyan.
      if (best == static_cast<float>(kNoSector) || !(best < static_cast<float>(s))) colour = kRed;
      // The player's row uses the stripe colour whatever the comparison gave.
      if (row.human) colour = kOnStripe;
    }
    // mend: a sector of more than a minute was replaced by a made-up time of 55 to 60 s
    // that was also written into the server's lap tracker; it is shown as it is.
    Put(text, static_cast<float>(232 + 45 * k), y, 2, colour);
  }
  m_pTableText->SetScale(1.0f);
}

void scr_SessionPause::AddRow(const scr_TimingRow& row, int position, float y, bool timed, bool highlight) {
  gfx_Draw* draw = gfx_Draw::Get();
  if (highlight) {
    // The stripe is filled straight through gfx_Draw, and its position is kept so that Draw can
    // repaint it while no rebuild is pending.
    draw->FillRect(kAmber, 26.0f, y, 426.0f, 16.0f);
    m_HighlightX = 26;
    m_HighlightY = static_cast<int>(y);
  }
  const bool dark = highlight;
  char text[32];
  std::snprintf(text, sizeof text, "%d", position);
  Put(text, 46.0f, y, 2, dark ? kOnStripe : kCyan);
  std::snprintf(text, sizeof text, "%d", row.carNumber);
  Put(text, 78.0f, y, 2, dark ? kOnStripe : kAmber);
  // %.7s reads at most seven characters, so the abbreviation stops there even when its eight bytes
  // hold no terminator.
  std::snprintf(text, sizeof text, "%.7s", row.driver);
  Put(text, 96.0f, y, 0, dark ? kOnStripe : kWhite);
  std::snprintf(text, sizeof text, "%.7s", row.team);
  Put(text, 150.0f, y, 0, dark ? kOnStripe : kGreen);
  // Rows with a best lap of 60 ms or less get no time cell. Position 1 prints its time and stores
  // it in m_LeaderTime, and each later timed row prints its gap to that time: a leader at 83456
  // and a row at 84000 gives "+ .544".
  if (timed && row.bestLap > 60) {
    if (position == 1) {
      FormatLeader(text, sizeof text, row.bestLap);
      m_LeaderTime = static_cast<float>(row.bestLap);
    } else {
      FormatGap(text, sizeof text, row.bestLap - static_cast<int>(m_LeaderTime));
    }
    Put(text, 398.0f, y, 2, dark ? kOnStripe : kAmber);
  }
  std::snprintf(text, sizeof text, "%d", row.laps);
  // The lap count is white at 0 or fewer, amber from 1 to 8 and red from 9 up.
  const unsigned lapColour = row.laps <= 0 ? kWhite : row.laps <= 8 ? kAmber : kRed;
  Put(text, 452.0f, y, 2, dark ? kOnStripe : lapColour);
  // Once a skip has blanked the page in Draw, later rebuilds show sector times only on the
  // leader's row, until Reset clears the flag.
  if (timed && (m_LeaderOnlySectors == 0 || position == 1)) DrawSectorTimes(row, y);
}

void scr_SessionPause::BuildTable() {
  // The TextObject and the cell list are both emptied, so a rebuild starts from nothing; the
  // header cells sit at y 6.
  m_pTableText->Clear();
  m_Cells.clear();
  gfx_Draw::Get()->FillRect(kBlack, 0.0f, 0.0f, 512.0f, 512.0f);
  m_pTableText->SetScale(1.0f);
  m_pTableText->SetSpacing(0.2f);
  Put("POS", 46.0f, 6.0f, 2, kCyan);
  Put("CAR", 78.0f, 6.0f, 2, kCyan);
  Put("DRIVER", 96.0f, 6.0f, 0, kCyan);
  Put("TEAM", 150.0f, 6.0f, 0, kCyan);
  Put("TIME", 398.0f, 6.0f, 2, kCyan);
  Put("LAPS", 452.0f, 6.0f, 2, kCyan);
  std::vector<scr_TimingRow> rows;
  if (m_pSource != nullptr) m_pSource->TimingRows(rows);
  // Rows start at y 23 and step by 17. Positions run on across both passes, so the timed rows are
  // numbered first.
  float y = 23.0f;
  int position = 1;
  bool humanSeen = false;
  m_LeaderTime = 0.0f;
  for (const scr_TimingRow& row : rows) {
    // The first pass takes only timed rows, which TimingRows already puts in best-lap order.
    if (!row.timed) continue;
    const bool highlight = row.human != 0;
    humanSeen = humanSeen || highlight;
    AddRow(row, position++, y, true, highlight);
    y += 17.0f;
  }
  for (const scr_TimingRow& row : rows) {
    if (row.timed) continue;
    // An untimed player's row gets the stripe only when no timed player's row got one.
    const bool highlight = row.human != 0 && !humanSeen;
    AddRow(row, position++, y, false, highlight);
    y += 17.0f;
  }
  gfx_RenderQueue::Flush();
  m_pTableText->Draw(0.0f, 0.0f, nullptr);
  gfx_RenderQueue::Flush();
}

// ---- the frame -----------------------------------------------------------------------------

void scr_SessionPause::Sprite(gfx_Texture* texture, int x, int y, int w, int h, unsigned colour) {
  // A missing texture draws nothing. The source rectangle uses the texture's width in both
  // directions, so each bitmap is taken as square.
  if (texture == nullptr) return;
  gfx_RenderQueue::SetTexture(texture);
  const float size = static_cast<float>(texture->GetWidth());
  gfx_Draw::Get()->SpriteColour(x, y, w, h, colour, 0.0f, 0.0f, size, size);
}

void scr_SessionPause::DrawButtons() {
  // The cursor's button is drawn amber whatever colour it was given, and only that button sets its
  // caption, text id 928 plus its index.
  auto button = [&](int i, unsigned colour, bool caption) {
    const bool lit = i == m_Cursor;
    Sprite(m_pBitmaps[kButtonBitmap[i]], kButtonX, kButtonY[i], 64, 64, lit ? kAmber : colour);
    if (lit && caption) {
      m_pCaptionText->SetAlignment(1);
      m_pCaptionText->SetColour(kWhite);
      m_pCaptionText->SetSpacing(1.0f);
      m_pCaptionText->SetPen(256.0f, 410.0f);
      m_pCaptionText->SetTextId(928 + i, 0);
    }
  };
  // While buttonsHidden is 0, the light and buttons 0 to 3 are drawn; the lamp is green at y 59
  // when drive-out is allowed and red at y 24 when it is not.
  if (buttonsHidden == 0) {
    Sprite(m_pBitmaps[kHousing], 474, 15, 128, 128, kWhite);
    if (driveOutAllowed) {
      Sprite(m_pBitmaps[kLamp], 481, 59, 32, 32, kLightGreen);
    } else {
      Sprite(m_pBitmaps[kLamp], 481, 24, 32, 32, kLightRed);
    }
    button(0, kWhite, true);
    button(1, kWhite, true);
    button(2, fast ? kLightGreen : kWhite, true);
    // Button 3 sets no caption while skip is set; Draw has already put caption 927 into the same
    // text.
    button(3, kWhite, skip == 0);
  }
  // With the buttons hidden, skip is cleared on every frame and only button 4 is drawn; Pad and
  // Wheel pin the cursor to it.
  if (buttonsHidden == 1) skip = 0;
  button(4, kWhite, true);
}

void scr_SessionPause::InstallInput() {
  // Slots 5 and 7 take the screen's pad and wheel handlers, and slots 6 and 8 drop their events.
  // The table is installed on every visible frame, so another handler set in between lasts only
  // until the next Draw.
  const evt_Handler table[9] = {evt_OnQuit, evt_OnFrameTime, evt_OnConsoleKey, evt_OnMouse, evt_OnJoystick,
                                &scr_SessionPause::OnPad, &NoInput, &scr_SessionPause::OnWheel, &NoInput};
  evt_EventSystem::Get()->SetHandlers(table);
}

void scr_SessionPause::Draw() {
  // A hidden screen draws nothing and does not reinstall its input table.
  if (!m_Visible) return;
  gfx_Draw* draw = gfx_Draw::Get();
  // State packet 0 is set before anything is drawn and packet 1 after everything.
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(0));
  // A pending refresh rebuilds the table unless a skip is on. During a skip the page is blanked,
  // later rebuilds are limited to the leader's sectors, and the refresh stays pending until skip
  // clears.
  if (m_RefreshPending) {
    if (skip == 0) {
      BuildTable();
      m_RefreshPending = 0;
    } else {
      m_pTableText->Clear();
      m_Cells.clear();
      m_LeaderOnlySectors = 1;
      draw->FillRect(kBlack, 0.0f, 0.0f, 512.0f, 512.0f);
    }
  } else {
    // With no refresh pending, the page, the stripe and the table text built earlier are drawn
    // again; this stripe sits 2 lower than the one AddRow fills.
    draw->FillRect(kBlack, 0.0f, 0.0f, 512.0f, 512.0f);
    if (m_HighlightY >= 0) {
      draw->FillRect(kAmber, static_cast<float>(m_HighlightX), static_cast<float>(m_HighlightY + 2), 426.0f, 16.0f);
    }
    m_pTableText->Draw(0.0f, 0.0f, nullptr);
  }
  // The remaining time, never below 0.
  const float left = m_pSource != nullptr ? m_pSource->TimeLeft() : 0.0f;
  // Seconds become milliseconds, wrapped at an hour: 754.9 s gives 754900 ms and "12:34". With no
  // source the clock reads "00:00".
  const int t = left > 0.0f ? static_cast<int>(left * 1000.0f) % kHour : 0;
  std::snprintf(m_ClockText, sizeof m_ClockText, "%02d:%02d", t / 60000, (t % 60000) / 1000);
  m_pClockText->SetScale(1.0f);
  m_pClockText->SetSpacing(1.0f);
  m_pClockText->SetAlignment(0);
  // The clock is green while double speed is on.
  m_pClockText->SetColour(fast == 1 ? kLightGreen : kAmber);
  m_pClockText->SetPen(26.0f, 408.0f);
  m_pClockText->SetText(m_ClockText);
  // During a skip, caption 927 is centred at y 200 on the blank page.
  if (skip == 1) {
    m_pCaptionText->SetAlignment(1);
    m_pCaptionText->SetColour(kWhite);
    m_pCaptionText->SetSpacing(1.0f);
    m_pCaptionText->SetPen(256.0f, 200.0f);
    m_pCaptionText->SetTextId(927, 0);
  }
  DrawButtons();
  InstallInput();
  // The clock and caption texts are drawn and then cleared, so each frame sets them again; the
  // table text is kept for the path with no rebuild.
  m_pClockText->Draw(0.0f, 0.0f, nullptr);
  m_pClockText->Clear();
  m_pCaptionText->Draw(0.0f, 0.0f, nullptr);
  m_pCaptionText->Clear();
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(1));
}

// ---- input ---------------------------------------------------------------------------------

void scr_SessionPause::Confirmed(int cursor) {
  // Choice is recorded even for drive-out while the pit light is red; that case plays sound 15
  // instead of sound 1.
  choice = cursor;
  snd_Interface::Get()->PlayFrontEnd(cursor == 0 && !driveOutAllowed ? 15 : 1);
}

void scr_SessionPause::Pad(unsigned held) {
  // Pad uses repeat slot 0 and Wheel uses slot 2; RepeatReady gates held controls on these
  // counters.
  int& counter = m_Repeat[0];
  if (skip == 1) return;
  // A held shoulder button blocks all pad input and resets the repeat.
  if ((held & kPadShoulders) != 0) {
    counter = 0;
    return;
  }
  // A release resets the repeat, so the next press acts at once.
  if (held == 0) counter = 0;
  const float now = m_pSource != nullptr ? m_pSource->Clock() : 0.0f;
  // Nothing acts until kInputDelay seconds after shownAt on the source's clock; with no source the
  // clock reads 0, so input acts only if shownAt is below -2.
  if (!(now - shownAt > kInputDelay)) return;
  // Cross confirms, and when g_Region is 2, circle confirms as well.
  const bool confirm = (held & kPadCross) != 0 || (g_Region == 2 && (held & kPadCircle) != 0);
  // With the buttons hidden, the cursor is pinned to the last button and only confirming acts;
  // here it is not gated by RepeatReady.
  if (buttonsHidden == 1) {
    m_Cursor = m_ButtonCount - 1;
    if (confirm) {
      if (driveOutAllowed) {
        choice = m_ButtonCount - 1;
        ++counter;
        snd_Interface::Get()->PlayFrontEnd(1);
      } else {
        snd_Interface::Get()->PlayFrontEnd(15);
      }
    }
    return;
  }
  // A held control acts on its first event and then at counter values 16, 20, 24 and so on.
  if (!RepeatReady(counter)) return;
  if ((held & kPadUp) != 0) {
    // The cursor wraps: up from 0 goes to the last button, and down from the last goes to 0.
    m_Cursor = m_Cursor == 0 ? m_ButtonCount - 1 : m_Cursor - 1;
    ++counter;
    snd_Interface::Get()->PlayFrontEnd(0);
  } else if ((held & kPadDown) != 0) {
    m_Cursor = m_Cursor == m_ButtonCount - 1 ? 0 : m_Cursor + 1;
    ++counter;
    snd_Interface::Get()->PlayFrontEnd(0);
  } else if (confirm) {
    ++counter;
    Confirmed(m_Cursor);
  }
}

void scr_SessionPause::Wheel(unsigned buttons, int hat) {
  // Bit 0x4 or hat 0 moves the cursor up, and bit 0x10 or hat 4 moves it down; no buttons with the
  // hat at 255 counts as a release.
  int& counter = m_Repeat[2];
  if (skip == 1) return;
  if (buttons == 0 && hat == 255) counter = 0;
  const float now = m_pSource != nullptr ? m_pSource->Clock() : 0.0f;
  if (!(now - shownAt > kInputDelay)) return;
  if (buttonsHidden == 1) {
    m_Cursor = m_ButtonCount - 1;
    // The confirm mask depends on g_Region, and the masks differ between this hidden-button case
    // and the normal case.
    const unsigned confirm = g_Region == 2 ? 0x50020u : 0x10020u;
    if ((buttons & confirm) != 0) {
      if (driveOutAllowed) {
        choice = m_ButtonCount - 1;
        ++counter;
        snd_Interface::Get()->PlayFrontEnd(1);
      } else {
        snd_Interface::Get()->PlayFrontEnd(15);
      }
    }
    return;
  }
  const unsigned confirm = g_Region == 2 ? 0x40020u : 0x10020u;
  if ((buttons & 0x4u) != 0 || hat == 0) {
    // Unlike Pad, the counter rises on every held event, and RepeatReady only decides whether the
    // move happens.
    if (RepeatReady(counter)) {
      m_Cursor = m_Cursor == 0 ? m_ButtonCount - 1 : m_Cursor - 1;
      snd_Interface::Get()->PlayFrontEnd(0);
    }
    ++counter;
  } else if ((buttons & 0x10u) != 0 || hat == 4) {
    if (RepeatReady(counter)) {
      m_Cursor = m_Cursor == m_ButtonCount - 1 ? 0 : m_Cursor + 1;
      snd_Interface::Get()->PlayFrontEnd(0);
    }
    ++counter;
  } else if ((buttons & confirm) != 0) {
    if (RepeatReady(counter)) Confirmed(m_Cursor);
    ++counter;
  }
}

void scr_SessionPause::OnPad(evt_Event* event) {
  // Pad events reach the screen only while option controller[0] is not 1, and OnWheel takes the
  // case where it is 1, so only one device drives the screen.
  if (s_pLive == nullptr || g_Options.controller[0] == 1) return;
  const auto* pad = static_cast<evt_PadEvent*>(event);
  // A held button is 0 in the event word, so the word is inverted and cut to 16 bits to give set
  // bits for held buttons.
  s_pLive->Pad(static_cast<unsigned>(~pad->Buttons()) & 0xFFFFu);
}

void scr_SessionPause::OnWheel(evt_Event* event) {
  if (s_pLive == nullptr || g_Options.controller[0] != 1) return;
  const auto* wheel = static_cast<evt_WheelEvent*>(event);
  // Bytes 12 to 15 of the wheel data make the button word, lowest byte first; byte 9 is the hat.
  const unsigned buttons = static_cast<unsigned>(wheel->m_Data[12]) | static_cast<unsigned>(wheel->m_Data[13]) << 8 |
                           static_cast<unsigned>(wheel->m_Data[14]) << 16 |
                           static_cast<unsigned>(wheel->m_Data[15]) << 24;
  s_pLive->Wheel(buttons, wheel->m_Data[9]);
}
