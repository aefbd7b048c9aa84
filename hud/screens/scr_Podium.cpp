/*
 * Draws the podium caption: a translucent band with three numbered gold boxes, flags, and driver
 * and team names, then a full-screen black veil. Each frame the veil's alpha steps toward black or
 * clear, depending on the fade level the hook returns. The constructor copies the record with
 * bounded fields and loads one flag texture per place from the texture cache. It also builds a
 * state packet that Draw calls first; the destructor hands the packet and flags back. The current
 * screen and the fade hook are file-level statics shared by every instance; the static setters set
 * them and ForgetMachine clears them.
 */
#include "hud/screens/scr_Podium.h"

#include <cstdio>

#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_Resources.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/text/TextObject.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"

namespace {

scr_Podium* s_pCurrent = nullptr;
scr_Podium::FadeHook s_FadeHook = nullptr;

// Veil change per drawn frame: going from fully black to clear, or back, takes 30 frames.
constexpr float kVeilStep = 1.0f / 30.0f;

// The field copied and always ended within its 50 bytes.
void CopyField(char (&dst)[50], const char (&src)[50]) {
  int i = 0;
  // Copies at most 49 characters and zero-fills the rest, so dst always ends in 0 even when src
  // has no terminator within its 50 bytes.
  for (; i < 49 && src[i] != '\0'; ++i) dst[i] = src[i];
  for (; i < 50; ++i) dst[i] = '\0';
}

}  // namespace

scr_Podium* scr_Podium::Current() { return s_pCurrent; }
void scr_Podium::SetCurrent(scr_Podium* screen) { s_pCurrent = screen; }
void scr_Podium::SetFadeHook(FadeHook hook) { s_FadeHook = hook; }
void scr_Podium::ForgetMachine() {
  s_pCurrent = nullptr;
  s_FadeHook = nullptr;
}

void scr_Podium::FlagName(char* out, int size, const char* country) {
  // snprintf cuts a long country name to fit size bytes, always terminating the path.
  std::snprintf(out, static_cast<std::size_t>(size), "skins\\textures\\podium\\flags\\%s.tga", country);
}

