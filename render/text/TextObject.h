// A run of text laid out in a font as one screen-space sprite per glyph, on the
// logical 512 x 512 screen. Layout happens when text is set; Draw sends the glyphs.
// The shared text buffers make the text operations non-reentrant: main thread only.
#pragma once

#include "core/text/str_WString.h"
#include "platform/ee/eetypes.h"

class Font;
class gfx_PacketBuilder;

struct TextObject_Glyph {
  s16 x0, y0, u0, v0, x1, y1, u1, v1;
  u32 colour;  // GS order: R, G, B, A bytes
};

class TextObject {
 public:
  // Formatted text holds at most this many characters.
  static constexpr int kFormatSize = 800;
  // Glyphs per packet when drawing.
  static constexpr int kGlyphsPerPacket = 15;

  // colour is kept as given (already in GS order).
  TextObject(Font* font, u32 colour, int maxGlyphs, float x, float y);
  TextObject(const TextObject&) = delete;
  TextObject& operator=(const TextObject&) = delete;
  ~TextObject();

  // Lays out text after the glyphs already there (the pen moves on).
  void SetText16(const wchar16* text);
  // 8-bit text, each byte a character 0-255.
  void SetText(const char* text);
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // String id of the string tables, upper-cased when upper is set.
  void SetTextId(int id, int upper);
  // Forgets the glyphs; the pen stays where it is.
  void Clear() { m_GlyphCount = 0; }

  // 0xAARRGGBB, every channel halved, for glyphs laid out from now on; SetColourAll
  // recolours the glyphs already there as well.
  void SetColour(u32 argb);
  void SetColourAll(u32 argb);
  void SetScale(float scale) { m_Scale = scale; }
  float GetScale() const { return m_Scale; }
  void SetHeight(float height);
  void SetSpacing(float spacing) { m_Spacing = spacing; }
  // 0 left, 1 centred on the pen, 2 right-aligned at the pen.
  void SetAlignment(int alignment) { m_Alignment = alignment; }
  void SetMirror(int u, int v) {
    m_MirrorU = u;
    m_MirrorV = v;
  }
  void SetPen(float x, float y) {
    m_PenX = x;
    m_PenY = y;
  }

  float GetLineHeight() const;
  float GetCharWidth(int code) const;
  float GetWidth16(const wchar16* text) const;
  // Bytes read as signed characters (-128 to 127).
  float GetWidth(const char* text) const;
  float GetTextIdWidth(int id, int upper) const;

  // Draws the glyphs moved by (dx, dy); builder null means the packet builder.
  void Draw(float dx, float dy, gfx_PacketBuilder* builder) const;

  float GetPenX() const { return m_PenX; }
  float GetPenY() const { return m_PenY; }
  float GetSpacing() const { return m_Spacing; }
  u32 GetColour() const { return m_Colour; }
  int GetGlyphCount() const { return m_GlyphCount; }
  const TextObject_Glyph& GetGlyph(int i) const { return m_pGlyphs[i]; }
  Font* GetFont() const { return m_pFont; }

  // host: forgets the shared buffers of the previous machine (their memory went with it).
  static void ForgetMachine();

 private:
  float m_PenX;
  float m_PenY;
  Font* m_pFont;
  [[maybe_unused]] float m_OriginX;
  [[maybe_unused]] float m_OriginY;
  float m_Scale = 1.0f;
  float m_Spacing;
  u32 m_Colour;
  s32 m_Alignment = 0;
  s32 m_MirrorU = 0;
  s32 m_MirrorV = 0;
  s32 m_MaxGlyphs;
  TextObject_Glyph* m_pGlyphs;
  s32 m_GlyphCount = 0;
};
