// The demo disc's model folders, built in code: the skinned podium figure "podiumskin"
// (a skin over 15 nodes, blended at the joints, with a node "head", and three looping
// animations of 96 frames: 0 "cheer", 1 "clap", 2 "wave", each standing the figure on
// its step of the stand: the winner's in the middle, 0.6 up, the second's at +1 x, 0.4
// up, the third's at -1 x, 0.25 up) and the rigid-node stand
// "podium" (three steps, one mesh each). Their textures go under
// "skins\Textures\podium\", the folder the podium ceremony loads them from.
//
// The figure stands on y = 0, about 1.9 units tall, facing +z, its arms hanging. Its
// bind pose has no rotations, so model space is the pose its skin is modelled in.
// Keyframe translations are the nodes' bind translations as the game computes them at
// the default geometry scale.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/rig/RigWriter.h"
#include "tools/texture/TextureWriter.h"
#include "tools/wad/PackWriter.h"

namespace rig {

// A model folder's contents.
struct Figure {
  std::string folder;  // under "skins\"
  std::vector<Node> nodes;
  std::vector<std::pair<std::string, Mesh>> meshes;  // by mesh name (the skin among them)
  std::vector<SkinWeights> weights;                  // per node index; empty: none written
  std::vector<SetEntry> set;                         // empty: no animation set
  std::vector<std::vector<std::vector<Key>>> animations;
  std::vector<std::pair<std::string, texture::Texture>> textures;  // by texture name
};

// The geometry scale the game starts with (the float with bits 0x3DCCCCCF).
float DefaultScale();

Figure PodiumSkinFigure();
Figure PodiumStandFigure();

// The files of a figure by their names as the game asks for them: "skins\<folder>\..."
// (weights in the binary form, or the text form when textWeights is set) and its
// textures as "skins\Textures\<textureFolder><name>.dmp".
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> FigureFiles(const Figure& figure,
                                                                          const std::string& textureFolder,
                                                                          bool textWeights = false);

// Adds "podiumskin" and "podium" with their textures to the pack.
void AddDemoSkins(wad::PackWriter& pack);

}  // namespace rig
