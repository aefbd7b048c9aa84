// The particle textures on the demo disc, drawn by rule: the puffs of smoke, dust,
// grass and spray, the gravel speck, the spark and flash flares, the exhaust flame, the
// tail light's lens and glow, and the fountain's bubble. Each is 8-bit with a palette
// whose entry i has alpha i / 2 (the GS's scale, 128 opaque) over a colour that grows
// with i, so a texel's index is its density. All are 64 x 64: the sprite program spans
// 64 texels across a sprite.
#pragma once

#include <string>
#include <vector>

#include "tools/iso/IsoTree.h"
#include "tools/texture/TextureWriter.h"

namespace particle {

// The shapes.
enum class Shape { kPuff, kSpeck, kGlow, kStar, kRing, kFlame };

struct Sprite {
  const char* name;  // as the game loads it, without ".tga"
  int size;
  Shape shape;
  std::uint32_t rgb;  // R in the low byte
};

// The twelve textures the particle manager loads.
const std::vector<Sprite>& Sprites();
texture::Texture Draw(const Sprite& sprite);

// Adds every particle texture.
void AddParticleTextures(iso::Tree& tree);

}  // namespace particle