scr_Podium::scr_Podium(const scr_PodiumRecord& record)
    : scn_Renderable(25),
      m_pNumberText(new TextObject(hud_Resources::Get()->TvClassicGridNumsFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f)),
      m_pNameText(new TextObject(hud_Resources::Get()->TelemetryFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f)) {
  m_pNameText->SetSpacing(1.0f);
  for (int i = 0; i < 3; ++i) {
    CopyField(m_Record.places[i].driver, record.places[i].driver);
    CopyField(m_Record.places[i].team, record.places[i].team);
    CopyField(m_Record.places[i].country, record.places[i].country);
    char name[128];
    FlagName(name, sizeof name, m_Record.places[i].country);
    // The path is built from the copied, bounded country field rather than from the caller's
    // record.
    m_pFlags[i] = gfx_TextureCache::Get()->Load(name, -1);
    // A missing flag leaves the place without one.
    if (m_pFlags[i] == nullptr) std::printf("scr_Podium: no flag bitmap \"%s\"\n", name);
  }
  // The packet sets clamping, alpha blending and the depth test once; Draw calls it at the start
  // of every frame before any of the caption is drawn.
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  b->Begin(0, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  b->SetClamp(1, 1);
  b->SetAlpha(0, 1, 0, 1, 0);
  b->SetZTest(1);
  b->EndGsRegs();
  b->EndTag();
  b->End();
  m_pStatePacket = b->Detach();
  Show();
}

scr_Podium::~scr_Podium() {
  // The packet is handed to Scene_FreeAfterFrame rather than freed here, and each loaded flag goes
  // back to the cache it came from.
  Scene_FreeAfterFrame(m_pStatePacket);
  for (gfx_Texture*& flag : m_pFlags) {
    if (flag != nullptr) gfx_TextureCache::Get()->Release(flag);
    flag = nullptr;
  }
  // Clears the current pointer only when it names this screen, so destroying an older screen
  // leaves a newer current one in place.
  if (s_pCurrent == this) s_pCurrent = nullptr;
  delete m_pNumberText;
  delete m_pNameText;
}

void scr_Podium::Show() {
  // A second call does nothing, so the veil is set to black only once.
  if (m_Shown) return;
  m_Shown = 1;
  m_Veil = 1.0f;
  hud_DisplayMode::Get()->SetMode(0);
}

void scr_Podium::DrawNumber(const char* digit, float x, float y, float scale) {
  // The queue is flushed on both sides, so the number text is submitted apart from the boxes
  // before it and the flags and names after it.
  gfx_RenderQueue::Flush();
  m_pNumberText->SetScale(scale);
  m_pNumberText->SetAlignment(1);
  m_pNumberText->SetColour(0xFFFFFFFF);
  m_pNumberText->SetPen(x, y);
  m_pNumberText->SetText(digit);
  m_pNumberText->Draw(0.0f, 0.0f, nullptr);
  m_pNumberText->Clear();
  gfx_RenderQueue::Flush();
}

void scr_Podium::DrawName(const char* name, float x, float y, std::uint32_t colour) {
  m_pNameText->SetAlignment(1);
  m_pNameText->SetColour(colour);
  m_pNameText->SetPen(x, y);
  m_pNameText->SetText(name);
  m_pNameText->Draw(0.0f, 0.0f, nullptr);
  m_pNameText->Clear();
}

void scr_Podium::Draw() {
  if (!m_Shown) return;
  gfx_RenderQueue::Call(m_pStatePacket);
  // The display mode is set again every frame, not only in Show.
  hud_DisplayMode::Get()->SetMode(0);
  gfx_RenderQueue::Flush();
  gfx_Draw* draw = gfx_Draw::Get();
  // The band and the number boxes, their alpha given to the GS as it stands.
  draw->FillRectRawAlpha(0x3F000000, 0.0f, 340.0f, 512.0f, 200.0f);
  draw->FillRectRawAlpha(0x7FFFDB00, 64.0f, 348.0f, 34.0f, 45.0f);
  draw->FillRectRawAlpha(0x7FFFDB00, 194.0f, 331.0f, 46.0f, 62.0f);
  draw->FillRectRawAlpha(0x7FFFDB00, 354.0f, 348.0f, 34.0f, 45.0f);
  // The flags of places 2, 1 and 3.
  const int flagPlaces[3] = {1, 0, 2};
  const int flagRects[3][4] = {{98, 348, 56, 45}, {240, 331, 77, 62}, {388, 348, 56, 45}};
  for (int k = 0; k < 3; ++k) {
    gfx_Texture* flag = m_pFlags[flagPlaces[k]];
    if (flag == nullptr) continue;
    const float w = static_cast<float>(flag->GetWidth());
    gfx_RenderQueue::SetTexture(flag);
    draw->SpriteColour(flagRects[k][0], flagRects[k][1], flagRects[k][2], flagRects[k][3], 0xFFFFFFFF, 0.0f, 0.0f, w,
                       w);
  }
  DrawNumber("2", 83.0f, 354.0f, 0.6f);
  DrawNumber("3", 373.0f, 354.0f, 0.6f);
  DrawNumber("1", 219.0f, 340.0f, 0.9f);
  // Leaves the number text at scale 1.0 after the winner's number at 0.9.
  m_pNumberText->SetScale(1.0f);
  DrawName(m_Record.places[0].driver, 256.0f, 398.0f, 0xFFFFFFFF);
  DrawName(m_Record.places[1].driver, 107.0f, 398.0f, 0xFFFFFFFF);
  DrawName(m_Record.places[2].driver, 405.0f, 398.0f, 0xFFFFFFFF);
  DrawName(m_Record.places[1].team, 107.0f, 420.0f, 0xFF1EDBF7);
  DrawName(m_Record.places[0].team, 256.0f, 420.0f, 0xFF1EDBF7);
  DrawName(m_Record.places[2].team, 405.0f, 420.0f, 0xFF1EDBF7);
  // The veil follows the ceremony: it rises while the ceremony's fade level is below
  // 30 and falls otherwise.
  const int fade = s_FadeHook != nullptr ? s_FadeHook() : kVeilThreshold;
  if (fade < kVeilThreshold) {
    m_Veil += kVeilStep;
    if (m_Veil > 1.0f) m_Veil = 1.0f;
  } else {
    m_Veil -= kVeilStep;
    if (m_Veil < 0.0f) m_Veil = 0.0f;
  }
  // At m_Veil 0.5 the alpha is trunc(127.5) = 127, a colour of 0x7F000000.
  const std::uint32_t alpha = static_cast<std::uint32_t>(static_cast<int>(255.0f * m_Veil)) & 0xFF;
  draw->FillRect(alpha << 24, 0.0f, 0.0f, 512.0f, 512.0f);
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(1));
}
