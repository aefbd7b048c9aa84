/*
 * Pages through the field for three captions that share one drawing loop. The base constructor
 * fixes the title text, the seconds a car page stays up and the leader's laps; each subclass
 * constructor then sets the entries and the page count. Each Draw works out the page's fade from
 * the time since the page began. It then draws the title page (page 0) or the six slots of car
 * pages 1 to m_Pages, and moves to the next page once the page's time runs out. Subclasses change
 * only which car an entry is, its right-hand text and how an entry is drawn.
 */
#include "tv/caption/tv_StandingsCaptions.h"

#include <algorithm>

#include "core/system/sys_FrameTimer.h"
#include "hud/hud_Resources.h"
#include "render/draw/gfx_Draw.h"
#include "render/text/TextObject.h"
#include "tv/director/tv_Director.h"

namespace {

// Fade-in at the start and fade-out at the end of every page last kFadeTime seconds; rows start
// revealing kFirstRow seconds into a car page and each takes kRowTime to reach full.
constexpr float kFadeTime = 0.3f;
constexpr float kFirstRow = 1.0f;
constexpr float kRowTime = 1.0f;

// Gives default facts when the director or car is null, so callers can pass EntryCar's null
// without a check.
tv_CarFacts FactsOf(tv_Director* director, const hud_ViewedCar* car) {
  tv_CarFacts facts;
  if (director != nullptr && car != nullptr) director->Client()->DirectorFacts(car, facts);
  return facts;
}

}  // namespace

tv_StandingsCaption::tv_StandingsCaption(tv_Director* director, int titleId, float carPage)
    : m_pDirector(director),
      m_pText(new TextObject(hud_Resources::Get()->TvClassicFont(), 0xFFFFFFFFu, 100, 0.0f, 0.0f)),
      m_Panel(152, 424, 1),
      m_PageStart(sys_FrameTimer::GetTime()),
      m_TitleId(titleId),
      m_CarPage(carPage) {
  // The title page's lap count is the lap of the car in position 0, less one.
  m_Laps = FactsOf(director, director->CarAt(0)).lap - 1;
}

tv_StandingsCaption::~tv_StandingsCaption() { delete m_pText; }

// Six entries a page, rounded up: 17 entries give 16/6+1 = 3 pages; 0 entries still give 1,
// because -1/6 truncates to 0.
void tv_StandingsCaption::Paginate() { m_Pages = (m_Count - 1) / 6 + 1; }

void tv_StandingsCaption::TakeRunningOrder() {
  const int running = m_pDirector->Client()->DirectorCarCount() - static_cast<int>(m_pDirector->Retired().size());
  // Clamped to 0..kMaxEntries so the entry array cannot overflow: 20 client cars with 3 retired
  // ask for 17 positions.
  const int wanted = std::min(std::max(running, 0), kMaxEntries);
  // mend: the entries were copied from the position table as they stood, so a position
  // no car held gave an empty entry that the drawing read through; such positions are
  // left out.
  m_Count = 0;
  for (int p = 0; p < wanted; ++p) {
    // Only positions that held a car are counted, so m_Count, and from it the page count, can end
    // below wanted.
    if (hud_ViewedCar* car = m_pDirector->CarAt(p)) m_Entries[m_Count++] = car;
  }
  Paginate();
}

bool tv_StandingsCaption::Shows(const hud_ViewedCar* car) const {
  // Searches only the filled entries; a slot beyond m_Count is never matched.
  return std::find(m_Entries, m_Entries + m_Count, car) != m_Entries + m_Count;
}

hud_ViewedCar* tv_StandingsCaption::EntryCar(int e) const { return e >= 0 && e < m_Count ? m_Entries[e] : nullptr; }

