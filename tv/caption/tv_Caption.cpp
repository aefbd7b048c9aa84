/*
 * Helpers that every caption shares. Fade turns elapsed time into alpha and raises done. The
 * colour helpers pack alpha into the top byte. The text helpers write each line twice, shadow
 * first, into one text object. The format helpers turn localised 16-bit texts into bounded 8-bit
 * strings.
 */
#include "tv/caption/tv_Caption.h"

#include <cstdio>

#include "core/text/loc_StringTable.h"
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

// Both copies sit in the object until it is drawn, so the shadow lies under the coloured copy. The
// pen x returned belongs to the coloured copy's end.
float tv_Caption::Shadowed(TextObject* text, const char* line, float x, float y, u32 colour, float a) {
  text->SetColour(Shadow(a));
  text->SetPen(x + 1.0f, y + 1.0f);
  text->SetText(line);
  text->SetColour(colour);
  text->SetPen(x, y);
  text->SetText(line);
  return text->GetPenX();
}

float tv_Caption::Line(TextObject* text, const char* line, float x, float y, u32 colour, float a) {
  const float end = Shadowed(text, line, x, y, colour, a);
  text->Draw(0.0f, 0.0f, nullptr);
  text->Clear();
  return end;
}

void tv_Caption::IdLine(TextObject* text, int id, float x, float y, u32 colour, float a) {
  text->SetColour(Shadow(a));
  text->SetPen(x + 1.0f, y + 1.0f);
  text->SetTextId(id, 0);
  text->SetColour(colour);
  text->SetPen(x, y);
  text->SetTextId(id, 0);
  text->Draw(0.0f, 0.0f, nullptr);
  text->Clear();
}

void tv_Caption::TimeLine(TextObject* text, void (*printer)(TextObject*, int), int ms, float x, float y, u32 colour,
                          float a) {
  text->SetColour(Shadow(a));
  text->SetPen(x + 1.0f, y + 1.0f);
  printer(text, ms);
  text->SetColour(colour);
  text->SetPen(x, y);
  printer(text, ms);
  text->Draw(0.0f, 0.0f, nullptr);
  text->Clear();
}

// The sprite's x is e + 20 truncated to an int. The number is only added to the text object's run
// here, and the caller's draw emits it. A missing plate texture skips just the sprite.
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

// Only the low byte of each 16-bit character is kept. A null or empty text gives an empty string,
// and a size of 1 gives only the terminator.
void tv_Caption::CopyFormat(int textId, char* out, int size) {
  if (size <= 0) return;
  // mend: the copy into the 64-byte format field had no bound, so a long localised text
  // ran past it; it stops at the field's last byte.
  const wchar16* text = loc_StringTable::Get()->GetString(textId);
  int n = 0;
  while (text != nullptr && text[n] != 0 && n < size - 1) {
    out[n] = static_cast<char>(text[n] & 0xFF);
    ++n;
  }
  out[n] = '\0';
}

// With "LAP %d OF %d" and value 3, the output is "LAP 3 OF %d": the second conversion is copied as
// text. Output past size - 1 is dropped, and a lone trailing '%' is copied.
void tv_Caption::PrintFormat(const char* format, int value, char* out, int size) {
  if (size <= 0) return;
  // mend: the localised text was handed to printf as its format, so a text with any
  // other conversion read arguments that were never passed; only one integer is put in.
  int n = 0;
  bool used = false;
  auto put = [&](char c) {
    if (n < size - 1) out[n++] = c;
  };
  for (const char* p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      put('%');
      ++p;
    } else if (p[0] == '%' && (p[1] == 'd' || p[1] == 'i') && !used) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%d", value);
      for (const char* d = digits; *d != '\0'; ++d) put(*d);
      used = true;
      ++p;
    } else {
      put(*p);
    }
  }
  out[n] = '\0';
}

// State packet 0 opens and packet 1 closes every caption's drawing, so the two calls must come in
// pairs.
void tv_Caption::BeginOverlay() { gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(0)); }

void tv_Caption::EndOverlay() { gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(1)); }
