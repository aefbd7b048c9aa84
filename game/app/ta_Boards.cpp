/*
 * HUD boards drawn on one render layer, timed by ta_BoardClock, which uses an installed clock
 * source when set and the race server's clock otherwise. A ta_MessageBoard draws one line of text
 * with optional pulsing, shadow and fade-out. The lap board and results board are built from
 * message boards or their own text objects. The lap board shows a one- or two-line message with a
 * signed time for a fixed time. The results board runs a state machine: the panel opens, record
 * rows slide in, it waits for Next, rows slide out, then the panel closes. The challenge board
 * opens a panel and shows five strings. While the server is paused, no board draws or advances.
 */
#include "game/app/ta_Boards.h"

#include <cstdio>
#include <cstring>

#include "core/maths/math_Float.h"
#include "core/text/loc_StringTable.h"
#include "game/app/ta_RecordTable.h"
#include "hud/hud_Resources.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/text/TextObject.h"
#include "server/race/vantrasv_Server.h"

namespace {

// Render layer shared by every board in this file.
constexpr int kLayer = 27;
constexpr float kPi = 3.14159265f;
constexpr unsigned kWhite = 0xFFFFFFFF;
constexpr unsigned kBlack = 0xFF000000;
constexpr unsigned kGold = 0xFFFFD700;

unsigned ScaleAlpha(unsigned colour, float alpha) {
  const float a = static_cast<float>(colour >> 24) * alpha;
  // The top byte is scaled and clamped to 0..255, while the colour bytes are kept. Example: 0xC0
  // at alpha 0.5 gives 0x60, and kBlack at 0.5 gives 0x7F.
  const unsigned scaled = a <= 0.0f ? 0u : a >= 255.0f ? 255u : static_cast<unsigned>(a);
  return (colour & 0x00FFFFFFu) | scaled << 24;
}

// Copies at most room characters and always terminates, so out needs room + 1 entries. A null
// input gives an empty string.
void CopyWide(wchar16* out, int room, const wchar16* in) {
  int i = 0;
  if (in != nullptr)
    for (; i < room && in[i] != 0; ++i) out[i] = in[i];
  out[i] = 0;
}

void CopyNarrow(wchar16* out, int room, const char* in) {
  int i = 0;
  if (in != nullptr)
    for (; i < room && in[i] != '\0'; ++i) out[i] = static_cast<unsigned char>(in[i]);
  out[i] = 0;
}

// The sprite of texels (u0, v0)-(u1, v1) at (x, y), w x h; a negative height draws it
// upside down above y.
void Piece(int u0, int v0, int u1, int v1, int x, int y, int w, int h, unsigned colour) {
  if (h < 0) gfx_Draw::Get()->SpriteUV(u0, v1, u1, v0, x, y + h, w, -h, colour);
  else gfx_Draw::Get()->SpriteUV(u0, v0, u1, v1, x, y, w, h, colour);
}

void FormatSigned(int ms, char* out, int size) {
  const int a = ms < 0 ? -ms : ms;
  // Minutes wrap at 60. Example: 83456 gives "01.23:456", and -1500 gives "- 00.01:500".
  std::snprintf(out, static_cast<std::size_t>(size), ms < 0 ? "- %02d.%02d:%03d" : "%02d.%02d:%03d",
                a / 60000 % 60, a / 1000 % 60, a % 1000);
}

}  // namespace

namespace {

ta_BoardClock::Source s_ClockSource = nullptr;

}  // namespace

void ta_BoardClock::SetSource(Source source) { s_ClockSource = source; }

float ta_BoardClock::Now() {
  // An installed source takes precedence over the server. With neither, the time is 0.
  if (s_ClockSource != nullptr) return s_ClockSource();
  const vantrasv_Server* server = vantrasv_Server::Get();
  return server != nullptr ? server->Clock() : 0.0f;
}

bool ta_BoardClock::Paused() {
  // Pause is taken only from the server, even when a clock source is installed. With no server,
  // the board is never paused.
  const vantrasv_Server* server = vantrasv_Server::Get();
  return server != nullptr && server->IsPaused() != 0;
}

// ---- Message board --------------------------------------------------------------------

ta_MessageBoard::ta_MessageBoard(TextObject* text) : scn_Renderable(kLayer), m_pText(text) {}

