/*
 * Serialises meshes and lights into little-endian byte vectors. Put32 writes a word low byte
 * first, PutF writes a float's bit pattern through Put32, and PutName writes a length-prefixed
 * string with no terminator. MeshFileBytes and LightFileBytes build each file by appending in
 * order, so the output's layout is exactly the order of these calls.
 */
#include "tools/mesh/MeshWriter.h"

#include <cstring>
#include <stdexcept>

namespace mesh {

namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutF(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t u;
  // memcpy copies the float's bits without breaking aliasing rules, so 1.0f goes out as
  // 0x3F800000.
  std::memcpy(&u, &f, 4);
  Put32(out, u);
}
void PutName(std::vector<std::uint8_t>& out, const std::string& name) {
  Put32(out, static_cast<std::uint32_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}

}  // namespace

std::vector<std::uint8_t> MeshFileBytes(const std::vector<std::string>& textures, const std::vector<Mesh>& meshes) {
  // A single count is written for both tables, so the two counts must agree.
  if (textures.size() != meshes.size()) throw std::invalid_argument("a mesh file holds as many textures as meshes");
  std::vector<std::uint8_t> out;
  Put32(out, static_cast<std::uint32_t>(textures.size()));
  for (const std::string& t : textures) PutName(out, t);
  for (const Mesh& m : meshes) {
    Put32(out, m.textureIndex);
    Put32(out, static_cast<std::uint32_t>(m.triangles.size()));
    for (const Triangle& t : m.triangles) {
      for (const Vertex& v : t.v) {
        // Each vertex is sixteen words, 64 bytes: position, colour, texture coordinates and
        // normal, each group padded to four words with zeros.
        PutF(out, v.x), PutF(out, v.y), PutF(out, v.z), Put32(out, 0);
        Put32(out, static_cast<std::uint32_t>(v.r)), Put32(out, static_cast<std::uint32_t>(v.g));
        Put32(out, static_cast<std::uint32_t>(v.b)), Put32(out, static_cast<std::uint32_t>(v.a));
        PutF(out, v.u), PutF(out, v.v), Put32(out, 0), Put32(out, 0);
        PutF(out, v.nx), PutF(out, v.ny), PutF(out, v.nz), Put32(out, 0);
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> LightFileBytes(const std::vector<Light>& lights) {
  std::vector<std::uint8_t> out;
  Put32(out, static_cast<std::uint32_t>(lights.size()));
  for (const Light& l : lights) {
    PutName(out, l.name);
    // A light record is the name, the three position floats, then the thirteen rest words as they
    // stand.
    PutF(out, l.x), PutF(out, l.y), PutF(out, l.z);
    for (std::uint32_t w : l.rest) Put32(out, w);
  }
  return out;
}

}  // namespace mesh