// One running-order row offset by (x, y): a gold box with the place e+1, the name at x 52 and,
// when RightText gives any, the right-hand text placed at x 250, all at alpha a.
void tv_StandingsCaption::DrawEntry(int e, float x, float y, float a) {
  const tv_CarFacts f = FactsOf(m_pDirector, EntryCar(e));
  gfx_Draw::Get()->FillRect(Gold(a), 30.0f + x, 349.0f + y, 15.0f, 20.0f);
  m_pText->SetAlignment(1);
  m_pText->SetColour(Shadow(a));
  m_pText->SetPen(37.0f + x, 346.0f + y);
  m_pText->Printf("%d", e + 1);
  m_pText->SetAlignment(0);
  Shadowed(m_pText, f.upperName, 52.0f + x, 345.0f + y, White(a), a);
  char right[64];
  RightText(e, right, static_cast<int>(sizeof right));
  if (right[0] != '\0') {
    m_pText->SetAlignment(2);
    Shadowed(m_pText, right, 250.0f + x, 345.0f + y, Gold(a), a);
  }
}

void tv_StandingsCaption::Draw() {
  // Also catches a caption that is drawn again after its last page ended.
  if (m_Page > m_Pages) {
    done = 1;
    return;
  }
  BeginOverlay();
  DrawBand(m_Alpha, 344.0f);
  m_pText->SetScale(1.0f);
  m_pText->SetSpacing(0.5f);
  const float now = sys_FrameTimer::GetTime();
  const float t = now - m_PageStart;
  // With a 12 s car page, t = 0.15 gives 0.5 rising and t = 11.85 gives (12 - 11.85)/0.3 = 0.5
  // falling; past the duration the page is invisible for the one frame before it advances.
  if (t < kFadeTime) {
    m_Alpha = t / kFadeTime;
  } else if (t > m_PageDuration) {
    m_Alpha = 0.0f;
  } else if (t > m_PageDuration - kFadeTime) {
    m_Alpha = (m_PageDuration - t) / kFadeTime;
  } else {
    m_Alpha = 1.0f;
  }
  const float alpha = m_Alpha;
  // Page 0 is the title page; an m_Laps of 1 uses its own text 141, and other counts fill format
  // 146 with the number.
  if (m_Page == 0) {
    m_pText->SetAlignment(0);
    IdLine(m_pText, m_TitleId, 30.0f, 347.0f, Gold(alpha), alpha);
    if (m_Laps == 1) {
      IdLine(m_pText, 141, 30.0f, 370.0f, Gold(alpha), alpha);
    } else {
      char line[64];
      CopyFormat(146, m_Format, static_cast<int>(sizeof m_Format));
      PrintFormat(m_Format, m_Laps, line, static_cast<int>(sizeof line));
      Line(m_pText, line, 30.0f, 370.0f, Gold(alpha), alpha);
    }
  } else {
    // Only one row moves per frame: row r runs from t = 1 + r to 2 + r, and m_RevealRow advances
    // once min has capped v at exactly 1, so the next row starts from 0 and not from a negative
    // value.
    if (m_RevealRow < 6 && t > kFirstRow) {
      const float v = std::min((t - kFirstRow - static_cast<float>(m_RevealRow) * kRowTime) / kRowTime, 1.0f);
      m_Reveal[m_RevealRow] = v;
      if (v == 1.0f) ++m_RevealRow;
    }
    for (int c = 0; c < 2; ++c) {
      for (int r = 0; r < 3; ++r) {
        // Slots fill down the left column, then the right: on page 2, c = 1 and r = 0 give entry
        // 9, drawn 234 units right in the top row and revealed as slot 3.
        const int e = (m_Page - 1) * 6 + c * 3 + r;
        if (e >= m_Count) continue;
        const float a = alpha * m_Reveal[c * 3 + r];
        DrawEntry(e, 234.0f * static_cast<float>(c), 23.0f * static_cast<float>(r), a);
        // Each entry's text is drawn and cleared before the next, so the shared text object never
        // carries one row into another.
        m_pText->Draw(0.0f, 0.0f, nullptr);
        m_pText->Clear();
      }
    }
  }
  // A page ends after its duration (5 s for the title, then m_CarPage). The panel starts with the
  // first car page, and done is set on reaching the page after the last.
  if (t > m_PageDuration) {
    ++m_Page;
    m_PageStart = now;
    m_PageDuration = m_CarPage;
    if (m_Page == 1) m_Panel.Start();
    if (m_Page == m_Pages + 1) done = 1;
    // Reveals restart at zero so each new page brings its rows in again.
    std::fill(std::begin(m_Reveal), std::end(m_Reveal), 0.0f);
    m_RevealRow = 0;
  }
  EndOverlay();
}