void ta_MessageBoard::Show(const wchar16* text, float x, float y, int layout, unsigned colour, int autoHide,
                           int pulse, float hideAfter, float pulseRate, int alignment, int shadow) {
  CopyWide(m_Text, kMaxText, text);
  m_X = x;
  m_Y = y;
  m_Layout = layout;
  m_Colour = colour;
  m_AutoHide = autoHide;
  m_Pulse = pulse;
  m_HideAfter = hideAfter;
  m_PulseRate = pulseRate;
  m_Alignment = alignment;
  m_Shadow = shadow;
  // Each Show restarts the board: full alpha, no fade, and the pulse and auto-hide times counted
  // from now.
  m_Alpha = 1.0f;
  m_Fading = 0;
  m_ShowTime = ta_BoardClock::Now();
  m_Hidden = 0;
}

void ta_MessageBoard::Show(const char* text, float x, float y, int layout, unsigned colour, int autoHide, int pulse,
                           float hideAfter, float pulseRate, int alignment, int shadow) {
  // The narrow overload converts through this buffer, truncating at kMaxText.
  wchar16 wide[kMaxText + 1];
  CopyNarrow(wide, kMaxText, text);
  Show(wide, x, y, layout, colour, autoHide, pulse, hideAfter, pulseRate, alignment, shadow);
}

void ta_MessageBoard::Draw() {
  // While suspended or paused, the alpha, fade and timers do not advance.
  if (m_Hidden || m_Suspended || ta_BoardClock::Paused() || m_pText == nullptr) return;
  if (m_Fading) {
    // Alpha drops 0.06 per Draw call. From 1.0 it reaches 0.04 on the 16th call, which hides the
    // board without drawing that call.
    m_Alpha -= 0.06f;
    if (m_Alpha <= 0.06f) {
      m_Hidden = 1;
      return;
    }
  } else {
    const float t = ta_BoardClock::Now() - m_ShowTime;
    if (m_Pulse) {
      // Alpha is 1 while the cosine is at least 1/3 and falls to 0 at the trough. One cycle lasts
      // 1 / m_PulseRate seconds.
      const float a = (Float_Cos(2.0f * kPi * m_PulseRate * t) * 0.5f + 0.5f) * 1.5f;
      m_Alpha = a < 1.0f ? a : 1.0f;
    } else {
      m_Alpha = 1.0f;
    }
    // Fading begins only at full alpha, so a pulsing board starts its fade from full brightness.
    if (m_AutoHide && t > m_HideAfter && m_Alpha >= 1.0f) m_Fading = 1;
  }
  // The text object can be shared by several boards, so it is cleared before and after each use.
  m_pText->Clear();
  // A negative alignment maps to 0, zero maps to 1, and a positive value maps to 2.
  m_pText->SetAlignment(m_Alignment < 0 ? 0 : m_Alignment == 0 ? 1 : 2);
  if (m_Shadow) {
    // The shadow copy goes in first, 2 units right and down, so the text is drawn over it at the
    // same alpha.
    m_pText->SetColour(ScaleAlpha(kBlack, m_Alpha));
    m_pText->SetPen(m_X + 2.0f, m_Y + 2.0f);
    m_pText->SetText16(m_Text);
  }
  m_pText->SetColour(ScaleAlpha(m_Colour, m_Alpha));
  m_pText->SetPen(m_X, m_Y);
  m_pText->SetText16(m_Text);
  m_pText->Draw(0.0f, 0.0f, nullptr);
  m_pText->Clear();
}

// ---- Lap board ----------------------------------------------------------------------------

ta_LapBoard::ta_LapBoard() : scn_Renderable(kLayer) {
  hud_Resources* resources = hud_Resources::Get();
  m_pMessage = new TextObject(resources->MicrobusFont(), kWhite, 1000, 0.0f, 0.0f);
  m_pTime = new TextObject(resources->SevenSegmentTimersFont(), kWhite, 100, 0.0f, 0.0f);
}

ta_LapBoard::~ta_LapBoard() {
  delete m_pMessage;
  delete m_pTime;
}

void ta_LapBoard::FormatTime(int difference, int showTime, char* out, int size) {
  // Without a time, a fixed placeholder of dashes is shown.
  if (!showTime) {
    std::snprintf(out, static_cast<std::size_t>(size), "--.--:---");
    return;
  }
  FormatSigned(difference, out, size);
}

