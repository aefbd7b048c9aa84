// Writes bitmap fonts: "name.txt" (the glyph metrics the game's Font reads) and the
// atlas "name.dmp" (what "name.tga" loads), rendered with FreeType or drawn from a pixel
// design (PixelGlyphs.h), or both: a pixel design's characters from it, the rest from the
// font file, on one baseline.
//
// Every glyph gets a cell of its advance by the font's line height (ascender plus
// descender) in the atlas, the glyph drawn on its baseline inside it, so a sprite of the
// cell draws the glyph in its place. On the logical 512 x 512 screen a texel row is two
// screen units high (the picture has 256 rows): a glyph's height in the metrics is
// twice its cell's, its advance the cell's width, so text drawn at scale 1 maps texel
// for pixel. The atlas's index is the glyph's coverage; palette entry i is white with
// alpha i. Atlases are 128 x 128 (one level, 68 blocks: every VRAM slot holds them);
// a font whose glyphs do not fit at its pixel size is rendered a size smaller.
#pragma once

#include <string>
#include <vector>

#include "tools/font/PixelGlyphs.h"
#include "tools/iso/IsoTree.h"
#include "tools/texture/TextureWriter.h"

namespace font {

struct FontDesign {
  std::string name;       // the game's font name, e.g. "fonts\microbus"
  std::string file;       // the font file; empty when the pixel design draws every glyph
  std::string family;     // in a collection, the face whose family name contains it
  int pixelSize = 12;     // the largest size tried
  std::u16string characters;
  // Where it is not 0, character i is drawn with the glyph of drawnAs[i] (marks the font
  // has no glyph of its own for).
  std::u16string drawnAs = {};
  int atlasWidth = 128;   // the atlas's size (one level)
  int atlasHeight = 128;
  // Where set, the characters it holds are drawn from it, not from the file.
  const PixelDesign* pixels = nullptr;
  // The file's glyphs rendered without grey levels (a bitmap design made of whole pixels).
  bool monochrome = false;
};

struct RenderedFont {
  std::string metrics;      // the ".txt" file
  texture::Texture atlas;   // one level of the design's atlas size
  int pixelSize = 0;        // the size that fitted (0 without a font file)
  int cellHeight = 0;       // texels
};

inline constexpr int kAtlasSize = 128;

// Throws std::runtime_error when the font file cannot be opened, a character is not in
// it, or the glyphs do not fit even at 6 pixels.
RenderedFont Render(const FontDesign& design);

// The demo disc's fonts: the HUD's, the captions' and the menus' (Latin text in DejaVu;
// "fonts\microbus", the HUD's and the menus' text, in the small pixel design; "fonts\jig",
// the Japanese menus' font, in the Misaki bitmap gothic with its Latin text in the small
// pixel design).
const std::vector<FontDesign>& DemoFonts();
// The Japanese characters the demo text uses besides ASCII.
const std::u16string& JapaneseDemoText();
// What "fonts\jig" holds: ASCII and every character of the Japan region's string
// tables (English and Japanese) and of the demo text.
const std::u16string& JapanRegionCharacters();

// Adds "name.txt" and "name.dmp" of each font.
void AddFont(iso::Tree& tree, const FontDesign& design);
void AddDemoFonts(iso::Tree& tree);

}  // namespace font
