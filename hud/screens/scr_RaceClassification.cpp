/*
 * Draws the results page and steps it through its states. The titles fade in, then each row of the
 * current page fades in one after another, and the page waits for a press on its input sink. After
 * the last page everything fades out and the seen callback runs. Step advances the fades and
 * backdrop, Paging checks completion and input, and Draw or Advance calls both once per frame.
 * Rows fully faded in are laid once into m_pRowText and listed in m_CachedRows, so later frames
 * only redraw that object; rows still fading are laid and drawn through m_pTitleText every frame.
 */
#include "hud/screens/scr_RaceClassification.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "core/system/Options.h"
#include "hud/gui/hud_InputSink.h"
#include "hud/hud_Resources.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/text/TextObject.h"
#include "soundclient/snd_Interface.h"

namespace {

constexpr int kTimeWrap = 216000000;  // 60 hours of milliseconds
constexpr float kStep = 1.0f / 30.0f;
constexpr int kPageRows = 12;
constexpr unsigned kBlack = 0xFF000000u;
constexpr unsigned kWhite = 0xFFFFFFFFu;
constexpr unsigned kGold = 0xFFFFD700u;

// The format attribute lets the compiler check each call's arguments against its format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts any result longer than 127 characters, so the buffer always holds a terminated
  // string.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// The colour with its alpha byte multiplied by a (truncated).
unsigned Faded(unsigned colour, float a) {
  // For kGold 0xFFFFD700 at a = 0.5, the alpha byte is trunc(127.5) = 127, giving 0x7FFFD700; the
  // colour bytes are untouched.
  const unsigned alpha = static_cast<unsigned>(static_cast<int>(static_cast<float>(colour >> 24) * a)) & 0xFF;
  return alpha << 24 | (colour & 0xFFFFFF);
}

}  // namespace

scr_RaceClassification::scr_RaceClassification(int raceLaps, const std::vector<scr_ClassificationRow>& rows,
                                               SeenCallback seen, void* context, int players, int drivers,
                                               const int* final)
    : scn_Renderable(27),
      m_Rows(rows),
      m_RaceLaps(raceLaps),
      m_Players(players),
      m_Drivers(drivers >= 0 ? drivers : static_cast<int>(rows.size())),
      m_pFinal(final),
      m_Seen(seen),
      m_pContext(context),
      m_pTitleText(new TextObject(hud_Resources::Get()->TvClassicFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f)),
      m_pRowText(new TextObject(hud_Resources::Get()->TvClassicFont(), 0xFFFFFFFF, 1600, 0.0f, 0.0f)),
      m_pInputSink(new hud_InputSink) {
  // Only as many rows as the page has room for.
  if (m_Rows.size() > static_cast<std::size_t>(kMaxRows)) m_Rows.resize(kMaxRows);
  m_pTitleText->SetSpacing(1.0f);
  m_pRowText->SetSpacing(1.0f);
  // Fastest laps are found only for two players. Rows with no best lap (0 or less) are skipped,
  // and the strict comparison keeps the earlier row on a tie; kNoLap and a driver of -1 remain
  // when no row qualifies.
  if (m_Players == 2) {
    for (int i = 0; i < Rows(); ++i) {
      const scr_ClassificationRow& row = m_Rows[static_cast<std::size_t>(i)];
      if (row.bestLap <= 0) continue;
      if (row.bestLap < m_FastestLap) {
        m_FastestLap = row.bestLap;
        m_FastestDriver = i;
      }
      if (row.human && row.bestLap < m_FastestHumanLap) {
        m_FastestHumanLap = row.bestLap;
        m_FastestHumanDriver = i;
      }
    }
  }
}

scr_RaceClassification::~scr_RaceClassification() {
  delete m_pInputSink;
  delete m_pTitleText;
  delete m_pRowText;
}