void ta_LapBoard::Show(const wchar16* text, int difference, int showTime) {
  m_Lines[0][0] = 0;
  m_Lines[1][0] = 0;
  int line = 0;
  int n = 0;
  for (int i = 0; text != nullptr && text[i] != 0; ++i) {
    if (text[i] == u'/' && line == 0) {
      m_Lines[0][n] = 0;
      line = 1;
      n = 0;
      continue;
    }
    if (n < kMaxLine) m_Lines[line][n++] = text[i];
  }
  m_Lines[line][n] = 0;
  m_Negative = difference < 0 ? 1 : 0;
  m_Difference = difference;
  m_ShowTimeFlag = showTime;
  // If shown while paused, -1 marks the start as unset, and Draw counts the time from its first
  // unpaused call.
  m_ShowTime = ta_BoardClock::Paused() ? -1.0f : ta_BoardClock::Now();
  m_Hidden = 0;
}

void ta_LapBoard::Draw() {
  if (m_Hidden || ta_BoardClock::Paused()) return;
  const float now = ta_BoardClock::Now();
  // Shown while the clock was paused: the five seconds count from when it runs.
  if (m_ShowTime < 0.0f) m_ShowTime = now;
  if (now - m_ShowTime > kShowSeconds) {
    m_Hidden = 1;
    return;
  }
  // Period is half a second, and phase is on for a third of each period. When on, the box takes
  // the colour and the text is black. When off, the box is black and the text takes the colour. A
  // negative difference uses the other colour pair.
  const bool phase = Float_Cos(4.0f * kPi * now) > 0.5f;
  unsigned box;
  unsigned text;
  if (m_Negative) {
    box = phase ? 0xC000FF00 : 0xC0000000;
    text = phase ? kBlack : 0xFF00FF00;
  } else {
    box = phase ? 0xC0FF0000 : 0xC0000000;
    text = phase ? kBlack : 0xFFFF0000;
  }
  gfx_RenderQueue::SetTexture(hud_Resources::Get()->HudBitsD());
  // Each half is a left cap, a one-texel column stretched to 90, and a right cap. The top half
  // runs from y 270 down to 301. The bottom half uses negative heights, so y 332 with height -31
  // covers 301..332 mirrored. A white frame 72 high is then drawn over both halves.
  Piece(76, 0, 98, 30, 187, 270, 23, 31, box);
  Piece(99, 0, 100, 30, 210, 270, 90, 31, box);
  Piece(101, 0, 123, 30, 300, 270, 23, 31, box);
  Piece(76, 0, 98, 30, 187, 332, 23, -31, box);
  Piece(99, 0, 100, 30, 210, 332, 90, -31, box);
  Piece(101, 0, 123, 30, 300, 332, 23, -31, box);
  Piece(58, 56, 81, 127, 188, 270, 24, 72, kWhite);
  Piece(82, 56, 83, 127, 211, 270, 90, 72, kWhite);
  Piece(84, 56, 106, 127, 301, 270, 23, 72, kWhite);

  char time[32];
  FormatTime(m_Difference, m_ShowTimeFlag, time, sizeof time);
  m_pTime->Clear();
  m_pTime->SetAlignment(1);
  m_pTime->SetSpacing(-0.25f);
  m_pTime->SetColour(kWhite);
  m_pTime->SetPen(256.0f, 319.0f);
  m_pTime->SetText(time);
  m_pTime->Draw(0.0f, 0.0f, nullptr);
  m_pTime->Clear();

  m_pMessage->Clear();
  m_pMessage->SetAlignment(1);
  m_pMessage->SetColour(text);
  // Two lines sit at 283 and 299. A single line is centred between them at 291.
  if (m_Lines[1][0] != 0) {
    m_pMessage->SetPen(256.0f, 283.0f);
    m_pMessage->SetText16(m_Lines[0]);
    m_pMessage->SetPen(256.0f, 299.0f);
    m_pMessage->SetText16(m_Lines[1]);
  } else {
    m_pMessage->SetPen(256.0f, 291.0f);
    m_pMessage->SetText16(m_Lines[0]);
  }
  m_pMessage->Draw(0.0f, 0.0f, nullptr);
  m_pMessage->Clear();
}

