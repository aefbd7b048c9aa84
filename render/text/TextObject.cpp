/*
 * Lays text out as one sprite record per glyph and sends the records to the GS in packets.
 * SetText, Printf and SetTextId all end in SetText16, which looks up each character in the font,
 * writes a record while room remains and moves the pen on. Draw later shifts those records and
 * emits them fifteen to a packet. The widening buffer and the format buffer are statics shared by
 * every TextObject.
 */
#include "render/text/TextObject.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/text/loc_StringTable.h"
#include "core/maths/math_Float.h"
#include "render/text/Font.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"

namespace {

// The growable buffer that widens 8-bit text, and the formatted-text buffer.
wchar16* s_pWide = nullptr;
// Capacity of s_pWide in wchar16 units; it only grows.
int s_WideSize = 0;
char s_Format[TextObject::kFormatSize];

// Halves each channel and reorders it to R, G, B, A from the low byte up: 0xFF804020 gives a 0x7F,
// r 0x40, g 0x20, b 0x10, so 0x7F102040.
u32 HalveToGs(u32 argb) {
  const u32 a = (argb >> 24) / 2, r = ((argb >> 16) & 0xff) / 2, g = ((argb >> 8) & 0xff) / 2, b = (argb & 0xff) / 2;
  return r | g << 8 | b << 16 | a << 24;
}

}  // namespace

// Only the pointers are cleared; nothing is deleted.
void TextObject::ForgetMachine() {
  s_pWide = nullptr;
  s_WideSize = 0;
}

// Spacing defaults to a seventh of the line height in integer division (height 20 gives 2). A
// maxGlyphs of 0 or less still allocates one record, so m_pGlyphs is never null.
TextObject::TextObject(Font* font, u32 colour, int maxGlyphs, float x, float y)
    : m_PenX(x),
      m_PenY(y),
      m_pFont(font),
      m_OriginX(x),
      m_OriginY(y),
      m_Spacing(static_cast<float>(font ? font->GetLineHeight() / 7 : 0)),
      m_Colour(colour),
      m_MaxGlyphs(maxGlyphs > 0 ? maxGlyphs : 0),
      m_pGlyphs(new TextObject_Glyph[m_MaxGlyphs > 0 ? m_MaxGlyphs : 1]) {}

TextObject::~TextObject() { delete[] m_pGlyphs; }

void TextObject::SetText16(const wchar16* text) {
  if (!m_pFont || !text) return;
  float x = m_PenX;
  const float y = m_PenY + m_pFont->GetYOffset();
  // Half the width is taken after truncation: a width of 101.6 becomes 101, then 50.
  if (m_Alignment == 1) x -= static_cast<float>(Float_ToInt(GetWidth16(text)) / 2);
  if (m_Alignment == 2) x -= GetWidth16(text);
  for (const wchar16* c = text; *c; ++c) {
    const Font_Glyph* g = m_pFont->FindGlyph(*c);
    if (!g) {
      // A character with no glyph writes no record and moves the pen by three spacings at the
      // current scale.
      x += m_Spacing * m_Scale * 3.0f;
      continue;
    }
    // At most maxGlyphs records are held; further characters are not laid out.
    if (m_GlyphCount < m_MaxGlyphs) {
      TextObject_Glyph& r = m_pGlyphs[m_GlyphCount++];
      // Truncated with the console's saturation (metrics come from a file).
      r.x0 = static_cast<s16>(Float_ToInt(x));
      r.y0 = static_cast<s16>(Float_ToInt(y));
      r.x1 = static_cast<s16>(Float_ToInt(x + g->advance * m_Scale));
      r.y1 = static_cast<s16>(Float_ToInt(y + g->height * m_Scale));
      // Mirroring swaps a glyph's texture coordinates, so the sprite samples its texels in reverse
      // order.
      r.u0 = static_cast<s16>(Float_ToInt(m_MirrorU ? g->u1 : g->u0));
      r.u1 = static_cast<s16>(Float_ToInt(m_MirrorU ? g->u0 : g->u1));
      r.v0 = static_cast<s16>(Float_ToInt(m_MirrorV ? g->v1 : g->v0));
      r.v1 = static_cast<s16>(Float_ToInt(m_MirrorV ? g->v0 : g->v1));
      r.colour = m_Colour;
    }
    // The pen moves on even when the record array is full, so it still ends where the whole text
    // ends.
    x += (g->advance + m_Spacing) * m_Scale;
  }
  // The pen is kept, so the next SetText call continues the same line.
  m_PenX = x;
}

