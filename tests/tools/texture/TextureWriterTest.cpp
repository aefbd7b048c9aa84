// The texture and font writers: quantising keeps a picture of few colours exact, mip
// levels follow the picture, and the font atlases fit the slot size.
#include <gtest/gtest.h>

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
    EXPECT_GE(f.pixelSize, 8) << design.name;
  }
}

}  // namespace