// ---- Results board -------------------------------------------------------------------------

namespace {

// One bar colour per place, in rank order, all at low alpha.
constexpr unsigned kRowColours[5] = {0x3000FF00, 0x30FFFF00, 0x30FF6400, 0x30FF5000, 0x30FF0000};
constexpr float kPanelY = 191.0f;
constexpr float kPanelHeight = 140.0f;

// The panel's width a frame on: 30 wider (or narrower) around x 256, 512 once wider than
// 481.
float OpenStep(float width) {
  width += 30.0f;
  return width > 481.0f ? 512.0f : width;
}

}  // namespace

ta_ResultsBoard::ta_ResultsBoard(const ta_RunRecord* record) : scn_Renderable(kLayer), m_pRecord(record) {
  // This text object is shared by every message board the results board owns. The destructor
  // deletes it after them.
  m_pText = new TextObject(hud_Resources::Get()->MicrobusFont(), kWhite, 100, 0.0f, 0.0f);
  m_pTitle = new ta_MessageBoard(m_pText);
  m_pOwnTime = new ta_MessageBoard(m_pText);
  m_pOwnGap = new ta_MessageBoard(m_pText);
  for (int k = 0; k < 5; ++k) {
    Row& row = m_Rows[k];
    // Bars sit at y 206, 226, ... 286. FillTexts places each row's text 4 lower.
    row.y = 206.0f + 20.0f * static_cast<float>(k);
    row.colour = kRowColours[k];
    row.slide = 0.0f;
    row.start = 0.0f;
    for (ta_MessageBoard*& board : row.boards) board = new ta_MessageBoard(m_pText);
  }
}

ta_ResultsBoard::~ta_ResultsBoard() {
  for (Row& row : m_Rows)
    for (ta_MessageBoard* board : row.boards) delete board;
  delete m_pTitle;
  delete m_pOwnTime;
  delete m_pOwnGap;
  delete m_pText;
}

void ta_ResultsBoard::ShowRecords(int bestRank, const ta_LapRecord& best) {
  m_BestRank = bestRank;
  m_Best = best;
  // The own line is shown only when the best rank is 5 or more (outside the five listed places)
  // and the time is not negative.
  m_ShowOwn = bestRank >= 5 && best.time >= 0 ? 1 : 0;
  m_State = 1;
  m_PanelWidth = 0.0f;
  m_Done = 0;
}

void ta_ResultsBoard::ShowAll(int bestRank) {
  m_BestRank = bestRank;
  // m_Best is left as it was, and the own line is off.
  m_ShowOwn = 0;
  m_State = 1;
  m_PanelWidth = 0.0f;
  m_Done = 0;
}

void ta_ResultsBoard::Next() {
  // A press while the board is still opening moves it on once it is shown.
  if (m_State == 1 || m_State == 2) {
    m_NextPending = 1;
    return;
  }
  // In any other state, such as sliding out, closing or done, the press is ignored.
  if (m_State != 0) return;
  m_State = 3;
  m_StateTime = ta_BoardClock::Now();
}

void ta_ResultsBoard::SetSuspended(int on) {
  // Each child board checks its own flag in its Draw, so all of them must be set too.
  m_Suspended = on;
  m_pTitle->SetSuspended(on);
  m_pOwnTime->SetSuspended(on);
  m_pOwnGap->SetSuspended(on);
  for (Row& row : m_Rows)
    for (ta_MessageBoard* board : row.boards) board->SetSuspended(on);
}