const char* scr_RaceClassification::FormatLapTime(int ms) {
  // The result lives in one static buffer, so each call overwrites the text the previous call
  // returned.
  static char buffer[32];
  const int t = ms % kTimeWrap;
  // 83456 ms gives "1:23.456".
  std::snprintf(buffer, sizeof buffer, "%d:%02d.%03d", t / 60000, (t / 1000) % 60, t % 1000);
  return buffer;
}

std::string scr_RaceClassification::TimeColumn(const scr_ClassificationRow& row, int i, int raceLaps,
                                               float leaderTime) {
  if (i == 0) {
    // A leader's race time of 5025.125 s gives t = 5025125, shown as "01h23.45.125".
    const int t = static_cast<int>(row.raceTime * 1000.0f) % kTimeWrap;
    return Format("%02dh%02d.%02d.%03d", t / 3600000, (t / 60000) % 60, (t / 1000) % 60, t % 1000);
  }
  if (row.state == 1) return "DNF";
  if (row.state != 0) return "DSQ";
  if (row.laps < raceLaps) {
    // mend: each car showed the most laps down met so far in the table, so a car one
    // lap down read "2 Laps" below a car two laps down; each shows its own.
    const int down = raceLaps - row.laps;
    return down == 1 ? Format("%d Lap", down) : Format("%d Laps", down);
  }
  // The gap is taken modulo an hour as well: a leader 75.5 s ahead gives g = 75500 and "+
  // 01.15:500".
  const int g = static_cast<int>((row.raceTime - leaderTime) * 1000.0f) % kTimeWrap % 3600000;
  if (g >= 60000) return Format("+ %02d.%02d:%03d", g / 60000, (g / 1000) % 60, g % 1000);
  if (g >= 1000) return Format("+ %02d:%03d", g / 1000, g % 1000);
  return Format("+ .%03d", g);
}

std::string scr_RaceClassification::SpeedColumn(const scr_ClassificationRow& row, bool metric) {
  // mend: a car without race time divided by zero.
  if (row.state != 0 || !(row.rawTime > 0.0f)) return "";
  // Metres per second times 2.237 gives mph: 5000 m in 100 s is 50 m/s, shown as "111.850 MPH" or,
  // times 1.6, "178.960 KMH".
  const float v = row.distance / row.rawTime * 2.237f;
  // mend: the 300 bound was applied to the shown value and printed 1.000 in its place,
  // so 200 mph shown in km/h read "1.000 KMH"; it now bounds the mph before the unit
  // conversion, and a speed beyond it (a projected entry) is left out.
  if (!(v <= 300.0f)) return "";
  return metric ? Format("%.3f KMH", static_cast<double>(v * 1.6f)) : Format("%.3f MPH", static_cast<double>(v));
}

void scr_RaceClassification::Put(TextObject* text, const std::string& s, float x, float y, int alignment,
                                 unsigned colour, float alpha, bool shadow) {
  text->SetAlignment(alignment);
  // The shadow is laid before the main text so that the main text is laid after it.
  if (shadow) {
    text->SetColour(Faded(kBlack, alpha));
    text->SetPen(x + 1.0f, y + 1.0f);
    text->SetText(s.c_str());
  }
  text->SetColour(Faded(colour, alpha));
  text->SetPen(x, y);
  text->SetText(s.c_str());
}

