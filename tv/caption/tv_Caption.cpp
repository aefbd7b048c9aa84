#include "tv/caption/tv_Caption.h"

#include <cstdio>

#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/text/TextObject.h"
#include "tv/caption/tv_CaptionBitmaps.h"

tv_Caption::tv_Caption() : scn_Renderable(27) {}

tv_Caption::~tv_Caption() = default;

float tv_Caption::Fade(float t, float showTime) {
  if (t < kFade) return t / kFade;
  if (t > showTime) {
    done = 1;
    return 0.0f;
  }
  if (t > showTime - kFade) return (showTime - t) / kFade;
  return 1.0f;
}

void tv_Caption::DrawBand(float a, float y) { gfx_Draw::Get()->FillRect(Band(a), 0.0f, y, 512.0f, 200.0f); }

float tv_Caption::Shadowed(TextObject* text, const char* line, float x, float y, u32 colour, float a) {
  text->SetColour(Shadow(a));
  text->SetPen(x + 1.0f, y + 1.0f);
  text->SetText(line);
  text->SetColour(colour);
  text->SetPen(x, y);
  text->SetText(line);
  return text->GetPenX();
}

void tv_Caption::NumberPlate(TextObject* text, float e, int number, int offset, float a) {
  if (gfx_Texture* plate = tv_GetClassicBits()) {
    gfx_RenderQueue::SetTexture(plate);
    gfx_Draw::Get()->SpriteColour(static_cast<int>(e) + 20, 354, 25, 20, 0xFFFFFFFFu, 95.0f, 40.0f, 121.0f, 61.0f);
  }
  text->SetAlignment(1);
  text->SetColour(Shadow(a));
  text->SetPen(e + static_cast<float>(offset), 351.0f);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", number);
  text->SetText(digits);
  text->SetAlignment(0);
}

void tv_Caption::BeginOverlay() { gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(0)); }

void tv_Caption::EndOverlay() { gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(1)); }
