/*
 * The driver, fastest-lap and final-lap captions share tv_CarCaption. It records the creation
 * time, and its Step gives the alpha through Fade with kShowTime. DrawNames reads fresh facts from
 * the director's client on each call and writes the name, the number plate and the team into a
 * text object. The chequered-flag caption instead copies its facts once at construction. Each Draw
 * lays the band, then its own pieces, then its text runs, between the overlay state packets.
 */
#include "tv/caption/tv_DriverCaptions.h"

#include <cstdio>

#include "core/system/sys_FrameTimer.h"
#include "hud/hud_Resources.h"
#include "hud/hud_TimeFormat.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/text/TextObject.h"
#include "tv/caption/tv_CaptionBitmaps.h"
#include "tv/director/tv_Director.h"

namespace {

// The caption owns each text object made here and deletes it in its destructor.
TextObject* MakeText(Font* font) { return new TextObject(font, 0xFFFFFFFFu, 100, 0.0f, 0.0f); }

// With a null director or car, the facts stay default-constructed.
tv_CarFacts FactsOf(tv_Director* director, const hud_ViewedCar* car) {
  tv_CarFacts facts;
  if (director != nullptr && car != nullptr) director->Client()->DirectorFacts(car, facts);
  return facts;
}

}  // namespace

tv_CarCaption::tv_CarCaption(tv_Director* director, hud_ViewedCar* car)
    : m_pDirector(director), m_pCar(car), m_Made(sys_FrameTimer::GetTime()) {}

float tv_CarCaption::Step() {
  m_Alpha = Fade(sys_FrameTimer::GetTime() - m_Made, kShowTime);
  return m_Alpha;
}

// Car numbers 10 to 19 put the plate number at plateOffsetTeens and all others at 32. The names
// are only written into text; the caller draws and clears the run.
void tv_CarCaption::DrawNames(TextObject* text, int plateOffsetTeens) {
  const float a = m_Alpha;
  const tv_CarFacts f = FactsOf(m_pDirector, m_pCar);
  text->SetAlignment(0);
  text->SetSpacing(0.5f);
  text->SetScale(1.0f);
  const float e = Shadowed(text, f.upperName, 30.0f, 352.0f, White(a), a);
  NumberPlate(text, e, f.carNumber, f.carNumber >= 10 && f.carNumber <= 19 ? plateOffsetTeens : 32, a);
  Shadowed(text, f.teamUpperName, 30.0f, 377.0f, Blue(a), a);
}

// ---- driver caption ----------------------------------------------------------------------

tv_DriverCaption::tv_DriverCaption(tv_Director* director, hud_ViewedCar* car)
    : tv_CarCaption(director, car),
      m_Position(FactsOf(director, car).position + 1),
      m_pNumbers(MakeText(hud_Resources::Get()->TvClassicGridNumsFont())),
      m_pText(MakeText(hud_Resources::Get()->TvClassicFont())),
      m_Panel(152, 424, 1) {
  // Loading the classic bits here means the number plate's sprite is ready from the first frame.
  tv_GetClassicBits();
  m_Panel.Start();
}

tv_DriverCaption::~tv_DriverCaption() {
  delete m_pText;
  delete m_pNumbers;
}

void tv_DriverCaption::Draw() {
  const float a = Step();
  BeginOverlay();
  DrawBand(a, 344.0f);
  gfx_Draw::Get()->FillRect(Gold(a), 308.0f, 352.0f, 35.0f, 45.0f);
  m_pNumbers->SetAlignment(1);
  m_pNumbers->SetScale(0.8f);
  m_pNumbers->SetSpacing(1.0f);
  m_pNumbers->SetColour(Black(a));
  m_pNumbers->SetPen(325.0f, 353.0f);
  // m_Position was fixed at construction as the facts' position plus one, so it does not follow
  // position changes while the caption is shown.
  m_pNumbers->Printf("%d", m_Position);
  m_pNumbers->Draw(0.0f, 0.0f, nullptr);
  m_pNumbers->Clear();
  DrawNames(m_pText, 33);
  m_pText->Draw(0.0f, 0.0f, nullptr);
  m_pText->Clear();
  EndOverlay();
}

// ---- fastest-lap caption -----------------------------------------------------------------

tv_FastestLapCaption::tv_FastestLapCaption(tv_Director* director, hud_ViewedCar* car)
    : tv_CarCaption(director, car),
      m_pTitle(MakeText(hud_Resources::Get()->TvClassicTitleFont())),
      m_pText(MakeText(hud_Resources::Get()->TvClassicFont())),
      m_Panel(152, 424, 1) {
  tv_GetClassicBits();
  m_Panel.Start();
}

tv_FastestLapCaption::~tv_FastestLapCaption() {
  delete m_pText;
  delete m_pTitle;
}