void scr_RaceClassification::Step(float* backdrop) {
  const bool final = m_pFinal != nullptr && *m_pFinal != 0;
  // On the two row pages, the title fade completes first. Only then does the first row of the
  // current page not yet at full alpha rise by one step, so rows appear one at a time.
  if (m_Page < 2) {
    const float before = m_Fade;
    if (m_Fade < 1.0f) {
      m_Fade = std::min(m_Fade + kStep, 1.0f);
    } else {
      const int first = m_Page == 0 ? 0 : kPageRows;
      const int last = m_Page == 0 ? kPageRows : kMaxRows;
      for (int i = first; i < last; ++i) {
        if (m_RowAlpha[i] < 1.0f) {
          m_RowAlpha[i] = std::min(m_RowAlpha[i] + kStep, 1.0f);
          break;
        }
      }
    }
    *backdrop = final ? before : before * 0.5f;
  } else {
    // After the last page, every fade falls by one step per frame. A final result keeps the
    // backdrop black and stops the car sounds each frame; otherwise the backdrop rises from half
    // to full as m_Fade reaches 0.
    m_Fade = std::max(m_Fade - kStep, 0.0f);
    for (float& a : m_RowAlpha) a = std::max(a - kStep, 0.0f);
    if (final) {
      *backdrop = 1.0f;
      snd_Interface::Get()->StopCarSounds();
    } else {
      *backdrop = 1.0f - m_Fade * 0.5f;
    }
  }
}

void scr_RaceClassification::DrawRow(int i, float y) {
  const scr_ClassificationRow& row = m_Rows[static_cast<std::size_t>(i)];
  const float a = m_RowAlpha[i];
  // The gold position box is filled on every frame, even for a cached row.
  gfx_Draw::Get()->FillRect(Faded(kGold, a), 30.0f, y + 3.0f, 16.0f, 20.0f);
  const bool cached = std::find(m_CachedRows.begin(), m_CachedRows.end(), i) != m_CachedRows.end();
  // A fully faded-in row already laid into m_pRowText is skipped; the first time it reaches full
  // alpha it is laid there once and remembered.
  if (a == 1.0f && cached) return;
  TextObject* text = m_pTitleText;
  if (a == 1.0f) {
    text = m_pRowText;
    m_CachedRows.push_back(i);
  }
  Put(text, Format("%d", i + 1), 38.0f, y, 1, kBlack, a, false);
  Put(text, row.driver, 54.0f, y, 0, kWhite, a, true);
  Put(text, row.nation, 203.0f, y, 0, kWhite, a, true);
  // The leader's time is stored when row 0 is laid, and later rows, including those on page 1,
  // measure their gaps from it.
  if (i == 0) m_LeaderTime = row.raceTime;
  Put(text, TimeColumn(row, i, m_RaceLaps, m_LeaderTime), 368.0f, y, 2, kGold, a, true);
  const std::string speed = SpeedColumn(row, g_Options.speedUnit == 1);
  if (!speed.empty()) Put(text, speed, 480.0f, y, 2, kGold, a, true);
  // Rows still fading are drawn and cleared at once; cached rows are drawn together through
  // m_pRowText in Draw.
  if (text == m_pTitleText) {
    m_pTitleText->Draw(0.0f, 0.0f, nullptr);
    m_pTitleText->Clear();
  }
}

void scr_RaceClassification::DrawFastestLaps(float y) {
  const int lines[2][3] = {{764, m_FastestDriver, m_FastestLap}, {765, m_FastestHumanDriver, m_FastestHumanLap}};
  // The two lines fade in with rows 9 and 11.
  const float alphas[2] = {m_RowAlpha[9], m_RowAlpha[11]};
  for (int k = 0; k < 2; ++k) {
    const int driver = lines[k][1];
    // With no fastest driver, neither line is drawn, and a missing human fastest driver stops
    // after the first line.
    if (driver < 0) return;
    const float a = alphas[k];
    TextObject* t = m_pTitleText;
    t->SetAlignment(0);
    t->SetColour(Faded(kBlack, a));
    t->SetPen(55.0f, y + 1.0f);
    t->SetTextId(lines[k][0], 0);
    t->SetColour(Faded(kWhite, a));
    t->SetPen(54.0f, y);
    t->SetTextId(lines[k][0], 0);
    Put(t, m_Rows[static_cast<std::size_t>(driver)].driver, 368.0f, y, 2, kWhite, a, true);
    Put(t, FormatLapTime(lines[k][2]), 480.0f, y, 2, kGold, a, true);
    t->Draw(0.0f, 0.0f, nullptr);
    t->Clear();
    // The second line goes 48 units below the first.
    y += 48.0f;
  }
}