// ---- the three lists -------------------------------------------------------------------

tv_RunningOrderCaption::tv_RunningOrderCaption(tv_Director* director) : tv_StandingsCaption(director, 128, 12.0f) {
  // The base constructor leaves no entries and one page, so the list is filled here.
  TakeRunningOrder();
}

tv_PitStopsCaption::tv_PitStopsCaption(tv_Director* director) : tv_StandingsCaption(director, 136, 12.0f) {
  TakeRunningOrder();
  // Stop counts are read once, by each entry's car id, and kept in the same slot order as
  // m_Entries.
  for (int e = 0; e < m_Count; ++e) m_Stops[e] = director->PitCount(FactsOf(director, m_Entries[e]).id);
}

void tv_PitStopsCaption::RightText(int e, char* out, int size) {
  out[0] = '\0';
  const int stops = Stops(e);
  // No stops shows nothing, one stop uses text 145 as it is, and more fill format 150 with the
  // count.
  if (stops == 0) return;
  if (stops == 1) {
    CopyFormat(145, out, size);
    return;
  }
  CopyFormat(150, m_Format, static_cast<int>(sizeof m_Format));
  PrintFormat(m_Format, stops, out, size);
}

tv_RetirementsCaption::tv_RetirementsCaption(tv_Director* director) : tv_StandingsCaption(director, 139, 10.0f) {
  // m_Entries stays empty here. Count and pages are fixed from the retired list at construction,
  // while EntryCar reads that list each frame.
  m_Count = static_cast<int>(director->Retired().size());
  m_Pages = (m_Count - 1) / 6 + 1;
}

hud_ViewedCar* tv_RetirementsCaption::EntryCar(int e) const {
  // The list is read as it is now: a car that left the race since is no longer in it.
  const auto& retired = m_pDirector->Retired();
  return e >= 0 && e < static_cast<int>(retired.size()) ? retired[static_cast<std::size_t>(e)] : nullptr;
}

void tv_RetirementsCaption::RightText(int e, char* out, int size) {
  out[0] = '\0';
  hud_ViewedCar* car = EntryCar(e);
  if (car == nullptr) return;
  // The lap is read live each frame; lap 1 has its own text 142, and later laps fill format 147.
  const int lap = FactsOf(m_pDirector, car).lap;
  if (lap == 1) {
    CopyFormat(142, out, size);
    return;
  }
  CopyFormat(147, m_Format, static_cast<int>(sizeof m_Format));
  PrintFormat(m_Format, lap, out, size);
}

void tv_RetirementsCaption::DrawEntry(int e, float x, float y, float a) {
  // Retired rows have no gold box or place number: the name starts at the row's left edge, x 30.
  hud_ViewedCar* car = EntryCar(e);
  if (car == nullptr) return;
  const tv_CarFacts f = FactsOf(m_pDirector, car);
  // The name's shadow lies only one unit lower.
  m_pText->SetAlignment(0);
  m_pText->SetColour(Shadow(a));
  m_pText->SetPen(30.0f + x, 346.0f + y);
  m_pText->SetText(f.upperName);
  m_pText->SetColour(White(a));
  m_pText->SetPen(30.0f + x, 345.0f + y);
  m_pText->SetText(f.upperName);
  char right[64];
  RightText(e, right, static_cast<int>(sizeof right));
  // The right-hand text is drawn even when RightText left it empty.
  m_pText->SetAlignment(2);
  Shadowed(m_pText, right, 250.0f + x, 345.0f + y, Gold(a), a);
}