void ta_ResultsBoard::FillTexts() {
  const ta_RecordEntry* entry = m_pRecord != nullptr ? m_pRecord->entry : nullptr;
  // The title is shown even when there is no record entry.
  m_pTitle->Show(loc_StringTable::Get()->GetString(87), 256.0f, 181.0f, -1, kGold, 0, 0, 0.0f, 1.0f, 0, 0);
  if (entry == nullptr) return;
  const int first = entry->places[0].lap.time;
  for (int k = 0; k < 5; ++k) {
    Row& row = m_Rows[k];
    // Rows that have not slid in yet, or have slid out, are hidden.
    if (row.slide <= 0.0f) {
      for (ta_MessageBoard* board : row.boards) board->Hide();
      continue;
    }
    const ta_RecordPlace& place = entry->places[k];
    const float y = 210.0f + 20.0f * static_cast<float>(k);
    // slide 0..1 maps to an offset of 512..0, so text enters from the right. At slide 0.5 the
    // offset is 256.
    const float slide = 512.0f * (1.0f - row.slide);
    const int pulse = k == m_BestRank ? 1 : 0;
    char text[48];
    std::snprintf(text, sizeof text, "%d. %s", k + 1, place.name);
    row.boards[0]->Show(text, 26.0f + slide, y, -1, kWhite, 0, pulse, 0.0f, 1.0f, -1, 0);
    row.boards[1]->Show(place.second, 230.0f + slide, y, -1, kWhite, 0, pulse, 0.0f, 1.0f, 0, 0);
    FormatSigned(place.lap.time, text, sizeof text);
    row.boards[2]->Show(text, 373.0f + slide, y, -1, kWhite, 0, pulse, 0.0f, 1.0f, 1, 0);
    if (k > 0) {
      // Only rows after the first show a gap to first place. Example: first 83000 and this row
      // 90500 give a gap of 7500, shown as "00.07:500".
      const int gap = place.lap.time - first;
      std::snprintf(text, sizeof text, "%02d.%02d:%03d", gap / 60000 % 60, gap / 1000 % 60, gap % 1000);
      row.boards[3]->Show(text, 485.0f + slide, y, -1, (row.colour & 0x00FFFFFFu) | 0x80000000u, 0, pulse, 0.0f,
                          1.0f, 1, 0);
    }
  }
  if (m_ShowOwn) {
    char text[48];
    // Fields are unpadded here: 83456 gives "1.23:456". The gap below is measured to fifth place.
    std::snprintf(text, sizeof text, "%d.%d:%d", m_Best.time / 60000, m_Best.time / 1000 % 60, m_Best.time % 1000);
    m_pOwnTime->Show(text, 373.0f, 320.0f, -1, kWhite, 0, 0, 0.0f, 1.0f, 1, 0);
    const int gap = m_Best.time - entry->places[4].lap.time;
    std::snprintf(text, sizeof text, "+%d.%d:%d", gap / 60000, gap / 1000 % 60, gap % 1000);
    m_pOwnGap->Show(text, 485.0f, 320.0f, -1, kWhite, 0, 0, 0.0f, 1.0f, 1, 0);
  }
}

void ta_ResultsBoard::Draw() {
  // States: 1 panel opening, 2 rows sliding in, 0 shown and waiting for Next, 3 or 4 rows sliding
  // out, -1 panel closing, -2 finished with nothing drawn.
  if (m_State == -2 || m_Suspended || ta_BoardClock::Paused()) return;
  const float now = ta_BoardClock::Now();
  switch (m_State) {
    case 1:
      m_PanelWidth = OpenStep(m_PanelWidth);
      if (m_PanelWidth >= 512.0f) {
        m_State = 2;
        m_StateTime = now;
      }
      break;
    case 2: {
      bool all = true;
      for (int k = 0; k < 5; ++k) {
        Row& row = m_Rows[k];
        // Rows start 0.25 s apart, and each takes 0.5 s. Row 4 starts at 1.0 s and is fully in at
        // 1.5 s after the panel opened.
        const float t = now - m_StateTime - 0.25f * static_cast<float>(k);
        row.slide = t <= 0.0f ? 0.0f : t >= 0.5f ? 1.0f : t / 0.5f;
        all = all && row.slide >= 1.0f;
      }
      if (all) {
        m_State = 0;
        if (m_NextPending) {
          m_NextPending = 0;
          Next();
        }
      }
      break;
    }
    case 3:
    case 4: {
      // State 3 becomes 4 on its first Draw call. Next sets the start time only once.
      m_State = 4;
      bool out = true;
      for (int k = 0; k < 5; ++k) {
        Row& row = m_Rows[k];
        // Rows leave in reverse order, bottom first, 0.175 s apart. Row 0 starts at 0.7 s and is
        // out at 1.2 s.
        const float t = now - m_StateTime - 0.175f * static_cast<float>(4 - k);
        row.slide = t <= 0.0f ? 1.0f : t >= 0.5f ? 0.0f : 1.0f - t / 0.5f;
        out = out && row.slide <= 0.0f;
      }
      if (out) {
        for (Row& row : m_Rows)
          for (ta_MessageBoard* board : row.boards) board->Hide();
        m_pOwnTime->Hide();
        m_pOwnGap->Hide();
        m_pTitle->Hide();
        // All texts are hidden before the panel starts closing.
        m_State = -1;
      }
      break;
    }
    case -1:
      // From 512 the panel needs 18 calls to close, since 512 - 30 × 17 = 2 and the next step goes
      // below 0.
      m_PanelWidth -= 30.0f;
      if (m_PanelWidth <= 0.0f) {
        m_PanelWidth = 0.0f;
        m_Done = 1;
        m_State = -2;
      }
      break;
    default:
      break;
  }
  if (m_PanelWidth > 0.0f)
    gfx_Draw::Get()->FillRectRawAlpha(0x99000000, 256.0f - m_PanelWidth * 0.5f, kPanelY, m_PanelWidth, kPanelHeight);
  for (const Row& row : m_Rows) {
    if (row.slide <= 0.0f) continue;
    // Bars are 492 wide from x 10, pushed right by the same 512 × (1 - slide) offset as the row
    // texts.
    gfx_Draw::Get()->FillRectRawAlpha(row.colour, 10.0f + 512.0f * (1.0f - row.slide), row.y, 492.0f, 18.0f);
  }
  // Texts are refilled only while rows are in view. In states 1, -1 and -2 the texts are not
  // refilled.
  if (m_State == 0 || m_State == 2 || m_State == 4) FillTexts();
}