void TextObject::SetText(const char* text) {
  if (!text) return;
  const int n = static_cast<int>(std::strlen(text));
  // The buffer is at least 256 long: a 300-character text allocates 301. Its old contents are
  // dropped, because they are rewritten in full.
  if (n + 1 > s_WideSize) {
    delete[] s_pWide;
    s_WideSize = n + 1 > 256 ? n + 1 : 256;
    s_pWide = new wchar16[s_WideSize];
  }
  // Going through unsigned char turns bytes 128-255 into codes 128-255 rather than negative codes.
  for (int i = 0; i < n; ++i) s_pWide[i] = static_cast<unsigned char>(text[i]);
  s_pWide[n] = 0;
  SetText16(s_pWide);
}

void TextObject::Printf(const char* format, ...) {
  // mend: the text was formatted without a bound into the 800-byte buffer; it is now
  // cut at 799 characters.
  va_list args;
  va_start(args, format);
  std::vsnprintf(s_Format, sizeof s_Format, format, args);
  va_end(args);
  // An empty result lays nothing out and leaves the pen where it is.
  if (s_Format[0]) SetText(s_Format);
}

void TextObject::SetTextId(int id, int upper) {
  loc_StringTable* table = loc_StringTable::Get();
  SetText16(upper ? table->GetStringUpper(id) : table->GetString(id));
}

void TextObject::SetColour(u32 argb) { m_Colour = HalveToGs(argb); }

void TextObject::SetColourAll(u32 argb) {
  SetColour(argb);
  for (int i = 0; i < m_GlyphCount; ++i) m_pGlyphs[i].colour = m_Colour;
}

void TextObject::SetHeight(float height) {
  // Line height 20 with a height of 30 gives a scale of 1.5. A font with line height 0 leaves the
  // scale unchanged.
  if (m_pFont && m_pFont->GetLineHeight() != 0) m_Scale = height / static_cast<float>(m_pFont->GetLineHeight());
}

float TextObject::GetLineHeight() const {
  return m_pFont ? static_cast<float>(m_pFont->GetLineHeight()) * m_Scale : 0.0f;
}

float TextObject::GetCharWidth(int code) const {
  const Font_Glyph* g = m_pFont ? m_pFont->FindGlyph(code) : nullptr;
  return g ? g->advance * m_Scale : m_Spacing * 3.0f;
}

float TextObject::GetWidth16(const wchar16* text) const {
  float w = 0.0f;
  for (const wchar16* c = text; c && *c; ++c) {
    const Font_Glyph* g = m_pFont ? m_pFont->FindGlyph(*c) : nullptr;
    // Advance 10, spacing 2 and scale 1.5 add 18.
    w += g ? (g->advance + m_Spacing) * m_Scale : m_Spacing * 3.0f;
  }
  return w;
}

float TextObject::GetWidth(const char* text) const {
  float w = 0.0f;
  for (const char* c = text; c && *c; ++c) {
    // Byte 0xE9 is looked up as code -23.
    const Font_Glyph* g = m_pFont ? m_pFont->FindGlyph(static_cast<signed char>(*c)) : nullptr;
    w += g ? (g->advance + m_Spacing) * m_Scale : m_Spacing * 3.0f;
  }
  return w;
}

float TextObject::GetTextIdWidth(int id, int upper) const {
  loc_StringTable* table = loc_StringTable::Get();
  return GetWidth16(upper ? table->GetStringUpper(id) : table->GetString(id));
}

void TextObject::Draw(float dx, float dy, gfx_PacketBuilder* builder) const {
  // A font whose atlas did not load draws nothing.
  if (m_GlyphCount == 0 || !m_pFont || !m_pFont->GetTexture()) return;
  gfx_PacketBuilder* b = builder ? builder : gfx_PacketBuilder::Get();
  gfx_RenderQueue::SetTexture(m_pFont->GetTexture());
  // The offsets are truncated to whole numbers before they are added to the s16 coordinates.
  const int ix = static_cast<int>(dx), iy = static_cast<int>(dy);
  // 40 glyphs go out as packets of 15, 15 and 10.
  for (int first = 0; first < m_GlyphCount; first += kGlyphsPerPacket) {
    const int last = first + kGlyphsPerPacket < m_GlyphCount ? first + kGlyphsPerPacket : m_GlyphCount;
    b->Begin(1, 0);
    b->BeginTag();
    b->BeginGsRegs(0);
    b->SetZTest(1);
    b->SetClamp(1, 1);
    b->SetSpritePrim(1, 1);
    for (int i = first; i < last; ++i) {
      const TextObject_Glyph& g = m_pGlyphs[i];
      // Screen coordinates wrap at 16 bits.
      b->AddSprite(static_cast<s16>(g.x0 + ix), static_cast<s16>(g.y0 + iy), static_cast<s16>(g.x1 + ix),
                   static_cast<s16>(g.y1 + iy), g.colour, g.u0, g.v0, g.u1, g.v1);
    }
    // Z-test mode 3 is set again before the packet closes.
    b->SetZTest(3);
    b->EndGsRegs();
    b->EndTag();
    b->End();
    gfx_RenderQueue::Call(b->GetPacketSync().address);
  }
}
