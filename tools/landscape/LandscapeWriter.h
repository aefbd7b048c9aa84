// The writer of landscape files: the header (".co1"), the blob of render trees
// (".co2"), the embedded textures followed by the lights (".co3"), or all of them in one
// file (".cod"). Little-endian 32-bit words.
//
// Header: the format's version (1); the blob's size; the texture count; the offsets of
// the six tree roots in the blob.
// Blob: the six tree headers ("STRE", node-array offset, last node index N, 0, the eight
// corner-array offsets, 0 when N is 0), then each tree's node array and its eight corner
// arrays, then the leaves' packets (model lists, tools/model/ModelList.h: every stream
// but normals, one list ending in RET that selects its textures in order, naming TEX1
// entry 64), then the
// leaves' texture lists. Node 0 is empty; node 1 is the root.
// Trees are quad-trees built from their leaves' boxes: an inner node splits its leaves
// into four by the middle of its box in x and z, and its box holds its children's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/model/LitWriter.h"
#include "tools/model/ModelList.h"
#include "tools/texture/TextureWriter.h"

namespace landscape {

inline constexpr int kRootCount = 6;
inline constexpr int kFirstTextureSlot = 8;  // the reader's slot base

// A leaf: triangles whose texture indices name the landscape's textures; a sorted leaf
// is drawn after the others of its tree, far to near.
struct Leaf {
  std::vector<model::Triangle> triangles;
  bool sorted = false;
};

struct Texture {
  std::string name;
  int slot = 0;  // from the first slot the reader gives landscapes
  texture::Texture picture;
};

struct Landscape {
  std::vector<Texture> textures;
  std::array<std::vector<Leaf>, kRootCount> trees;
  std::vector<model::Light> lights;
  bool lightsInline = true;  // after the textures; else a ".lit" file of their own
};

struct Files {
  std::vector<std::uint8_t> header;    // ".co1"
  std::vector<std::uint8_t> blob;      // ".co2"
  std::vector<std::uint8_t> textures;  // ".co3": the textures, then the lights when inline
  std::vector<std::uint8_t> lit;       // ".lit" when the lights are not inline, else empty
  // ".cod": header, blob, then the textures (and the lights when inline).
  std::vector<std::uint8_t> Single() const;
};

// The files. Throws std::invalid_argument for a leaf without triangles, a triangle
// whose texture is outside the textures, more than 255 textures, or a tree deeper than
// the reader walks.
Files Write(const Landscape& landscape);

// The number of nodes the tree of these leaves has (node 0 included).
int NodeCount(const std::vector<Leaf>& leaves);

}  // namespace landscape