// ---- Challenge board ------------------------------------------------------------------------

ta_ChallengeBoard::ta_ChallengeBoard() : scn_Renderable(kLayer) {
  m_pText = new TextObject(hud_Resources::Get()->MicrobusFont(), kWhite, 200, 0.0f, 0.0f);
  for (ta_MessageBoard*& board : m_pBoards) board = new ta_MessageBoard(m_pText);
}

ta_ChallengeBoard::~ta_ChallengeBoard() {
  for (ta_MessageBoard* board : m_pBoards) delete board;
  delete m_pText;
}

// Reopens from the current width, so a Show during closing grows the panel from where it is.
void ta_ChallengeBoard::Show() { m_State = 1; }

void ta_ChallengeBoard::Close() {
  m_State = -1;
  // Texts disappear at once, while the panel shrinks over the following Draw calls.
  for (ta_MessageBoard* board : m_pBoards) board->Hide();
}

void ta_ChallengeBoard::Draw() {
  if (ta_BoardClock::Paused()) return;
  if (m_State == 1) {
    if (m_Width < 512.0f) m_Width = OpenStep(m_Width);
    // The five strings are shown once the panel is full, and again only if the first board has
    // been hidden.
    if (m_Width >= 512.0f && !m_pBoards[0]->IsShown()) {
      loc_StringTable* strings = loc_StringTable::Get();
      m_pBoards[0]->Show(strings->GetString(67), 256.0f, 181.0f, -1, kGold, 0, 0, 0.0f, 1.0f, 0, 0);
      m_pBoards[1]->Show(strings->GetString(68), 256.0f, 226.0f, -1, kWhite, 0, 0, 0.0f, 1.0f, 0, 0);
      m_pBoards[2]->Show(strings->GetString(69), 256.0f, 246.0f, -1, kWhite, 0, 0, 0.0f, 1.0f, 0, 0);
      m_pBoards[3]->Show(strings->GetString(70), 256.0f, 266.0f, -1, kWhite, 0, 0, 0.0f, 1.0f, 0, 0);
      m_pBoards[4]->Show(strings->GetString(71), 256.0f, 311.0f, -1, kWhite, 0, 0, 0.0f, 1.0f, 0, 0);
    }
  } else if (m_State == -1) {
    m_Width -= 30.0f;
    if (m_Width <= 0.0f) {
      m_Width = 0.0f;
      // State 0 is idle: nothing grows or shrinks, and with width 0 no panel is drawn.
      m_State = 0;
    }
  }
  if (m_Width > 0.0f)
    gfx_Draw::Get()->FillRectRawAlpha(0x99000000, 256.0f - m_Width * 0.5f, kPanelY, m_Width, kPanelHeight);
}
