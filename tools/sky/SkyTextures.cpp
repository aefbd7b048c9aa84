#include "tools/sky/SkyTextures.h"

#include <cmath>

namespace sky {

namespace {

// Alpha on the GS's scale: 128 opaque.
std::uint32_t Rgba(std::uint32_t rgb, int alpha) { return (rgb & 0xffffffu) | static_cast<std::uint32_t>(alpha) << 24; }

texture::Texture Blank(int width, int height) {
  texture::Texture t;
  texture::Level level;
  level.width = width;
  level.height = height;
  level.indices.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  t.levels.push_back(std::move(level));
  return t;
}

}  // namespace

std::vector<std::uint8_t> PaletteBytes() {
  std::vector<std::uint8_t> bytes(768);
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c)
      bytes[static_cast<std::size_t>(3 * i + c)] = i < 6 ? kBandColours[i][c] : static_cast<std::uint8_t>(i);
  }
  return bytes;
}

texture::Texture RadialGlow(int size, std::uint32_t rgb, float inner) {
  texture::Texture t = Blank(size, size);
  // Index i carries alpha i / 2 (0-127, near opaque at the top) and the colour scaled by
  // i / 255, so that the glows, added with a fixed alpha whatever the texel's own, fade
  // to nothing at their edges as the disc does.
  for (int i = 0; i < 256; ++i) {
    std::uint32_t scaled = 0;
    for (int c = 0; c < 3; ++c) scaled |= ((rgb >> (8 * c) & 0xffu) * static_cast<std::uint32_t>(i) / 255u) << (8 * c);
    t.palette[static_cast<std::size_t>(i)] = Rgba(scaled, i / 2);
  }
  const float centre = (static_cast<float>(size) - 1.0f) / 2.0f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float dx = (static_cast<float>(x) - centre) / centre, dy = (static_cast<float>(y) - centre) / centre;
      const float r = std::sqrt(dx * dx + dy * dy);
      float a = r <= inner ? 1.0f : r >= 1.0f ? 0.0f : (1.0f - r) / (1.0f - inner);
      a = a * a;
      t.levels[0].indices[static_cast<std::size_t>(y * size + x)] = static_cast<std::uint8_t>(a * 255.0f);
    }
  }
  return t;
}

texture::Texture CloudImage() {
  texture::Texture t = Blank(256, 256);
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t g = static_cast<std::uint32_t>(255 - i / 2);
    t.palette[static_cast<std::size_t>(i)] = Rgba(g | g << 8 | g << 16, i < 16 ? 0 : 127);
  }
  return t;
}

texture::Texture Haze() {
  texture::Texture t = Blank(64, 64);
  for (int i = 0; i < 256; ++i) t.palette[static_cast<std::size_t>(i)] = Rgba(0xffffff, i / 2);
  // Row 0 is the horizon: dense there, thinning towards the top row.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      t.levels[0].indices[static_cast<std::size_t>(y * 64 + x)] = static_cast<std::uint8_t>(255 - y * 4);
  return t;
}

texture::Texture RainStreak() {
  texture::Texture t = Blank(16, 64);
  for (int i = 0; i < 256; ++i) t.palette[static_cast<std::size_t>(i)] = Rgba(0xe0e0e0, i / 2);
  // A drop's triangle samples u from 0 (its head-to-tail edge) to 0.5 (the tail's
  // corner) and v from 0 (tail) to 1 (head): dense across that half, thinning towards
  // the head; the vertex alphas fade the streak as well.
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 16; ++x) {
      const int across = x < 8 ? 255 : 255 - (x - 7) * 28;
      t.levels[0].indices[static_cast<std::size_t>(y * 16 + x)] = static_cast<std::uint8_t>(across * (96 - y) / 96);
    }
  }
  return t;
}

void AddSkyFiles(iso::Tree& tree) {
  tree.AddFile(kPaletteName, PaletteBytes());
  texture::AddDump(tree, "tracks\\textures\\finalsun\\sun1", RadialGlow(64, 0xd0f0ff, 0.8f));
  texture::AddDump(tree, "tracks\\textures\\finalsun\\sun3", RadialGlow(64, 0x80c0ff, 0.1f));
  texture::AddDump(tree, "tracks\\textures\\finalsun\\sunglow", RadialGlow(64, 0xc0e8ff, 0.3f));
  texture::AddDump(tree, "tracks\\textures\\clouddata\\cloud256a", CloudImage());
  texture::AddDump(tree, "tracks\\textures\\clouddata\\cloud256b", CloudImage());
  texture::AddDump(tree, "tracks\\textures\\haze", Haze());
  texture::AddDump(tree, "tracks\\textures\\rain", RainStreak());
}

}  // namespace sky
