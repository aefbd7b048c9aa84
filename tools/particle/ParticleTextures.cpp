/*
 * Draws the particle sprites as 8-bit indexed textures. Each texel index is the shape's density
 * from 0 to 255, and the palette maps that index to the sprite's colour and alpha. Density uses
 * deterministic hash-based value noise, so every run writes identical textures.
 */
#include "tools/particle/ParticleTextures.h"

#include <cmath>
#include <cstdint>

namespace particle {

namespace {

// A value in [0, 1) for a texel, the same on every run.
float Hash(int x, int y, int seed) {
  // Mixes the coordinates and seed by unsigned multiplication, which wraps modulo 2^32. The result
  // keeps the low 16 bits, giving a multiple of 1/65536.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffu) / 65536.0f;
}

// Smooth noise on a grid of cell texels.
float Noise(float x, float y, int cell, int seed) {
  const float gx = x / static_cast<float>(cell), gy = y / static_cast<float>(cell);
  const int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
  float fx = gx - static_cast<float>(ix), fy = gy - static_cast<float>(iy);
  // Smoothstep weights remove creases at cell edges before the bilinear blend of the four corner
  // hashes.
  fx = fx * fx * (3.0f - 2.0f * fx);
  fy = fy * fy * (3.0f - 2.0f * fy);
  const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed), c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// The density of a texel at (dx, dy) from the centre, each in [-1, 1].
float Density(const Sprite& s, float dx, float dy, int x, int y) {
  const float r = std::sqrt(dx * dx + dy * dy);
  switch (s.shape) {
    case Shape::kPuff: {
      // The lump scale is a quarter of the sprite size, 16 texels at size 64. The seed comes from
      // the colour, so puffs of different colours get different lumps.
      const float lumps = 0.6f + 0.4f * Noise(static_cast<float>(x), static_cast<float>(y), s.size / 4, static_cast<int>(s.rgb & 0xffffu));
      const float edge = Clamp01((1.0f - r) * 1.6f);
      return Clamp01(edge * edge * lumps * 1.3f);
    }
    case Shape::kSpeck:
      // A solid core out to radius 0.55, fading linearly to nothing at 0.9.
      return r < 0.55f ? 1.0f : Clamp01((0.9f - r) / 0.35f);
    case Shape::kGlow: {
      const float g = Clamp01(1.0f - r);
      return g * g;
    }
    case Shape::kStar: {
      const float g = Clamp01(1.0f - r);
      // Thin horizontal and vertical streaks, each about 1/8 of the half-width, fade along the
      // radius and add to a cubic glow.
      const float streak = Clamp01(1.0f - std::fabs(dx) * 8.0f) + Clamp01(1.0f - std::fabs(dy) * 8.0f);
      return Clamp01(g * g * g + streak * Clamp01(1.0f - r) * 0.7f);
    }
    case Shape::kRing: {
      const float ring = Clamp01(1.0f - std::fabs(r - 0.75f) * 6.0f);
      // A ring of radius 0.75 plus a highlight offset towards (-0.3, -0.3), with a faint 0.15 fill
      // inside the ring.
      const float shine = Clamp01(1.0f - std::sqrt((dx + 0.3f) * (dx + 0.3f) + (dy + 0.3f) * (dy + 0.3f)) * 5.0f);
      return Clamp01(ring * 0.8f + shine + (r < 0.75f ? 0.15f : 0.0f));
    }
    case Shape::kFlame: {
      // A tongue: wide at the bottom row (the exhaust), narrowing upwards.
      const float v = (dy + 1.0f) / 2.0f;
      // The half-width is 0.9 where v is 0, narrowing to 0.18 where v is 1.
      const float width = 0.9f * (1.0f - v * 0.8f);
      const float across = Clamp01(1.0f - std::fabs(dx) / width);
      const float flicker = 0.75f + 0.25f * Noise(static_cast<float>(x), static_cast<float>(y), 4, 7);
      return Clamp01(across * across * (1.0f - v * 0.7f) * flicker * 1.4f);
    }
  }
  return 0.0f;
}

}  // namespace

const std::vector<Sprite>& Sprites() {
  static const std::vector<Sprite> kSprites = {
      {"particle\\gravspec", 64, Shape::kSpeck, 0x8098a8},
      {"particle\\grasscloud", 64, Shape::kPuff, 0x70b090},
      {"particle\\dustcloud2", 64, Shape::kPuff, 0x90b0c8},
      {"particle\\flare", 64, Shape::kGlow, 0x80e0ff},
      {"particle\\exflame", 64, Shape::kFlame, 0x3080ff},
      {"particle\\oilsmokecloud", 64, Shape::kPuff, 0x606060},
      {"particle\\skidsmokecloud3", 64, Shape::kPuff, 0xf0f0f0},
      {"particle\\waterspray", 64, Shape::kPuff, 0xfff0e8},
      {"particle\\taillight1", 64, Shape::kGlow, 0x2020ff},
      {"particle\\taillightflare2", 64, Shape::kStar, 0x3030ff},
      {"particle\\testflare", 64, Shape::kStar, 0xffffff},
      {"particle\\bubbly", 64, Shape::kRing, 0xfff8f0},
  };
  return kSprites;
}

texture::Texture Draw(const Sprite& s) {
  texture::Texture t;
  for (int i = 0; i < 256; ++i) {
    std::uint32_t colour = 0;
    // The colour brightens towards the dense end but never below half of it.
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t full = s.rgb >> (8 * c) & 0xffu;
      // Each channel runs from full/2 at index 0 to about full at 255: 0xff gives 127 up to 127 +
      // 127 = 254.
      colour |= (full / 2 + full * static_cast<std::uint32_t>(i) / 510u) << (8 * c);
    }
    // Alpha is half the index, 0 to 127.
    t.palette[static_cast<std::size_t>(i)] = colour | static_cast<std::uint32_t>(i / 2) << 24;
  }
  texture::Level level;
  level.width = level.height = s.size;
  level.indices.resize(static_cast<std::size_t>(s.size * s.size));
  // For size 64 the centre is 31.5, so dx and dy reach exactly -1 and 1 at the edge texels.
  const float centre = (static_cast<float>(s.size) - 1.0f) / 2.0f;
  for (int y = 0; y < s.size; ++y)
    for (int x = 0; x < s.size; ++x) {
      const float dx = (static_cast<float>(x) - centre) / centre, dy = (static_cast<float>(y) - centre) / centre;
      level.indices[static_cast<std::size_t>(y * s.size + x)] =
          static_cast<std::uint8_t>(std::lround(Density(s, dx, dy, x, y) * 255.0f));
    }
  t.levels.push_back(std::move(level));
  return t;
}

void AddParticleTextures(iso::Tree& tree) {
  for (const Sprite& s : Sprites()) texture::AddDump(tree, s.name, Draw(s));
}

}  // namespace particle
