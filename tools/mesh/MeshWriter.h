// Writers of simple meshes (".msh") and light lists (".lts"), little-endian:
//   .msh: u32 count; count texture names {u32 length, bytes}; count meshes {u32 texture
//         index, u32 triangle count, per triangle three 64-byte vertices: f32 x, y, z
//         at 0, s32 R, G, B, A at 16, f32 u, v at 32, f32 nx, ny, nz at 48, the rest 0}.
//   .lts: s32 count; per record {s32 name length, bytes, 16 words: f32 x, y, z of the
//         position, then 13 further words}.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mesh {

struct Vertex {
  float x, y, z;
  std::int32_t r, g, b, a;
  float u, v;
  float nx, ny, nz;
};

struct Triangle {
  std::array<Vertex, 3> v;
};

struct Mesh {
  std::uint32_t textureIndex;
  std::vector<Triangle> triangles;
};

// One texture name per mesh (the format keeps the two counts equal). Throws
// std::invalid_argument when the counts differ.
std::vector<std::uint8_t> MeshFileBytes(const std::vector<std::string>& textures, const std::vector<Mesh>& meshes);

struct Light {
  std::string name;
  float x, y, z;
  std::array<std::uint32_t, 13> rest{};
};

std::vector<std::uint8_t> LightFileBytes(const std::vector<Light>& lights);

}  // namespace mesh
