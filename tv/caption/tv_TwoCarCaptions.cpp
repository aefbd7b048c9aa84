/*
 * Two-car captions over a shared base that orders the cars, records their positions and the time
 * of making, and owns the text objects and the caption panel. Each subclass constructor reads what
 * it keeps from the client's facts and starts the panel. Each Draw first calls Step for the fade,
 * then draws the band, the position boxes, the names and the figures between BeginOverlay and
 * EndOverlay. Names are read fresh every frame, while gaps, lap times and positions stay as they
 * were at construction; the pit comparison alone reads its times each frame.
 */
#include "tv/caption/tv_TwoCarCaptions.h"

#include "core/system/sys_FrameTimer.h"
#include "hud/hud_Resources.h"
#include "hud/hud_TimeFormat.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/text/TextObject.h"
#include "tv/caption/tv_CaptionBitmaps.h"

namespace {

// Every text object is made the same way with the font given; the caption owns it and deletes it
// in its destructor.
TextObject* MakeText(Font* font) { return new TextObject(font, 0xFFFFFFFFu, 100, 0.0f, 0.0f); }

// Default facts for a null client or car.
tv_CarFacts FactsOf(tv_DirectorClient* client, const hud_ViewedCar* car) {
  tv_CarFacts facts;
  if (client != nullptr && car != nullptr) client->DirectorFacts(car, facts);
  return facts;
}

// The car ahead first; with equal positions the second car given.
bool SecondAhead(tv_DirectorClient* client, hud_ViewedCar* car1, hud_ViewedCar* car2) {
  // With car1 at position 5 and car2 at 3, 3 <= 5 holds, so car2 becomes A.
  return FactsOf(client, car2).position <= FactsOf(client, car1).position;
}

void Style(TextObject* text, int alignment, float spacing) {
  text->SetAlignment(alignment);
  text->SetScale(1.0f);
  text->SetSpacing(spacing);
}

}  // namespace

// m_PositionA and m_PositionB read m_pCarA and m_pCarB, which works only because those members are
// declared earlier in the class and initialisers run in declaration order.
tv_TwoCarCaption::tv_TwoCarCaption(tv_DirectorClient* client, hud_ViewedCar* car1, hud_ViewedCar* car2, int panelY,
                                   bool numbers)
    : m_pClient(client),
      m_pCarA(SecondAhead(client, car1, car2) ? car2 : car1),
      m_pCarB(SecondAhead(client, car1, car2) ? car1 : car2),
      m_Made(sys_FrameTimer::GetTime()),
      m_PositionA(FactsOf(client, m_pCarA).position + 1),
      m_PositionB(FactsOf(client, m_pCarB).position + 1),
      m_pText(MakeText(hud_Resources::Get()->TvClassicFont())),
      m_Panel(152, panelY, 1) {
  // Without numbers m_pNumbers stays null, which DrawPositions checks and the destructor deletes
  // as a no-op.
  if (numbers) m_pNumbers = MakeText(hud_Resources::Get()->TvClassicGridNumsFont());
}

tv_TwoCarCaption::~tv_TwoCarCaption() {
  delete m_pText;
  delete m_pNumbers;
}

tv_CarFacts tv_TwoCarCaption::Facts(const hud_ViewedCar* car) const { return FactsOf(m_pClient, car); }

float tv_TwoCarCaption::Step() {
  // Elapsed time counts from construction, so each caption of this family lasts kShowTime from
  // when it was made.
  m_Alpha = Fade(sys_FrameTimer::GetTime() - m_Made, kShowTime);
  return m_Alpha;
}

void tv_TwoCarCaption::DrawPositions(float boxY, float numberY, float a) {
  gfx_Draw* draw = gfx_Draw::Get();
  draw->FillRect(Gold(a), 30.0f, boxY, 35.0f, 45.0f);
  draw->FillRect(Gold(a), 447.0f, boxY, 35.0f, 45.0f);
  // The boxes are drawn even without a numbers object; only the figures are skipped.
  if (m_pNumbers == nullptr) return;
  m_pNumbers->SetAlignment(1);
  m_pNumbers->SetScale(0.7f);
  m_pNumbers->SetSpacing(0.5f);
  m_pNumbers->SetColour(Black(a));
  m_pNumbers->SetPen(48.0f, numberY);
  m_pNumbers->Printf("%d", m_PositionA);
  m_pNumbers->SetPen(464.0f, numberY);
  m_pNumbers->Printf("%d", m_PositionB);
  // Both positions go out in one draw and are cleared, leaving the object empty for the next
  // frame.
  m_pNumbers->Draw(0.0f, 0.0f, nullptr);
  m_pNumbers->Clear();
}

// ---- gap -------------------------------------------------------------------------------

