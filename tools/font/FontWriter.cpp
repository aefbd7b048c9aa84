/*
 * Turns a font design into a coverage atlas and a metrics text, then adds both to the disc tree.
 * Render opens the FreeType face when a file is named and calls TryRender from the design's pixel
 * size downward until Pack fits every cell. A design without a file gets one try with no face.
 * TryRender gives each character a cell, from the pixel design or the file, packs the cells in
 * rows, draws coverage into one index level and writes one metrics line per cell. Library and Face
 * free their FreeType objects when Render returns or throws.
 */
#include "tools/font/FontWriter.h"
#include "tools/strings/StringTableWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>

namespace font {

namespace {

// Owns the FreeType library for one Render call; the destructor frees it on every exit after
// construction, throws included.
struct Library {
  FT_Library lib = nullptr;
  Library() {
    if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType does not start");
  }
  ~Library() { FT_Done_FreeType(lib); }
};

struct Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

// Face 0 opens first and is the result when no family is asked for. Otherwise each face of the
// collection is opened in turn, skipping those that fail, and the first whose family name contains
// design.family replaces face 0; no match throws.
void OpenFace(FT_Library lib, const FontDesign& design, Face* out) {
  if (FT_New_Face(lib, design.file.c_str(), 0, &out->face) != 0)
    throw std::runtime_error("cannot open font file " + design.file);
  if (design.family.empty()) return;
  const FT_Long faces = out->face->num_faces;
  for (FT_Long i = 0; i < faces; ++i) {
    FT_Face f = nullptr;
    if (FT_New_Face(lib, design.file.c_str(), i, &f) != 0) continue;
    if (f->family_name && std::string(f->family_name).find(design.family) != std::string::npos) {
      FT_Done_Face(out->face);
      out->face = f;
      return;
    }
    FT_Done_Face(f);
  }
  throw std::runtime_error("no face of family " + design.family + " in " + design.file);
}

struct Cell {
  char16_t code;
  char16_t drawn;  // the character whose glyph it shows
  const PixelGlyph* pixels;  // its pixel-design glyph, or null for the file's
  int x, y, width;
};

// Lays the cells out in rows; false when they do not fit the atlas.
bool Pack(std::vector<Cell>& cells, int cellHeight, int width, int height) {
  // Cells go left to right with a one-texel gap, rows cellHeight + 1 apart. Example: cells 10 wide
  // in a 128-texel atlas start at x = 0, 11, ..., 110; the twelfth would end at 121 + 10 > 128, so
  // it opens the next row. A cell wider than the atlas, or a row past the bottom, fails the
  // layout.
  int x = 0, y = 0;
  for (Cell& c : cells) {
    if (c.width > width) return false;
    if (x + c.width > width) {
      x = 0;
      y += cellHeight + 1;
    }
    if (y + cellHeight > height) return false;
    c.x = x;
    c.y = y;
    x += c.width + 1;
  }
  return true;
}

// Null when there is no pixel design or it lacks ch, which sends the character to the font file.
const PixelGlyph* FindPixels(const FontDesign& design, char16_t ch) {
  if (!design.pixels) return nullptr;
  const auto it = design.pixels->glyphs.find(ch);
  return it == design.pixels->glyphs.end() ? nullptr : &it->second;
}

// face is null when the pixel design draws every character.
bool TryRender(FT_Face face, const FontDesign& design, int size, RenderedFont* out) {
  // False when FreeType rejects the size or the cells do not fit, so Render tries a smaller size;
  // a missing glyph throws instead. Metrics are 26.6 fixed point and adding 63 rounds up: an
  // ascender of 704 gives 11 rows, 705 gives 12.
  int ascender = 0, descender = 0;
  if (face) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return false;
    ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  }
  // A pixel design stands on the file's baseline.
  if (design.pixels) {
    // Raising the ascender to 5 rows and the descender to 2 makes the cell hold all 7 pixel rows;
    // with no face, cellHeight is exactly 7.
    if (ascender < PixelDesign::kCapRows) ascender = PixelDesign::kCapRows;
    if (descender < PixelDesign::kRows - PixelDesign::kCapRows) descender = PixelDesign::kRows - PixelDesign::kCapRows;
  }
  const int cellHeight = ascender + descender;
  const FT_Int32 load = design.monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT;
  std::vector<Cell> cells;
  const int aw = design.atlasWidth, ah = design.atlasHeight;
  for (std::size_t i = 0; i < design.characters.size(); ++i) {
    const char16_t code = design.characters[i];
    // drawnAs may be shorter than characters; a missing or 0 entry draws the character's own
    // glyph.
    const char16_t ch = i < design.drawnAs.size() && design.drawnAs[i] ? design.drawnAs[i] : code;
    if (const PixelGlyph* p = FindPixels(design, ch)) {
      cells.push_back({code, ch, p, 0, 0, p->width + 1});
      continue;
    }
    const FT_UInt glyph = face ? FT_Get_Char_Index(face, ch) : 0;
    // Glyph index 0 is FreeType's missing glyph; with no face every character outside the pixel
    // design ends here.
    if (glyph == 0)
      throw std::runtime_error("character " + std::to_string(ch) + " missing in " +
                               (face ? design.file : "the pixel design of " + design.name));
    if (FT_Load_Glyph(face, glyph, load) != 0) throw std::runtime_error("glyph does not load");
    // Rounds to the nearest texel, since 32 is half a unit; at least 1, so a zero-advance glyph
    // still gets a cell.
    int advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    if (advance < 1) advance = 1;
    cells.push_back({code, ch, nullptr, 0, 0, advance});
  }
  // out is not written before the layout fits, so a failed size leaves it untouched.
  if (!Pack(cells, cellHeight, aw, ah)) return false;
  texture::Level level;
  level.width = aw;
  level.height = ah;
  level.indices.assign(static_cast<std::size_t>(aw) * static_cast<std::size_t>(ah), 0);
  // Clips to the cell, so ink overhanging the advance or rising above the ascender is cut rather
  // than drawn into a neighbour; the larger coverage stays.
  auto plot = [&](const Cell& c, int px, int py, std::uint8_t v) {
    if (px < c.x || px >= c.x + c.width || py < c.y || py >= c.y + cellHeight) return;
    std::uint8_t& dst = level.indices[static_cast<std::size_t>(py) * static_cast<std::size_t>(aw) + static_cast<std::size_t>(px)];
    if (v > dst) dst = v;
  };
  std::string metrics = std::to_string(cells.size()) + "\n";
  for (const Cell& c : cells) {
    if (c.pixels) {
      // Pixel row 4 lands on the last row above the baseline: with an ascender of 11, top is 6 and
      // row 4 sits at cell row 10.
      const int top = ascender - PixelDesign::kCapRows;
      for (int r = 0; r < PixelDesign::kRows; ++r)
        for (int k = 0; k < c.pixels->width; ++k)
          if (const int v = PixelDesign::Coverage(c.pixels->rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)]))
            plot(c, c.x + k, c.y + top + r, static_cast<std::uint8_t>(v));
    } else {
      FT_Load_Char(face, c.drawn, FT_LOAD_RENDER | load);
      const FT_Bitmap& bm = face->glyph->bitmap;
      // bitmap_top is the height of the bitmap's first row above the baseline; a negative
      // bitmap_left is clipped by plot.
      const int left = face->glyph->bitmap_left, top = ascender - face->glyph->bitmap_top;
      for (unsigned r = 0; r < bm.rows; ++r) {
        for (unsigned k = 0; k < bm.width; ++k) {
          const unsigned char* row = bm.buffer + static_cast<long>(r) * bm.pitch;
          // Monochrome bitmaps pack eight pixels per byte, leftmost in the top bit, expanded to 0
          // or 255; grey bitmaps give coverage directly.
          const std::uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[k / 8] >> (7 - k % 8)) & 1) * 255 : row[k];
          plot(c, c.x + left + static_cast<int>(k), c.y + top + static_cast<int>(r), v);
        }
      }
    }
    char line[200];
    // Each line holds the advance, the height (twice the cell's), the top-left texture coordinate,
    // four zeros, the bottom-right coordinate and the code. Example: a cell at x 11, 10 wide in a
    // 128-wide atlas gives u from 0.0859375 to 0.1640625.
    const float w = static_cast<float>(aw), h = static_cast<float>(ah);
    // Texture coordinates in full: the game truncates them to texels, and k / 256 needs 8
    // decimals (six left some a hair under their texel, and those glyphs drew one texel
    // up or left, losing their last row or column).
    std::snprintf(line, sizeof line, "%f %f %.8f %.8f %f %f %f %f %.8f %.8f %d\n", static_cast<double>(c.width),
                  static_cast<double>(2 * cellHeight), c.x / w, c.y / h, 0.0, 0.0, 0.0, 0.0, (c.x + c.width) / w,
                  (c.y + cellHeight) / h, static_cast<int>(c.code));
    metrics += line;
  }
  out->metrics = metrics;
  out->atlas = texture::Texture{};
  // Entry i is white with alpha i: index 255 is 0xffffffff and index 0 fully transparent, which
  // untouched texels keep.
  for (int i = 0; i < 256; ++i) out->atlas.palette[static_cast<std::size_t>(i)] = 0x00ffffffu | static_cast<std::uint32_t>(i) << 24;
  out->atlas.levels.push_back(std::move(level));
  out->pixelSize = face ? size : 0;
  out->cellHeight = cellHeight;
  return true;
}

