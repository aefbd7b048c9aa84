// Writers of the front end's data files:
//   - "fife\FeData\fetex", the texture pack: a relocatable image of the texture loader's
//     records (see frontend/gadget/fe_TexturePack.h for the layout the loader checks);
//   - "fife\FEData\flag<n>", a flag gadget's packet file: prebuilt drawing packets of a
//     strip of cloth rippling in its rectangle (frontend/gadget/fe_FlagPackets.h);
//   - "fife\fedata\trackdat2.bin" and "trackdat2.kgm", the track outlines in their
//     binary and text forms (frontend/outline/fe_TrackOutline.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/texture/TextureWriter.h"

namespace fedata {

using Bytes = std::vector<std::uint8_t>;

// The address the pack's stored pointers are written against; the loader moves them.
inline constexpr std::uint64_t kPackBase = 0x00800000;

struct PackEntry {
  std::string name;          // the texture's name under "fife/textures/"
  texture::Texture texture;  // 8-bit levels; packed levels are stored packed
};

// The pack image of the entries, in order. Throws std::invalid_argument for a texture
// without levels or a level whose indices do not match its size.
Bytes TexturePackBytes(const std::vector<PackEntry>& entries);

// A flag's strip: its rectangle on the logical 512 x 512 screen, the size of its
// texture in texels, and the packets of one ripple cycle.
struct FlagStrip {
  int x = 0, y = 0, width = 0, height = 0;
  int textureWidth = 64, textureHeight = 64;
  int packets = 16;   // one ripple cycle
  int columns = 16;   // quads across the strip
};

// The packet file of a strip: every packet draws the whole strip as one textured
// triangle strip, each a phase of the ripple further on.
Bytes FlagFileBytes(const FlagStrip& strip);
// The vertices of packet p as the file holds them (GS window coordinates, 12.4): for
// checking that a strip lies inside its rectangle.
struct FlagVertex {
  int x, y;  // 12.4 fixed point
};
std::vector<FlagVertex> FlagPacketVertices(const Bytes& file, int packet);

// Track outlines: one list of points (x, y, z) per track, all of the same count.
using Outline = std::vector<std::array<float, 3>>;
// The binary form: n, a word not read, then 17 blocks of n points padded to 16 bytes.
// Throws std::invalid_argument unless there are 17 outlines of one count.
Bytes OutlineBinaryBytes(const std::vector<Outline>& outlines);
// The text form: per track the count, then "c x y z" lines (the coordinates as given:
// the reader centres and scales them).
std::string OutlineTextBytes(const std::vector<Outline>& outlines);
// The binary form's points of a text form's outlines: centred per axis and scaled by
// 0.3 (0.2 for track 15), as the reader of the text form does.
std::vector<Outline> CentreAndScale(const std::vector<Outline>& outlines);

}  // namespace fedata