tv_GapCaption::tv_GapCaption(tv_DirectorClient* client, hud_ViewedCar* car1, hud_ViewedCar* car2)
    : tv_TwoCarCaption(client, car1, car2, 424, true) {
  const tv_CarFacts a = Facts(m_pCarA), b = Facts(m_pCarB);
  // Negative differences become 0. A crossing at 1000 and B at 1850 give a gap of 850, while B
  // ahead of A on the line gives 0 and so an invalid caption.
  m_Gap = b.lineTime - a.lineTime > 0 ? b.lineTime - a.lineTime : 0;
  m_PreviousGap = a.previousGapBehind;
  // B must be exactly one place behind A, for example positions 4 and 5.
  m_Valid = m_Gap != 0 && m_PreviousGap != 0 && m_PositionB == m_PositionA + 1 ? 1 : 0;
  if (m_Valid) {
    // The bitmap is fetched once here; Draw fetches it again and leaves out the stripes if none
    // comes back.
    tv_GetClassicBits();
    m_Panel.Start();
  } else {
    // An invalid caption never starts its panel. Draw still runs Step, so the fade and show time
    // carry on, but it draws nothing.
    done = 1;
  }
}

void tv_GapCaption::Draw() {
  const float a = Step();
  if (!m_Valid) return;
  const tv_CarFacts fa = Facts(m_pCarA), fb = Facts(m_pCarB);
  BeginOverlay();
  DrawBand(a, 344.0f);
  DrawPositions(352.0f, 356.0f, a);
  if (gfx_Texture* bits = tv_GetClassicBits()) {
    // Both stripes stretch the bitmap's first texel; the right one is the left one
    // mirrored, which for one texel is the same picture.
    gfx_RenderQueue::SetTexture(bits);
    gfx_Draw::Get()->SpriteColour(70, 355, 97, 16, White(a), 0.0f, 0.0f, 0.0f, 0.0f);
    gfx_Draw::Get()->SpriteColour(442 - 97, 355, 97, 16, White(a), 0.0f, 0.0f, 0.0f, 0.0f);
  }
  Style(m_pText, 0, 0.5f);
  Line(m_pText, fa.upperName, 71.0f, 372.0f, White(a), a);
  Style(m_pText, 1, 0.5f);
  // The kept gap is drawn at x 256 in gold, with A's earlier gap to the car behind in bracketed
  // form below it in blue.
  TimeLine(m_pText, hud_PrintTime, m_Gap, 256.0f, 352.0f, Gold(a), a);
  TimeLine(m_pText, hud_PrintTimeBracketed, m_PreviousGap, 256.0f, 379.0f, Blue(a), a);
  Style(m_pText, 2, 0.5f);
  Line(m_pText, fb.upperName, 441.0f, 372.0f, White(a), a);
  EndOverlay();
}

// ---- lap comparison --------------------------------------------------------------------

tv_LapCompareCaption::tv_LapCompareCaption(tv_DirectorClient* client, hud_ViewedCar* car1, hud_ViewedCar* car2)
    : tv_TwoCarCaption(client, car1, car2, 424, true) {
  const tv_CarFacts a = Facts(m_pCarA), b = Facts(m_pCarB);
  // Only the first entry of each car's last laps is kept.
  m_BestA = a.bestLap;
  m_LastA = a.lastLaps[0];
  m_BestB = b.bestLap;
  m_LastB = b.lastLaps[0];
  tv_GetClassicBits();
  m_Panel.Start();
}

void tv_LapCompareCaption::Draw() {
  const float a = Step();
  const tv_CarFacts fa = Facts(m_pCarA), fb = Facts(m_pCarB);
  BeginOverlay();
  DrawBand(a, 344.0f);
  DrawPositions(372.0f, 375.0f, a);
  Style(m_pText, 0, 0.5f);
  Line(m_pText, fa.upperName, 71.0f, 344.0f, White(a), a);
  m_pText->SetSpacing(0.75f);
  TimeLine(m_pText, hud_PrintTime, m_BestA, 71.0f, 371.0f, Gold(a), a);
  TimeLine(m_pText, hud_PrintTime, m_LastA, 71.0f, 396.0f, Gold(a), a);
  Style(m_pText, 1, 0.75f);
  // The middle column holds the two row labels, texts 126 and 127, at x 256 level with the time
  // rows.
  IdLine(m_pText, 126, 256.0f, 371.0f, White(a), a);
  IdLine(m_pText, 127, 256.0f, 397.0f, White(a), a);
  Style(m_pText, 2, 0.5f);
  Line(m_pText, fb.upperName, 441.0f, 347.0f, White(a), a);
  m_pText->SetSpacing(0.75f);
  TimeLine(m_pText, hud_PrintTime, m_BestB, 441.0f, 371.0f, Gold(a), a);
  TimeLine(m_pText, hud_PrintTime, m_LastB, 441.0f, 396.0f, Gold(a), a);
  EndOverlay();
}