std::u16string Range(char16_t first, char16_t last) {
  std::u16string s;
  for (char16_t c = first; c <= last; ++c) s += c;
  return s;
}

}  // namespace

// A design with no file gets a single try at size 0, as no FreeType size is set.
RenderedFont Render(const FontDesign& design) {
  RenderedFont out;
  if (design.file.empty()) {
    if (TryRender(nullptr, design, 0, &out)) return out;
    throw std::runtime_error("glyphs of " + design.name + " do not fit the atlas");
  }
  Library library;
  Face face;
  OpenFace(library.lib, design, &face);
  for (int size = design.pixelSize; size >= 6; --size)
    if (TryRender(face.face, design, size, &out)) return out;
  throw std::runtime_error("glyphs of " + design.name + " do not fit the atlas");
}

const std::u16string& JapaneseDemoText() {
  static const std::u16string text = u"\u30EC\u30FC\u30B9\u958B\u59CB";  // "race start"
  return text;
}

const std::u16string& JapanRegionCharacters() {
  // ASCII, the demo text and every character of the region's two string tables.
  static const std::u16string text = [] {
    // Characters keep the order of first appearance, each once; ASCII comes first and anything
    // below 0x20, such as a line break, is dropped.
    std::u16string out = Range(0x20, 0x7e);
    std::set<char16_t> seen(out.begin(), out.end());
    std::u16string all = JapaneseDemoText();
    for (const char* language : {"en", "ja"})
      for (const std::u16string& s : strings::LanguageTexts(language)) all += s;
    for (char16_t c : all)
      if (c >= 0x20 && seen.insert(c).second) out += c;
    return out;
  }();
  return text;
}

