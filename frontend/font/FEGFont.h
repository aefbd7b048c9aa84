// The front end's bitmap fonts: a glyph file that gives each character's size and place
// in a font texture, and that texture. Five fonts are loaded per front-end visit, from
// one of two name sets chosen by region. Text is drawn as one textured sprite per
// character on one line (no wrapping), with the text gadget's fade and slide; the same
// font measures text for alignment.
//
// Glyph file "fife\fefonts\NAME.txt", text lines separated by line feeds: line 1 the
// glyph count ("%d"); then one line per glyph, "%f %f %f %f %f %f %f %f %f %f %d":
// the glyph's width in pixels, its height in pixels minus one, the top-left texture
// coordinate (u, v) as fractions of the texture's size, four fields not used, the
// bottom-right texture coordinate as fractions, and the character code. The texture is
// "fife/textures/NAME".
//
// Glyph 0 is the fallback: a character not in the font is measured (and advances the
// pen) as wide as the letter f, and draws nothing.
#pragma once

#include <map>

#include "platform/ee/eetypes.h"

struct fe_Gadget;
struct gfx_TextureRecord;

class FEGFont {
 public:
  static constexpr int kNameSize = 64;   // 63 characters and the terminator
  static constexpr int kSlots = 5;

  struct Glyph {
    int width;    // pixels
    int height;   // pixels
    int left, top, right, bottom;  // texture coordinates, sixteenths of a texel
    int gap;      // pixels after the glyph: 1 or 0
  };

  // Reads the glyph file and the texture; null (with a message) when either is missing
  // or the glyph file is unusable.
  static FEGFont* Create(const char* name);
  // Fills every empty slot with the region's font; 0 (with "FEGFont:Init: Failed To
  // Create Font") at the first that fails, keeping the fonts made. Then the text colour
  // is white and the current font the title font; 1.
  static int Init();
  static void Free(FEGFont* font);
  // Loads the texture again into the font's record (after a movie used the video
  // memory); non-zero on success.
  static int Reload(FEGFont* font);
  // Reads a glyph file's text into a font whose texture (width, height) is known; false
  // (with a message) when its count is unusable. Exposed for tests.
  bool ReadGlyphs(const char* text, int size, int textureWidth, int textureHeight);

  // The glyph of a character; a character not in the font is added with glyph 0.
  const Glyph& Lookup(int code);
  int GlyphIndex(int code) { return m_Map[static_cast<u16>(code)]; }
  int Count() const { return m_Count; }
  int Height() const { return m_Height; }
  int Widest() const { return m_Widest; }
  gfx_TextureRecord* Texture() const { return m_pTexture; }
  const char* Name() const { return m_Name; }

  FEGFont();
  ~FEGFont();
  FEGFont(const FEGFont&) = delete;
  FEGFont& operator=(const FEGFont&) = delete;

 private:
  bool ParseLines(char* text, int size, int lines, int textureWidth, int textureHeight);

  std::map<u16, int> m_Map;
  int m_Count = 0;
  int m_Height = 0;
  int m_Widest = 0;
  Glyph* m_pGlyphs = nullptr;   // m_Count + 1
  gfx_TextureRecord* m_pTexture = nullptr;
  char m_Name[kNameSize] = {};
};

// The five slots: 0 small text, 1 main text, 2 titles, 3 large digits, 4 counters.
extern FEGFont* g_FeFonts[FEGFont::kSlots];
extern u32 g_TextColour;
extern FEGFont* g_CurrentFont;

// The font names of a slot in a region.
const char* fe_FontName(int region, int slot);
// Frees the fonts of slots 3, 1, 2, 0 and 4 and empties the slots.
void fe_FreeFonts();
void fe_SetTextColour(u32 colour);
// A null font is ignored.
void fe_SetFont(FEGFont* font);
// Draws a 16-bit text at the gadget's place with the gadget's alpha and depth, in the
// transition mode and frame (0 none, 1 fading out, 2 fading in).
void fe_DrawText(const fe_Gadget* gadget, const char16_t* text, FEGFont* font, int mode, int frame);
// A text's fade: false when it is not drawn in this mode and frame; otherwise its alpha
// (a faded 0 becomes 1) and how far right of its place it stands. Fading in (mode 2),
// it slides 10 units towards the side of the screen it stands on (x below 256: from the
// right); fading out (mode 1) it moves right.
bool fe_TextTransition(int mode, int frame, int depth, int alphaByte, int x, int* alpha, int* offset);
// Width: the sum of glyph width and gap over the characters; height: the font's.
void fe_MeasureText(const char16_t* text, FEGFont* font, int* width, int* height);
// host: forgets the previous machine's fonts.
void fe_ForgetFonts();
