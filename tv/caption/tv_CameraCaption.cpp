/*
 * Shows the camera label. Show restarts the fade clock. Each frame, Draw recomputes alpha from the
 * time elapsed and, once a text id is set, writes the shot name over a black box and the optional
 * subtitle over a white box. Both go into one text run between the overlay state packets.
 */
#include "tv/caption/tv_CameraCaption.h"

#include <algorithm>
#include <cstdio>

#include "core/system/sys_FrameTimer.h"
#include "hud/hud_Resources.h"
#include "render/draw/gfx_Draw.h"
#include "render/text/TextObject.h"

tv_CameraCaption::tv_CameraCaption()
    : m_pText(new TextObject(hud_Resources::Get()->TvClassicGridSmallFont(), 0xFFFFFFFFu, 100, 0.0f, 0.0f)) {}

// The text object is made in the constructor and owned by the caption.
tv_CameraCaption::~tv_CameraCaption() { delete m_pText; }

void tv_CameraCaption::Show() {
  m_Visible = 1;
  m_ShownAt = sys_FrameTimer::GetTime();
  m_Alpha = 1.0f;
}

void tv_CameraCaption::SetSubtitle(const char* text) {
  m_HasSubtitle = text != nullptr;
  // snprintf truncates the copy to 31 characters plus the terminator.
  if (text != nullptr) std::snprintf(m_Subtitle, sizeof m_Subtitle, "%s", text);
}

void tv_CameraCaption::Draw() {
  if (!m_Visible) return;
  // Alpha is the elapsed time over 0.3 s, capped at 1; for example, 0.15 s after Show gives 0.5.
  // It advances even while the text id is still -1.
  m_Alpha = std::min((sys_FrameTimer::GetTime() - m_ShownAt) / kFade, 1.0f);
  if (m_TextId == -1) return;
  const float a = m_Alpha;
  BeginOverlay();
  gfx_Draw* draw = gfx_Draw::Get();
  draw->FillRect(Black(a), 14.0f, 10.0f, 100.0f, 24.0f);
  m_pText->Clear();
  m_pText->SetAlignment(1);
  m_pText->SetScale(1.0f);
  m_pText->SetSpacing(1.0f);
  m_pText->SetColour(White(a));
  m_pText->SetPen(64.0f, 11.0f);
  m_pText->SetTextId(m_TextId, 0);
  if (m_HasSubtitle) {
    draw->FillRect(White(a), 14.0f, 34.0f, 100.0f, 24.0f);
    m_pText->SetColour(Black(a));
    m_pText->SetPen(64.0f, 34.0f);
    m_pText->SetText(m_Subtitle);
  }
  m_pText->Draw(0.0f, 0.0f, nullptr);
  m_pText->Clear();
  EndOverlay();
}