// ---- lap history -----------------------------------------------------------------------

tv_LapHistoryCaption::tv_LapHistoryCaption(tv_DirectorClient* client, hud_ViewedCar* car1, hud_ViewedCar* car2)
    : tv_TwoCarCaption(client, car1, car2, 324, true) {
  const tv_CarFacts a = Facts(m_pCarA), b = Facts(m_pCarB);
  // Labels count down from one less than A's lap at construction.
  m_Lap = a.lap - 1;
  for (int i = 0; i < 3; ++i) {
    m_TimesA[i] = a.lastLaps[i];
    m_TimesB[i] = b.lastLaps[i];
  }
  tv_GetClassicBits();
  m_Panel.Start();
}

void tv_LapHistoryCaption::Label(int row, int n, char* out, int size) {
  // A size of 0 or less leaves out untouched.
  if (size <= 0) return;
  out[0] = '\0';
  // Row r shows lap m_Lap - r only when A's live lap n exceeds r + 1. With m_Lap 7 and n 8 the
  // rows read laps 7, 6 and 5; with m_Lap 1 and n 2 only row 0 shows, lap 1. Since n is live, a
  // row can appear during the caption while its number still counts from m_Lap.
  if (n <= row + 1) return;
  CopyFormat(148, m_Format, static_cast<int>(sizeof m_Format));
  PrintFormat(m_Format, m_Lap - row, out, size);
}

void tv_LapHistoryCaption::Draw() {
  const float a = Step();
  const tv_CarFacts fa = Facts(m_pCarA), fb = Facts(m_pCarB);
  static constexpr float kRows[3] = {372.0f, 395.0f, 418.0f};
  BeginOverlay();
  DrawBand(a, 344.0f);
  DrawPositions(372.0f, 375.0f, a);
  Style(m_pText, 0, 0.5f);
  Line(m_pText, fa.upperName, 71.0f, 346.0f, White(a), a);
  m_pText->SetSpacing(0.75f);
  // All three kept times are drawn whether or not their row has a label.
  for (int r = 0; r < 3; ++r) TimeLine(m_pText, hud_PrintTime, m_TimesA[r], 71.0f, kRows[r], Gold(a), a);
  Style(m_pText, 1, 0.75f);
  for (int r = 0; r < 3; ++r) {
    char label[64];
    Label(r, fa.lap, label, static_cast<int>(sizeof label));
    if (label[0] != '\0') Line(m_pText, label, 256.0f, kRows[r], White(a), a);
  }
  Style(m_pText, 2, 0.5f);
  Line(m_pText, fb.upperName, 441.0f, 346.0f, White(a), a);
  m_pText->SetSpacing(0.75f);
  for (int r = 0; r < 3; ++r) TimeLine(m_pText, hud_PrintTime, m_TimesB[r], 441.0f, kRows[r], Gold(a), a);
  EndOverlay();
}

// ---- pit-stop comparison ---------------------------------------------------------------

tv_PitCompareCaption::tv_PitCompareCaption(tv_DirectorClient* client, hud_ViewedCar* car1, hud_ViewedCar* car2)
    : tv_TwoCarCaption(client, car1, car2, 424, false) {
  // The numbers flag is false, so this caption has no grid numbers object and draws no position
  // boxes.
  tv_GetClassicBits();
  m_Panel.Start();
}

void tv_PitCompareCaption::Draw() {
  const float a = Step();
  const tv_CarFacts fa = Facts(m_pCarA), fb = Facts(m_pCarB);
  BeginOverlay();
  DrawBand(a, 344.0f);
  m_pText->Clear();
  Style(m_pText, 0, 0.5f);
  // With no position boxes, the names sit at x 30 and 482, the boxes' outer edges in the other
  // captions.
  Line(m_pText, fa.upperName, 30.0f, 367.0f, White(a), a);
  m_pText->SetSpacing(0.75f);
  // Stop times come from the live facts each frame and are printed to tenths.
  TimeLine(m_pText, hud_PrintTimeTenths, fa.lastPitStop, 30.0f, 396.0f, Gold(a), a);
  Style(m_pText, 1, 0.75f);
  // Label 135 sits at x 256, between the two stop times.
  IdLine(m_pText, 135, 256.0f, 397.0f, Gold(a), a);
  Style(m_pText, 2, 0.5f);
  Line(m_pText, fb.upperName, 482.0f, 367.0f, White(a), a);
  m_pText->SetSpacing(0.75f);
  TimeLine(m_pText, hud_PrintTimeTenths, fb.lastPitStop, 482.0f, 396.0f, Gold(a), a);
  EndOverlay();
}
