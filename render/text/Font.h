// Bitmap fonts: a glyph-metrics text file ("name.txt") and a texture atlas ("name.tga",
// loaded through the texture cache with point sampling).
//
// The metrics file: line 1 the glyph count; then one line per glyph of eleven fields
// "%f %f %f %f %f %f %f %f %f %f %d": advance and height on screen (screen units at
// scale 1), left and top texture coordinates (0-1), four fields not used, right and
// bottom texture coordinates, and the character code. After loading, the texture
// coordinates are in texels.
#pragma once

#include <map>

#include "platform/ee/eetypes.h"

class gfx_Texture;

struct Font_Glyph {
  float advance;
  float height;
  float u0, v0, u1, v1;
};

class Font {
 public:
  static constexpr int kNameSize = 64;  // with the terminator

  explicit Font(const char* name);
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  // Releases the texture through the texture cache.
  virtual ~Font();

  // Reads the metrics file and the atlas. A missing metrics file prints "%s failed to
  // load" on stderr and leaves the font without glyphs (and without texture); a picture
  // that does not load prints the same of name + ".dmp" and leaves the font drawing
  // nothing.
  void Load();
  // Reads the metrics text (size bytes) into the glyph map and sets the line height:
  // at most the lines the text holds are read, a line that does not hold the eleven
  // fields is skipped, a repeated code keeps its first glyph; no glyphs give height 0.
  void ReadMetrics(const char* text, int size);

  const Font_Glyph* FindGlyph(int code) const;
  int GlyphCount() const { return static_cast<int>(m_Glyphs.size()); }
  s32 GetLineHeight() const { return m_LineHeight; }
  gfx_Texture* GetTexture() const { return m_pTexture; }
  float GetYOffset() const { return m_YOffset; }
  void SetYOffset(float offset) { m_YOffset = offset; }
  const char* GetName() const { return m_Name; }

 private:
  std::map<int, Font_Glyph> m_Glyphs;
  s32 m_LineHeight = 0;
  gfx_Texture* m_pTexture = nullptr;
  float m_YOffset = 0.0f;
  char m_Name[kNameSize] = {};
  bool m_NameFits = false;
};
