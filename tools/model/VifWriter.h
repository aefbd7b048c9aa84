// The writer of LOD mesh files (".vif"), little-endian 32-bit words:
//   version; L, the number of levels of detail; version 4: 8 bytes (zero), then
//   exactly one section; any other version: S, the section count, and 4 bytes (zero);
//   S sections: {P, the packet's size; 12 bytes (zero); P bytes of packet};
//   L levels: version 5: {n, the part count; 12 bytes (zero)}, then n parts; any other
//   version: one part;
//   part: {P; m, the texture name count; m zero-terminated names; zero bytes up to a
//   multiple of 16 counted from the part's start; P bytes of packet}.
// Texture names are stored relative to the model's folder (the game puts the folder of
// the model's path in front of them). Packets are model lists (tools/model/ModelList.h):
// parts managed and lit (no colour stream), sections unmanaged, untextured and without
// texture coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/model/ModelList.h"

namespace model {

struct VifPart {
  std::vector<std::string> textures;
  std::vector<std::uint8_t> packet;
};

struct VifLevel {
  std::vector<VifPart> parts;
};

struct VifFile {
  std::int32_t version = 5;
  std::vector<std::vector<std::uint8_t>> sections;
  std::vector<VifLevel> levels;
};

// A part compiled from geometry: a managed list of stage mode 1 with normals; its
// textures are the geometry's names.
VifPart CompilePart(const Geometry& geometry);
// A section compiled from geometry: an unmanaged list of stage mode 2 without normals.
// Throws std::invalid_argument when the geometry names textures.
std::vector<std::uint8_t> CompileSection(const Geometry& geometry);

// The file's bytes. Throws std::invalid_argument for a version 4 file without exactly
// one section, a level of a version other than 5 without exactly one part, or a
// packet that is not a whole number of quadwords.
std::vector<std::uint8_t> VifFileBytes(const VifFile& file);

}  // namespace model
