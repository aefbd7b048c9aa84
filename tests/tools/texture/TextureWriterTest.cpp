// The texture and font writers: quantising keeps a picture of few colours exact, mip
// levels follow the picture, and the font atlases fit the slot size.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "tools/font/FontWriter.h"
#include "tools/texture/TextureWriter.h"

namespace {

TEST(TextureWriter, QuantisingAFewColoursIsExactAndLevelsHalve) {
  host::image::Image picture{16, 8, {}};
  const std::uint32_t colours[4] = {0xff0000ff, 0xff00ff00, 0x80ff0000, 0x00000000};
  for (int i = 0; i < 16 * 8; ++i) picture.rgba.push_back(colours[(i % 16) / 4]);
  const texture::Texture t = texture::QuantiseWithLevels(picture, 3);
  ASSERT_EQ(t.levels.size(), 3u);
  // (A fully transparent pixel keeps only its alpha.)
  const auto seen = [&t](std::size_t level, std::size_t i) {
    const std::uint32_t c = t.palette[t.levels[level].indices[i]];
    return c >> 24 == 0 ? 0u : c;
  };
  for (std::size_t i = 0; i < 16 * 8; ++i) EXPECT_EQ(seen(0, i), picture.rgba[i]);
  EXPECT_EQ(t.levels[2].width, 4);
  EXPECT_EQ(seen(2, 2), colours[2]);  // a 4 x 4 block of one colour
  EXPECT_THROW(texture::FromPng("/nonexistent.png", 1), std::runtime_error);
  // A dump holds the palette in CLUT order: entry 8 sits where entry 16 would.
  texture::Texture order = texture::Solid(16, 16, 0);
  order.palette[8] = 0x11223344;
  const std::vector<std::uint8_t> bytes = texture::DumpBytes(order);
  EXPECT_EQ(bytes[4 * 16], 0x44);
  EXPECT_THROW(texture::PackLevel(texture::Solid(3, 4, 0).levels[0]), std::invalid_argument);
}

TEST(FontWriter, EveryDemoFontFitsItsAtlasWithAllItsCharacters) {
  for (const font::FontDesign& design : font::DemoFonts()) {
    const font::RenderedFont f = font::Render(design);
    EXPECT_EQ(f.atlas.levels[0].width, design.atlasWidth) << design.name;
    EXPECT_EQ(f.metrics.substr(0, f.metrics.find('\n')), std::to_string(design.characters.size())) << design.name;
    // A font file's glyphs are not shrunk below 8 pixels to fit; a drawn design has no size.
    if (!design.file.empty()) EXPECT_GE(f.pixelSize, 8) << design.name;
  }
}

// Lines of the HUD's font stand 6 rows apart: every capital and figure, marked ones
// included, inks rows 0-4 only, and the font's cell (its line height) is 7 rows. The
// metrics place each glyph on its own texels (k / 128 written in full: a rounded
// coordinate drew a glyph one texel off).
TEST(FontWriter, TheHudFontsCapitalsKeepToFiveRows) {
  const font::PixelDesign& design = font::SmallPixelDesign();
  std::u16string capitals = u"0123456789";
  for (char16_t c = u'A'; c <= u'Z'; ++c) capitals += c;
  for (char16_t c = 0xc0; c <= 0xde; ++c)
    if (c != 0xd7) capitals += c;
  for (char16_t c : capitals) {
    const auto it = design.glyphs.find(c);
    ASSERT_NE(it, design.glyphs.end()) << static_cast<int>(c);
    for (int row = font::PixelDesign::kCapRows; row < font::PixelDesign::kRows; ++row)
      EXPECT_EQ(it->second.rows[static_cast<std::size_t>(row)].find_first_not_of('.'), std::string::npos)
          << static_cast<int>(c) << " inks row " << row;
  }
  for (const font::FontDesign& d : font::DemoFonts()) {
    if (d.name != "fonts\\microbus") continue;
    const font::RenderedFont f = font::Render(d);
    EXPECT_EQ(f.cellHeight, 7);
    // Each glyph line: "advance height u0 v0 - - - - u1 v1 code", read as the game reads it.
    std::size_t at = f.metrics.find('\n') + 1;
    while (at < f.metrics.size()) {
      float g[10] = {};
      int code = 0;
      ASSERT_EQ(std::sscanf(f.metrics.c_str() + at, "%f %f %f %f %f %f %f %f %f %f %d", &g[0], &g[1], &g[2], &g[3],
                            &g[4], &g[5], &g[6], &g[7], &g[8], &g[9], &code),
                11);
      EXPECT_EQ(g[1], 14.0f) << code;
      for (int k : {2, 3, 8, 9}) EXPECT_EQ(g[k] * 128.0f, static_cast<float>(static_cast<int>(g[k] * 128.0f))) << code;
      at = f.metrics.find('\n', at) + 1;
      if (at == 0) break;
    }
  }
}

}  // namespace