const std::vector<FontDesign>& DemoFonts() {
  // Built on first call and kept. Fields in order: name, file, family, pixel size, characters,
  // drawnAs, atlas width and height, pixel design, monochrome.
  static const std::vector<FontDesign> fonts = [] {
    const std::string dir = "/usr/share/fonts/truetype/dejavu/";
    const std::string sans = dir + "DejaVuSans.ttf", sansBold = dir + "DejaVuSans-Bold.ttf",
                      mono = dir + "DejaVuSansMono.ttf", monoBold = dir + "DejaVuSansMono-Bold.ttf",
                      serifBold = dir + "DejaVuSerif-Bold.ttf";
    const std::string misaki = "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf";
    const PixelDesign* pixels = &SmallPixelDesign();
    // Latin text: ASCII, the Latin-1 letters and the Spanish marks that open a question
    // or an exclamation; digit fonts: what times, gears and positions show.
    std::u16string latin =
        Range(0x20, 0x7e) + Range(0xc0, 0xd6) + Range(0xd8, 0xf6) + Range(0xf8, 0xff) + u"\u00a1\u00bf";
    const std::u16string digits = u" 0123456789RN:.+-()%/<>!";
    // microbus has no file, so it is drawn wholly from the pixel design; jig renders Misaki
    // monochrome at 8 pixels in a 256 x 256 atlas, the pixel design supplying the characters it
    // holds.
    return std::vector<FontDesign>{
        {"fonts\\Orvel_telemetry_white", sans, "", 11, latin, {}},
        {"fonts\\ledfont", monoBold, "", 11, latin, {}},
        // Lines of it stand 12 units (6 rows) apart: capitals, marks included, ink 5 rows.
        {"fonts\\microbus", "", "", 0, latin, {}, 128, 128, pixels},
        {"fonts\\7segmentlarge", monoBold, "", 24, digits, {}},
        {"fonts\\7segmentsmall", monoBold, "", 14, digits, {}},
        // The HUD's timer lines stand 25 units (12.5 rows) apart: figures of 10 rows.
        {"fonts\\7segmenttimers", monoBold, "", 14, digits, {}},
        {"fonts\\hudlabelfont", sansBold, "", 9, latin, {}},
        {"fonts\\secretcode", mono, "", 11, latin, {}},
        {"fonts\\tv_classic", sans, "", 11, latin, {}},
        {"fonts\\tv_classic_title", serifBold, "", 11, latin, {}},
        {"fonts\\tv_classic_grid_names", sansBold, "", 10, latin, {}},
        {"fonts\\tv_classic_grid_nums", monoBold, "", 14, digits, {}},
        {"fonts\\tv_classic_grid_small", sans, "", 9, latin, {}},
        // Kana and kanji of 7 rows on an 8-row cell; its Latin text as the microbus font's.
        {"fonts\\jig", misaki, "", 8, JapanRegionCharacters(), {}, 256, 256, pixels, true},
    };
  }();
  return fonts;
}

// Render throws before anything is added when the font cannot be made.
void AddFont(iso::Tree& tree, const FontDesign& design) {
  const RenderedFont f = Render(design);
  tree.AddFile(design.name + ".txt", std::string_view(f.metrics));
  texture::AddDump(tree, design.name, f.atlas);
}

void AddDemoFonts(iso::Tree& tree) {
  for (const FontDesign& design : DemoFonts()) AddFont(tree, design);
}

}  // namespace font