// The facts are read every frame, so the lap number and the time always show current values.
void tv_FastestLapCaption::Draw() {
  const float a = Step();
  const tv_CarFacts f = FactsOf(m_pDirector, m_pCar);
  BeginOverlay();
  DrawBand(a, 344.0f);
  m_pTitle->SetAlignment(1);
  m_pTitle->SetScale(1.0f);
  m_pTitle->SetSpacing(1.0f);
  // The title string and the lap number go into m_pTitle for both copies and are emitted together
  // in one draw after the loop.
  for (int copy = 0; copy < 2; ++copy) {
    // The shadow one unit right and down, then the gold copy.
    const float d = copy == 0 ? 1.0f : 0.0f;
    m_pTitle->SetColour(copy == 0 ? Shadow(a) : Gold(a));
    m_pTitle->SetPen(357.0f + d, 356.0f + d);
    m_pTitle->SetTextId(140, 0);
    m_pTitle->SetPen(357.0f + d, 383.0f + d);
    m_pTitle->Printf("%d", f.bestLapNumber);
  }
  m_pTitle->Draw(0.0f, 0.0f, nullptr);
  m_pTitle->Clear();
  DrawNames(m_pText, 32);
  m_pText->Draw(0.0f, 0.0f, nullptr);
  m_pText->Clear();
  // mend: the right-hand label and time were appended to the names' run and could pass
  // the text object's 100-glyph room with full-length names; they are a run of their own.
  m_pText->SetAlignment(2);
  // Alignment 2 stays set on m_pText after this run; DrawNames resets it to 0 at the start of the
  // next frame.
  for (int copy = 0; copy < 2; ++copy) {
    const float d = copy == 0 ? 1.0f : 0.0f;
    m_pText->SetColour(copy == 0 ? Shadow(a) : Blue(a));
    m_pText->SetPen(481.0f + d, 352.0f + d);
    m_pText->SetTextId(129, 0);
  }
  for (int copy = 0; copy < 2; ++copy) {
    const float d = copy == 0 ? 1.0f : 0.0f;
    m_pText->SetColour(copy == 0 ? Shadow(a) : Gold(a));
    m_pText->SetPen(482.0f + d, 377.0f + d);
    hud_PrintTime(m_pText, f.bestLap);
  }
  m_pText->Draw(0.0f, 0.0f, nullptr);
  m_pText->Clear();
  EndOverlay();
}

// ---- final-lap caption -------------------------------------------------------------------

tv_FinalLapCaption::tv_FinalLapCaption(tv_Director* director, hud_ViewedCar* car)
    : tv_CarCaption(director, car), m_pText(MakeText(hud_Resources::Get()->TvClassicFont())) {}

tv_FinalLapCaption::~tv_FinalLapCaption() { delete m_pText; }

// Shows only the final-lap title on a band lower down at y 405, with no car facts and no panel.
void tv_FinalLapCaption::Draw() {
  const float a = Step();
  BeginOverlay();
  DrawBand(a, 405.0f);
  m_pText->Clear();
  m_pText->SetAlignment(1);
  m_pText->SetScale(1.0f);
  m_pText->SetSpacing(0.5f);
  for (int copy = 0; copy < 2; ++copy) {
    const float d = copy == 0 ? 1.0f : 0.0f;
    m_pText->SetColour(copy == 0 ? Shadow(a) : Gold(a));
    m_pText->SetPen(256.0f + d, 412.0f + d);
    m_pText->SetTextId(130, 0);
  }
  m_pText->Draw(0.0f, 0.0f, nullptr);
  m_pText->Clear();
  EndOverlay();
}

// ---- chequered-flag caption --------------------------------------------------------------

tv_CarInfoCaption::tv_CarInfoCaption(tv_DirectorClient* client, hud_ViewedCar* car)
    : m_pCar(car),
      m_Made(sys_FrameTimer::GetTime()),
      m_pText(MakeText(hud_Resources::Get()->TvClassicFont())),
      m_Panel(152, 424, 1) {
  // Name and team are copied once and truncated to their buffers. With a null client or car, the
  // default facts' strings and number are used.
  tv_CarFacts facts;
  if (client != nullptr && car != nullptr) client->DirectorFacts(car, facts);
  std::snprintf(m_Driver, sizeof m_Driver, "%s", facts.upperName);
  std::snprintf(m_Team, sizeof m_Team, "%s", facts.teamUpperName);
  m_CarNumber = facts.carNumber;
  tv_GetClassicBits();
  tv_GetClassicBits2();
  m_Panel.Start();
}

tv_CarInfoCaption::~tv_CarInfoCaption() { delete m_pText; }

void tv_CarInfoCaption::Draw() {
  // Not a tv_CarCaption, so the caption runs Fade on its own creation time.
  const float a = m_Alpha = Fade(sys_FrameTimer::GetTime() - m_Made, kShowTime);
  BeginOverlay();
  DrawBand(a, 344.0f);
  gfx_Draw* draw = gfx_Draw::Get();
  if (gfx_Texture* picture = tv_GetClassicBits2()) {
    gfx_RenderQueue::SetTexture(picture);
    draw->SpriteColour(231, 313, 116, 106, 0xFFFFFFFFu, 0.0f, 0.0f, 115.0f, 105.0f);
  }
  if (gfx_Texture* bits = tv_GetClassicBits()) {
    // Six sprites at y 356 and 42 high, all from texture rows 62 to 104 of the classic bits; the
    // third and fourth reuse the same u range.
    static constexpr struct {
      int x, w, u0, u1;
    } kPieces[] = {{347, 32, 1, 33}, {382, 7, 35, 42}, {392, 21, 43, 64}, {416, 21, 43, 64}, {440, 14, 66, 80}, {458, 18, 82, 100}};
    gfx_RenderQueue::SetTexture(bits);
    for (const auto& p : kPieces)
      draw->SpriteColour(p.x, 356, p.w, 42, 0xFFFFFFFFu, static_cast<float>(p.u0), 62.0f, static_cast<float>(p.u1), 104.0f);
  }
  m_pText->SetAlignment(0);
  m_pText->SetSpacing(0.5f);
  m_pText->SetScale(1.0f);
  // Unlike DrawNames, every car number here uses the plate offset 32.
  const float e = Shadowed(m_pText, m_Driver, 30.0f, 352.0f, White(a), a);
  NumberPlate(m_pText, e, m_CarNumber, 32, a);
  Shadowed(m_pText, m_Team, 30.0f, 377.0f, Blue(a), a);
  m_pText->Draw(0.0f, 0.0f, nullptr);
  m_pText->Clear();
  EndOverlay();
}
