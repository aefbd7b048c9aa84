// Writers of the model library's files, from rigs and motions built in code:
//   "<mesh>.bin"       a mesh (version 3; render/mesh/CMesh.h has the layout)
//   "model.mod"        a model description (render/model/Model.h)
//   "animation.def"    an animation set's definition, one keyword per node
//   "animation.set"    its animations {name, rate number} (frames per second x 2)
//   "<anim>.bin"       keyframes: frame count, then per frame and node {translation,
//                      quaternion (w first), delta to the next frame's quaternion by
//                      Quaternion::Difference along the shorter arc; zero in the last}
//   "node<i>sk.bin"    a node's skin weights, binary; "node<i>.skn" the same as text
// Texts end their lines in CR LF (the token reader ends a keyword at CR, not at LF).
// Numbers in texts are written in fixed notation with four decimals (the token reader
// reads no exponents): what the game reads is FileNumber of what was given.
//
// Every writer throws std::invalid_argument for data the game would refuse (a polygon
// of 0 or more than 5 vertices, an index outside its array, more than nine textures, a
// name too long for its field, a keyframe frame without a record for every node).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rig {

// ---- Meshes ------------------------------------------------------------------------------

struct MeshPosition {
  float x, y, z;
  std::int32_t normal;
};
struct MeshNormal {
  float x, y, z;
};
struct MeshVertex {
  std::int32_t position;
  float u, v;
};
struct MeshPolygon {
  int count;                             // 1-5
  std::array<std::int32_t, 5> vertices;  // emitted in stored order when storedOrder is set
  std::int32_t texture;                  // index into the texture names, or -1
};
struct Mesh {
  bool storedOrder = true;
  std::vector<MeshPosition> positions;
  std::vector<MeshNormal> normals;
  std::vector<MeshVertex> vertices;
  std::vector<MeshPolygon> polygons;
  std::vector<std::string> textures;  // at most 9 names of at most 19 characters
};

std::vector<std::uint8_t> MeshFileBytes(const Mesh& mesh);

// ---- Descriptions ------------------------------------------------------------------------

struct Node {
  std::string keyword = "GENERIC";  // ROOTNULL, NULL or GENERIC
  std::string name;
  std::string parent = "NULL";
  std::string mesh;  // empty: no MESH entry
  std::string skin;  // empty: no SKIN entry
  float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;           // degrees
  float transX = 0.0f, transY = 0.0f, transZ = 0.0f;     // file units
};

// The number as a text writes it, and the value the game reads back from that text.
std::string FileNumber(float value);
float ReadBack(float value);

std::string ModelFileText(const std::string& character, const std::vector<Node>& nodes);
std::string AnimationDefText(const std::string& name, const std::vector<Node>& nodes);

struct SetEntry {
  std::string name;
  float rateNumber;  // twice the frames per second
};
std::string AnimationSetText(const std::vector<SetEntry>& entries);

// ---- Keyframes -----------------------------------------------------------------------------

struct Key {
  std::array<float, 3> translation;
  std::array<float, 4> rotation;  // quaternion w, x, y, z
};
// frames[f][k]: node k (the model's nodes after the set's root, in list order).
std::vector<std::uint8_t> KeyframeFileBytes(const std::vector<std::vector<Key>>& frames);

// ---- Skin weights ----------------------------------------------------------------------------

struct SkinEntry {
  std::int32_t vertex;
  float weight;
};
struct SkinWeights {
  std::int32_t first = 0;  // the first blended skin vertex of the mesh
  std::int32_t value1 = 0, value3 = 0, value4 = 0, sixth = 0;
  std::vector<SkinEntry> entries;
};
std::vector<std::uint8_t> SkinBinaryBytes(const SkinWeights& weights);
std::string SkinText(const SkinWeights& weights);

}  // namespace rig
