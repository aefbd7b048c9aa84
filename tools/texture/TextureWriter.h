// Writers of the texture files the game's loader reads: dumps ("name.dmp"), mip files
// ("name.clt0" to "name.clt5") and palette files ("name.col"). Every texture is 8-bit
// palettised with a palette of 256 R, G, B, A entries; files store the palette in the
// GS's CLUT order (entry i at position i with bits 3 and 4 exchanged). A packed level
// holds its indices arranged so that sending them as 32-bit pixels of half the width
// and half the height puts them where the GS samples them as 8-bit indices.
//
// Names given to the game as "x.tga" are loaded from x.dmp or x.clt0 on: write those.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/Png.h"
#include "tools/iso/IsoTree.h"
#include "tools/wad/PackWriter.h"

namespace texture {

// Colours are RGBA words with R in the low byte (the order R, G, B, A in memory).
using Palette = std::array<std::uint32_t, 256>;

struct Level {
  int width = 0;
  int height = 0;
  bool packed = false;
  std::vector<std::uint8_t> indices;  // width * height, rows top to bottom
};

struct Texture {
  Palette palette{};
  std::vector<Level> levels;  // level 0 first
};

// Reduces an RGBA picture to 256 colours (libimagequant, no dithering).
Texture Quantise(const host::image::Image& rgba);
// Quantise, with levels - 1 further levels, each half the size of the one before (a
// 2 x 2 box filter of the picture), mapped to the first level's palette.
Texture QuantiseWithLevels(const host::image::Image& rgba, int levels);
// The picture's own colours as the palette (at most 256: more throws
// std::invalid_argument), and levels - 1 more levels, each taking every other pixel of
// the one before: exact, and quick enough for the dozens of drawn textures of the disc.
Texture Exact(const host::image::Image& picture, int levels);
// Reads a PNG file and quantises it. Throws std::runtime_error when it cannot be read.
Texture FromPng(const std::string& path, int levels);

// The 32-bit pixels (as bytes) that put an 8-bit level where the GS samples it.
// Throws std::invalid_argument for an odd width or height.
std::vector<std::uint8_t> PackLevel(const Level& level);

// The palette as files store it (1024 bytes, CLUT order).
std::vector<std::uint8_t> PaletteBytes(const Palette& palette);
// "name.dmp": the palette, then every level (a level whose packed flag is set is
// stored packed and without its palette copy). Throws std::invalid_argument for a
// texture without levels, a level whose indices do not match its size, or more than
// 6 levels.
std::vector<std::uint8_t> DumpBytes(const Texture& texture);
// "name.clt<level>": one level, with the palette unless the level is packed.
std::vector<std::uint8_t> MipFileBytes(const Texture& texture, int level);

// A texture embedded in a landscape file: {managed, slot (the reader adds its slot base),
// the name's length, the name without a terminator, the dump's size, the dump}, every
// number a little-endian 32-bit word. Throws std::invalid_argument for a name longer than
// 255 characters.
std::vector<std::uint8_t> EmbeddedBytes(const std::string& name, int slot, bool managed, const Texture& texture);

// Adds "name.dmp".
void AddDump(iso::Tree& tree, const std::string& name, const Texture& texture);
// Adds "name.clt0" .. for every level, and "name.col" when level 0 is packed.
void AddMipFiles(iso::Tree& tree, const std::string& name, const Texture& texture);

// A one-level texture of one colour.
Texture Solid(int width, int height, std::uint32_t rgba);

// The textures of the demo disc: the white 3-D line texture
// ("tracks\textures\linewhite") on the disc and the race rules' flag
// ("skins\textures\hudflag") in the pack.
void AddDemoTextures(iso::Tree& tree, wad::PackWriter& pack);

}  // namespace texture
