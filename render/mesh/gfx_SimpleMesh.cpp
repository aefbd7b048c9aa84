/*
 * Loads a mesh file into parallel texture and mesh arrays of one count, then builds each mesh's
 * raw triangles into a packet. Loading reads all texture names first, then all meshes. If any
 * number does not fit the bytes left, Clear empties both arrays and Count ends at zero. Draw sets
 * the transform and lights once, then for each mesh sets its texture and calls its packet. Clear
 * releases texture references and frees packets only after the frame.
 */
#include "render/mesh/gfx_SimpleMesh.h"

#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/texture/gfx_TextureCache.h"
#include "render/scene/scn_DeferredRelease.h"

namespace {

bool ReadU32(io_Stream* s, u32* v) {
  if (s->Available() < 4) return false;
  s->Read(v, 4);
  return true;
}

}  // namespace

gfx_SimpleMesh::gfx_SimpleMesh(const char* path, const char* textureDir) {
  io_Stream* stream = fs_FileSystem::Get().Open(path);
  if (!stream) return;
  // mend: the count, name lengths, triangle counts and texture indices were trusted; a
  // file whose numbers do not fit what it holds now gives an empty mesh list.
  bool ok = true;
  u32 count = 0;
  // A texture name takes at least 4 bytes and a mesh at least 8, so 12 bytes per entry is a lower
  // bound on the file's size. Both arrays get at least one element, even when the count is zero.
  ok = ReadU32(stream, &count) && count <= static_cast<u32>(stream->Available()) / 12;
  if (ok) {
    m_Count = static_cast<s32>(count);
    m_pTextures = new TextureEntry[count > 0 ? count : 1]();
    m_pMeshes = new Mesh[count > 0 ? count : 1]();
  }
  for (u32 i = 0; ok && i < count; ++i) {
    u32 length = 0;
    ok = ReadU32(stream, &length) && length <= static_cast<u32>(stream->Available());
    if (!ok) break;
    // The skipped entry keeps its value-initialised state: an empty name and a null texture.
    if (length >= kNameSize) {
      // Names hold 199 characters: a longer one is skipped and its texture left out.
      std::printf("gfx_SimpleMesh: %s: texture name too long\n", path);
      stream->Seek(static_cast<int>(length), 1);
      continue;
    }
    char name[kNameSize] = {};
    stream->Read(name, static_cast<int>(length));
    std::memcpy(m_pTextures[i].name, name, sizeof name);
    char file[2 * kNameSize + 2];
    if (textureDir)
      std::snprintf(file, sizeof file, "%s\\%s", textureDir, name);
    else
      std::snprintf(file, sizeof file, "%s", name);
    m_pTextures[i].texture = gfx_TextureCache::Get()->Load(file, -1);
  }
  for (u32 i = 0; ok && i < count; ++i) {
    Mesh& m = m_pMeshes[i];
    ok = ReadU32(stream, &m.textureIndex) && ReadU32(stream, &m.triangleCount) && m.textureIndex < count &&
         m.triangleCount <= static_cast<u32>(stream->Available()) / kTriangleBytes;
    if (!ok) break;
    // triangleCount is capped at Available() / 192, so the byte count never exceeds what the
    // stream holds.
    const int bytes = static_cast<int>(m.triangleCount) * kTriangleBytes;
    m.triangles = new u8[bytes > 0 ? bytes : 1];
    stream->Read(m.triangles, bytes);
  }
  delete stream;
  if (!ok) {
    std::printf("gfx_SimpleMesh: %s is corrupt\n", path);
    Clear();
    return;
  }
  for (s32 i = 0; i < m_Count; ++i) m_pMeshes[i].packet = BuildPacket(m_pMeshes[i]);
}

gfx_SimpleMesh::~gfx_SimpleMesh() { Clear(); }

void gfx_SimpleMesh::Clear() {
  for (s32 i = 0; i < m_Count; ++i) {
    if (m_pTextures[i].texture) gfx_TextureCache::Get()->ReleaseRef(&m_pTextures[i].texture);
    Scene_FreeAfterFrame(m_pMeshes[i].packet);
    delete[] m_pMeshes[i].triangles;
  }
  delete[] m_pTextures;
  delete[] m_pMeshes;
  m_pTextures = nullptr;
  m_pMeshes = nullptr;
  m_Count = 0;
}

void* gfx_SimpleMesh::BuildPacket(const Mesh& mesh) {
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  b->Begin(0, 0);
  b->BeginTag();
  // Triangles go out in batches of kTrianglesPerBatch. For example, 10 triangles become batches of
  // 4, 4 and 2, which is 12, 12 and 6 vertices.
  for (u32 first = 0; first < mesh.triangleCount; first += kTrianglesPerBatch) {
    const u32 n = mesh.triangleCount - first < kTrianglesPerBatch ? mesh.triangleCount - first : kTrianglesPerBatch;
    b->BeginBatch2(static_cast<int>(3 * n), 0);
    for (u32 v = 0; v < 3 * n; ++v) {
      const u8* p = mesh.triangles + (3 * first + v) * kVertexBytes;
      float f[12];
      s32 c[4];
      // Each 64-byte vertex is unpacked field by field: position from offset 0 (w set to 1),
      // colour from 16, UV from 32 (its z and w set to zero) and normal from 48.
      std::memcpy(f, p, 12);
      std::memcpy(c, p + 16, 16);
      std::memcpy(f + 4, p + 32, 8);
      std::memcpy(f + 8, p + 48, 12);
      b->AddVertexLit({{f[0], f[1], f[2], 1.0f}, c[0], c[1], c[2], c[3], {f[4], f[5], 0.0f, 0.0f}, f[8], f[9], f[10]});
    }
    b->EndBatch2();
  }
  b->EndTag();
  b->End();
  return b->Detach();
}

void gfx_SimpleMesh::Draw(const Matrix44& matrix, const Matrix44& lightDirections,
                          const Matrix44& lightColours) const {
  gfx_RenderQueue::SetTransformAndLights(matrix, lightDirections, lightColours, 1, 1);
  for (s32 i = 0; i < m_Count; ++i) {
    gfx_RenderQueue::SetTexture(m_pTextures[m_pMeshes[i].textureIndex].texture);
    gfx_RenderQueue::Call(m_pMeshes[i].packet);
  }
}