void scr_RaceClassification::Paging() {
  if (m_Page < 2) {
    const int n = m_Drivers;
    // Completion waits on the last row of this page that has a driver, capped at row 11 on page 0
    // and row 21 on page 1.
    const int last = std::min(n - 1, m_Page == 0 ? kPageRows - 1 : kMaxRows - 1);
    // mend: without drivers the page waited on row -1; it is complete once faded in.
    const bool complete = last >= 0 ? m_RowAlpha[last] == 1.0f : m_Fade == 1.0f;
    // On completion, earlier presses are cleared first, so only a press made after the page is
    // complete turns it.
    if (complete && !m_Waiting) {
      m_Waiting = 1;
      m_pInputSink->ClearPressed();
    } else if (m_Waiting && m_pInputSink->Pressed()) {
      m_Waiting = 0;
      ++m_Page;
      m_CachedRows.clear();
      m_pRowText->Clear();
      // With fewer than twelve drivers there is no second page, and the press goes straight to the
      // fade-out.
      if (m_Page == 1 && n < kPageRows) {
        m_Page = 2;
      } else {
        // Only the first twelve alphas are reset, so the second page's rows, which start at 0,
        // fade in from their own start.
        for (int i = 0; i < kPageRows; ++i) m_RowAlpha[i] = 0.0f;
      }
    }
  }
  // Once everything has faded out, the callback and the sound call repeat on every later frame.
  if (m_Page == 2 && m_Fade == 0.0f) {
    if (m_Seen != nullptr) m_Seen(m_pContext);
    snd_Interface::Get()->ShowClassification();
  }
}

// Each call steps the fades once, so a frame that calls both Advance and Draw steps them twice.
void scr_RaceClassification::Advance() {
  float b = 0.0f;
  Step(&b);
  Paging();
}

void scr_RaceClassification::Draw() {
  float b = 0.0f;
  Step(&b);
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(0));
  gfx_Draw::Get()->FillRect(Faded(kBlack, b), 0.0f, 0.0f, 512.0f, 512.0f);

  // Titles and headings, for this frame only.
  TextObject* t = m_pTitleText;
  t->Clear();
  t->SetScale(1.0f);
  const std::string after = m_RaceLaps == 1 ? Format("AFTER %d LAP", 1) : Format("AFTER %d LAPS", m_RaceLaps);
  Put(t, "RACE CLASSIFICATION", 323.0f, 33.0f, 0, kGold, m_Fade, true);
  Put(t, after, 323.0f, 57.0f, 0, kGold, m_Fade, true);
  Put(t, "Nat.", 203.0f, 93.0f, 0, kWhite, m_Fade, true);
  Put(t, "Race Time", 368.0f, 93.0f, 2, kWhite, m_Fade, true);
  Put(t, "Speed", 480.0f, 93.0f, 2, kWhite, m_Fade, true);
  t->Draw(0.0f, 0.0f, nullptr);
  t->Clear();

  float y = 125.0f;
  float lastY = -1.0f;
  for (int i = 0; i < Rows(); ++i) {
    // Page 0 draws rows 0 to 11 and page 1 rows 12 onward, both from y 125, 24 units apart; during
    // the fade-out, only rows still visible are drawn.
    const bool drawn = m_Page == 0 ? i < kPageRows : m_Page == 1 ? i >= kPageRows : m_RowAlpha[i] > 0.0f;
    if (!drawn) continue;
    DrawRow(i, y);
    lastY = y;
    y += 24.0f;
  }
  m_pRowText->Draw(0.0f, 0.0f, nullptr);
  // The fastest-lap lines start 48 units below the last row drawn and are left out when no row was
  // drawn.
  if (m_Players == 2 && lastY >= 0.0f) DrawFastestLaps(lastY + 48.0f);
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(1));
  Paging();
}
