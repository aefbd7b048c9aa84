// Simple meshes (".msh"): textured triangle meshes for trackside props, each built into
// one VU1 packet at load time and drawn with the object-and-lights program.
//
// File (little-endian): u32 count (textures and meshes alike); count texture names
// {u32 length, the name's bytes}; count meshes {u32 textureIndex, u32 triangleCount,
// triangleCount triangles of three 64-byte vertices: f32 x, y, z at 0, s32 R, G, B, A
// at 16, f32 u, v at 32, f32 nx, ny, nz at 48}. A file that is missing, cut short, or
// holds a count, length or texture index that does not fit gives an empty mesh list.
#pragma once

#include "core/maths/Matrix44.h"
#include "platform/ee/eetypes.h"

class gfx_Texture;

class gfx_SimpleMesh {
 public:
  static constexpr int kNameSize = 200;
  static constexpr int kVertexBytes = 64;
  static constexpr int kTriangleBytes = 3 * kVertexBytes;
  static constexpr int kTrianglesPerBatch = 4;

  struct TextureEntry {
    char name[kNameSize];
    gfx_Texture* texture;  // null when it failed to load
  };
  struct Mesh {
    u32 textureIndex;
    u32 triangleCount;
    u8* triangles;
    void* packet;
  };

  // Reads path; texture names are loaded from textureDir + "\" + name (or the name
  // alone when textureDir is null) on the round-robin slot.
  gfx_SimpleMesh(const char* path, const char* textureDir);
  gfx_SimpleMesh(const gfx_SimpleMesh&) = delete;
  gfx_SimpleMesh& operator=(const gfx_SimpleMesh&) = delete;
  virtual ~gfx_SimpleMesh();

  void Draw(const Matrix44& matrix, const Matrix44& lightDirections, const Matrix44& lightColours) const;

  int Count() const { return m_Count; }
  const TextureEntry& GetTexture(int i) const { return m_pTextures[i]; }
  const Mesh& GetMesh(int i) const { return m_pMeshes[i]; }

 private:
  void Clear();
  static void* BuildPacket(const Mesh& mesh);

  s32 m_Count = 0;
  TextureEntry* m_pTextures = nullptr;
  Mesh* m_pMeshes = nullptr;
};
