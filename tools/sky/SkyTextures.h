// The sky's files on the demo disc, drawn by rule: the sun's disc and its two glows, the
// two cloud images (8-bit, rewritten while the game runs), the haze, the rain streak,
// and the sky palette whose first six colours are the haze bands, clear then overcast.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/iso/IsoTree.h"
#include "tools/texture/TextureWriter.h"

namespace sky {

inline constexpr const char* kPaletteName = "tracks\\textures\\clouddata\\colstestsky.pal";

// The six band colours (R, G, B): bands 1-3 in clear weather, then bands 1-3 overcast.
inline constexpr std::uint8_t kBandColours[6][3] = {{96, 142, 206},  {176, 200, 228}, {196, 204, 214},
                                                    {118, 122, 130}, {150, 152, 156}, {104, 106, 110}};

// "colstestsky.pal": 256 R, G, B triplets, the band colours first, then a ramp of greys.
std::vector<std::uint8_t> PaletteBytes();
// A square of size x size whose alpha and colour fall from the centre (full within inner
// of the radius) to 0 at the edge, from one colour (R in the low byte).
texture::Texture RadialGlow(int size, std::uint32_t rgb, float inner);
// The cloud image's texture: 256 x 256 clear texels and a grey palette.
texture::Texture CloudImage();
// Haze: bright at the horizon row, fading upwards.
texture::Texture Haze();
// The rain streak: dense across the half a drop samples, faint towards its head.
texture::Texture RainStreak();

// Adds every sky file under "tracks\textures\".
void AddSkyFiles(iso::Tree& tree);

}  // namespace sky
