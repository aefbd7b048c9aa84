/*
 * Loads meshes from binary source files, packs their polygons into packet groups, and later
 * rewrites vertex positions and normals inside those packets for skinning. Load reads and checks
 * the source arrays, loads the named textures, copies per-position skin data and calls
 * BuildPackets. BuildPackets records, for every emitted vertex, where its position and normal sit
 * in the detached packet and which source position feeds it. BuildSkinNodeLists turns those
 * records into per-position address lists that the scatter methods walk. Every mesh joins one
 * intrusive list on construction, and freed groups go to Scene_FreeAfterFrame.
 */
#include "render/mesh/CMesh.h"

#include <cstdio>
#include <cstring>

#include "core/files/io_Stream.h"
#include "core/text/str_String.h"
#include "render/device/Spr_Scratchpad.h"
#include "render/model/Model.h"
#include "render/model/ModelLoadContext.h"
#include "render/model/SkinNode.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"

// Load-time switches read by BuildPackets: g_MeshFlipV negates v and g_MeshNegateNormals negates
// normals before they are normalised. g_SkinTextureFolder is prefixed to every texture file name
// that ReadPacketFile loads.
s32 g_MeshFlipV = 0;
s32 g_MeshNegateNormals = 0;
s32 g_MeshShareByName = 0;
char g_SkinTextureFolder[kSkinTextureFolderSize] = {};

namespace {

// Head of the list of every constructed mesh, newest first.
CMesh* s_pListHead = nullptr;
// The environment word of primary groups.
gfx_TextureRecord* s_PrimaryEnvironment = nullptr;

// Vertex slot of the k-th emitted vertex when the first two are exchanged.
constexpr int kSwappedSlot[5] = {1, 0, 2, 3, 4};

// In stored order corners are taken as written; otherwise the first two are exchanged, so k = 0
// reads slot 1 and k = 1 reads slot 0.
int VertexSlot(bool storedOrder, int k) { return storedOrder ? k : kSwappedSlot[k]; }

// Reads count records of size bytes into a new array; false when the count does not fit
// what the stream still holds.
template <typename T>
bool ReadArray(io_Stream* stream, s32* countOut, T** arrayOut) {
  s32 count = -1;
  if (stream->Available() < 4) return false;
  stream->Read(&count, 4);
  // A negative count is refused, as is one whose records exceed the bytes left; dividing instead
  // of multiplying cannot overflow. With 100 bytes left and 16-byte records, at most 6 fit.
  if (count < 0 || count > stream->Available() / static_cast<int>(sizeof(T))) return false;
  *countOut = count;
  *arrayOut = new T[count > 0 ? count : 1];
  // A zero count still allocates one record and reads nothing.
  stream->Read(*arrayOut, count * static_cast<int>(sizeof(T)));
  return true;
}

// Widens the box mn..mx to hold p; w is left alone.
void GrowBox(Vec4& mn, Vec4& mx, const Vec4& p) {
  mn.x = p.x < mn.x ? p.x : mn.x;
  mn.y = p.y < mn.y ? p.y : mn.y;
  mn.z = p.z < mn.z ? p.z : mn.z;
  mx.x = p.x > mx.x ? p.x : mx.x;
  mx.y = p.y > mx.y ? p.y : mx.y;
  mx.z = p.z > mx.z ? p.z : mx.z;
}

// The bounds of the corners of groups' boxes (set 0).
void BoxOfGroups(Vec4* corners, const CMesh_Group* groups, s32 count) {
  // The bounds start inverted at ±1e9 so the first corner sets both. With no groups, the box spans
  // +1e9 down to -1e9.
  Vec4 mn{1e9f, 1e9f, 1e9f, 1.0f}, mx{-1e9f, -1e9f, -1e9f, 1.0f};
  for (s32 g = 0; g < count; ++g)
    for (const Vec4& c : groups[g].sets[0].box) GrowBox(mn, mx, c);
  CMesh::SetBoxCorners(corners, mn, mx);
}

}  // namespace

// The field is cleared first, so a null folder means no prefix; the copy is capped at size - 1 and
// the last byte is always a terminator.
void Mesh_SetTextureFolder(const char* folder) {
  g_SkinTextureFolder[0] = '\0';
  if (folder) Str_CopyN(g_SkinTextureFolder, folder, kSkinTextureFolderSize - 1);
  g_SkinTextureFolder[kSkinTextureFolderSize - 1] = '\0';
}

// Corners 0 to 3 form the face at maximum y and corners 4 to 7 the face at minimum y, each with w
// = 1.
void CMesh::SetBoxCorners(Vec4* c, const Vec4& mn, const Vec4& mx) {
  c[0] = {mn.x, mx.y, mn.z, 1.0f};
  c[1] = {mn.x, mx.y, mx.z, 1.0f};
  c[2] = {mx.x, mx.y, mx.z, 1.0f};
  c[3] = {mx.x, mx.y, mn.z, 1.0f};
  c[4] = {mx.x, mn.y, mn.z, 1.0f};
  c[5] = {mn.x, mn.y, mn.z, 1.0f};
  c[6] = {mn.x, mn.y, mx.z, 1.0f};
  c[7] = {mx.x, mn.y, mx.z, 1.0f};
}

CMesh* CMesh::GetListHead() { return s_pListHead; }

// Nothing is freed: meshes still alive drop out of the list, and Find no longer sees them.
void CMesh::ForgetMachine() {
  s_pListHead = nullptr;
  s_PrimaryEnvironment = nullptr;
  g_MeshFlipV = 0;
  g_MeshNegateNormals = 0;
  g_MeshShareByName = 0;
  g_SkinTextureFolder[0] = '\0';
}

// Each new mesh is pushed at the head, so Find returns the newest of meshes with the same name.
CMesh::CMesh() {
  Mesh_CacheScene();
  m_pNext = s_pListHead;
  s_pListHead = this;
}

CMesh::~CMesh() {
  FreeSourceData();
  // Walking link pointers makes unlinking the head the same step as unlinking an inner node; a
  // mesh not in the list is left alone.
  for (CMesh** link = &s_pListHead; *link; link = &(*link)->m_pNext) {
    if (*link == this) {
      *link = m_pNext;
      break;
    }
  }
  FreeGroups(m_pGroups, m_GroupCount, false);
  FreeGroups(m_pSecondary, m_SecondaryCount, true);
  m_pGroups = m_pSecondary = nullptr;
  for (s32 i = 0; i < m_TextureCount && i < kTextureSlots; ++i) {
    if (m_pTextures[i]) gfx_TextureCache::Get()->ReleaseRef(&m_pTextures[i]);
    m_pTextures[i] = nullptr;
  }
  // For meshes without the skin flag, FreeSourceData has already freed and nulled these, so these
  // deletes see null. Skin meshes keep them until now.
  delete[] m_pSourceOffsets;
  delete[] m_pPositionDest[0];  // one block with the set-0 normal destinations
  delete[] m_pPositionDest[1];
  delete[] m_pNormalDest[1];
  delete[] m_pSkinPositions;
  delete[] m_pSkinNormals;
  delete[] m_SkinLists[0].array;
  delete[] m_SkinLists[1].array;
}

void CMesh::FreeGroups(CMesh_Group* groups, s32 count, bool secondary) {
  if (!groups) return;
  // Packets may still be read by the chain in flight: they go after the frame, last
  // group first; each block of eight primary slots after its group 8k.
  for (s32 g = count - 1; g >= 0; --g) {
    CMesh_GroupHalf& h = groups[g].sets[0];
    // Each secondary group owns a one-entry environment array and a one-entry slot array. Primary
    // groups share s_PrimaryEnvironment and an eight-slot block owned by group 8k, so each block
    // is freed once.
    if (secondary) {
      Scene_FreeAfterFrame(h.environment);
      if (h.packetSlot) Scene_FreeAfterFrame(*h.packetSlot);
      Scene_FreeAfterFrame(h.packetSlot);
    } else {
      if (h.packetSlot) Scene_FreeAfterFrame(*h.packetSlot);
      if (g % 8 == 0) Scene_FreeAfterFrame(h.packetSlot);
    }
  }
  // The group array itself goes last, after the frame like the packets.
  Scene_FreeAfterFrame(groups);
}

// Returns 1 on success. Returns 0 when the path does not fit, the file cannot be read, or a skin
// mesh lacks normals. The stored name is the path without ".bin", and Find compares against it.
int CMesh::Load(const char* model, const char* name, int keepSkin) {
  if (keepSkin) m_Flags |= kFlagSkin;
  char path[256];
  const int length = std::snprintf(path, sizeof path, "skins\\%s\\%s", model, name);
  if (length < 0 || length >= 256) return 0;
  // mend: the name field holds 64 characters but paths up to 255 passed, so a long one
  // ran past the field; such a path is now refused.
  if (length >= kNameSize) {
    std::printf("CMesh::Load: %s is too long for a mesh name\n", path);
    return 0;
  }
  Str_Copy(m_Name, path);
  char file[256 + 8];
  // This is the name path plus ".bin": model "car" and name "body" give skins\car\body.bin.
  std::snprintf(file, sizeof file, "%s%s\\%s.bin", "skins\\", model, name);
  if (!ReadPacketFile(file)) return 0;
  // mend: the skin arrays had one entry per vertex record, but entry i was filled from
  // position and normal record i for every position, and skinning indexes them by
  // position index: a mesh with more positions than vertex records wrote past them.
  // Skin vertices are the position records, and each needs its normal record.
  m_SkinVertexCount = m_PositionCount;
  // Emitted vertices are polygon corners: two quads emit 8, whatever the vertex record count.
  m_EmittedCount = 0;
  for (s32 i = 0; i < m_PolygonCount; ++i) m_EmittedCount += m_pPolygons[i].count;
  if (m_Flags & kFlagSkin) {
    if (m_NormalCount < m_PositionCount) {
      std::printf("CMesh::Load: %s: a skin mesh needs a normal for each of its %d positions (it has %d)\n", file,
                  m_PositionCount, m_NormalCount);
      return 0;
    }
    // At least one entry, so the arrays exist even for an empty mesh; entries start zeroed.
    const s32 n = m_SkinVertexCount > 0 ? m_SkinVertexCount : 1;
    m_pSkinPositions = new Vec4[n]();
    m_pSkinNormals = new Vec4[n]();
    for (s32 i = 0; i < m_PositionCount; ++i) {
      const CMesh_FilePosition& p = m_pPositions[i];
      m_pSkinPositions[i] = {p.x, p.y, p.z, p.w};
      const CMesh_FileNormal& q = m_pNormals[i];
      std::memcpy(&m_pSkinNormals[i], &q, 16);
    }
  }
  // With keepSkin, positions keep their stored sign; otherwise BuildPackets negates them.
  BuildPackets(keepSkin);
  return 1;
}

int CMesh::ReadPacketFile(const char* path) {
  io_Stream* stream = Model_OpenCachedStream(path);
  if (!stream) return 0;
  if (!ReadPacketStream(stream, path)) return 0;
  for (s32 i = 0; i < m_TextureCount; ++i) {
    char texture[256];
    const int length = std::snprintf(texture, sizeof texture, "skins\\Textures\\%s%s.tga", g_SkinTextureFolder,
                                     m_pTextureNames[i].name);
    if (length < 0 || length >= static_cast<int>(sizeof texture)) continue;
    // A texture that cannot be loaded leaves its slot null: polygons that use it draw
    // without a texture switch.
    m_pTextures[i] = gfx_TextureCache::Get()->Load(texture, -1);
  }
  return 1;
}

// The mesh takes over every source array; they stay until FreeSourceData runs.
int CMesh::ReadPacketStream(io_Stream* stream, const char* path) {
  CMesh_Source src{};
  if (!CMesh_ReadSource(stream, &src, path)) return 0;
  if (src.storedOrder) m_Flags |= kFlagStoredOrder;
  m_PositionCount = src.positionCount;
  m_pPositions = src.positions;
  m_NormalCount = src.normalCount;
  m_pNormals = src.normals;
  m_VertexCount = src.vertexCount;
  m_pVertices = src.vertices;
  m_PolygonCount = src.polygonCount;
  m_pPolygons = src.polygons;
  m_TextureCount = src.textureCount;
  m_pTextureNames = src.textureNames;
  return 1;
}

namespace {

// Checks the index chain polygon corner → vertex → position → normal that BuildPackets and
// CreatevifPackets then follow unchecked, using the same slot order. The 1 to 5 corner limit keeps
// VertexSlot inside kSwappedSlot.
bool ValidPolygons(const CMesh_Source& s, const char* path) {
  for (s32 i = 0; i < s.polygonCount; ++i) {
    const CMesh_FilePolygon& poly = s.polygons[i];
    if (poly.count < 1 || poly.count > 5) {
      std::printf("CMesh: %s: polygon %d has %d vertices (1 to 5)\n", path, i, poly.count);
      return false;
    }
    for (int k = 0; k < poly.count; ++k) {
      const s32 v = poly.vertices[VertexSlot(s.storedOrder != 0, k)];
      if (v < 0 || v >= s.vertexCount) {
        std::printf("CMesh: %s: polygon %d uses vertex %d of %d\n", path, i, v, s.vertexCount);
        return false;
      }
      const s32 p = s.vertices[v].position;
      if (p < 0 || p >= s.positionCount) {
        std::printf("CMesh: %s: vertex %d uses position %d of %d\n", path, v, p, s.positionCount);
        return false;
      }
      const s32 n = s.positions[p].normal;
      if (n < 0 || n >= s.normalCount) {
        std::printf("CMesh: %s: position %d uses normal %d of %d\n", path, p, n, s.normalCount);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// Returns 1 with s filled, or 0 with s emptied and nothing left allocated. The layout is a version
// word and a stored-order word, then positions, normals, vertices, polygons and texture names,
// each as a count followed by records.
int CMesh_ReadSource(io_Stream* stream, CMesh_Source* source, const char* path) {
  CMesh_Source& s = *source;
  s = CMesh_Source{};
  s32 head[2] = {0, 0};
  if (stream->Available() < 8) return 0;
  stream->Read(head, 8);
  // Any version other than kVersion is refused before anything is allocated.
  if (head[0] != CMesh::kVersion) return 0;
  s.storedOrder = head[1] != 0 ? 1 : 0;
  // mend: every count was trusted, so a count larger than the file allocated and read
  // past what it held; each count must now fit the bytes left, and every index must
  // point inside its array, or the mesh is refused whole.
  bool ok = ReadArray(stream, &s.positionCount, &s.positions) && ReadArray(stream, &s.normalCount, &s.normals) &&
            ReadArray(stream, &s.vertexCount, &s.vertices) && ReadArray(stream, &s.polygonCount, &s.polygons) &&
            ReadArray(stream, &s.textureCount, &s.textureNames);
  if (!ok) {
    std::printf("CMesh: %s: a count does not fit the file\n", path);
  } else if (s.textureCount > CMesh::kTextureSlots) {
    // A mesh names at most nine textures, one per slot.
    std::printf("CMesh: %s names %d textures; a mesh has %d texture slots\n", path, s.textureCount,
                CMesh::kTextureSlots);
    ok = false;
  } else {
    ok = ValidPolygons(s, path);
  }
  if (!ok) {
    CMesh_FreeSource(&s);
    return 0;
  }
  // Each texture name is terminated at index 19, so a name filling its field still ends.
  for (s32 i = 0; i < s.textureCount; ++i) s.textureNames[i].name[19] = '\0';
  return 1;
}

// s is left zeroed, so calling this again frees nothing more.
void CMesh_FreeSource(CMesh_Source* s) {
  delete[] s->positions;
  delete[] s->normals;
  delete[] s->vertices;
  delete[] s->polygons;
  delete[] s->textureNames;
  *s = CMesh_Source{};
}

// Packs polygons in order into groups, closing each packet once the builder holds kPacketBytes or
// more. A polygon is never split, so the last one can take a packet past that size. For each
// emitted vertex e it records the feeding position's byte offset and, after Detach, the addresses
// of e's position and normal inside the packet.
void CMesh::BuildPackets(int keepSkin) {
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  const s32 emitted = m_EmittedCount;
  const s32 slots = emitted > 0 ? emitted : 1;
  // mend: the group array was sized emitted / 9 + 1 and building stopped there, leaving
  // the vertices of the remaining polygons without destinations that skinning still
  // wrote through; the array now grows, so every emitted vertex gets its destinations.
  s32 capacity = emitted / 9 + 1;
  m_pGroups = new CMesh_Group[capacity]();
  m_pSourceOffsets = new s32[slots];
  // One block: the first slots entries are set-0 position destinations and the next slots are the
  // normal ones. It is freed through m_pPositionDest[0].
  Vec4** destinations = new Vec4*[2 * slots]();
  m_pPositionDest[0] = destinations;
  m_pNormalDest[0] = destinations + slots;
  s32* offsets = new s32[slots];
  s32* distances = new s32[slots];
  const bool stored = (m_Flags & kFlagStoredOrder) != 0;
  void** slotBlock = nullptr;

  s32 e = 0;
  s32 poly = 0;
  m_GroupCount = 0;
  while (poly < m_PolygonCount) {
    // Doubling copies the built groups bytewise, keeping their pointers into slot blocks.
    if (m_GroupCount == capacity) {
      CMesh_Group* grown = new CMesh_Group[2 * capacity]();
      std::memcpy(static_cast<void*>(grown), m_pGroups, sizeof(CMesh_Group) * static_cast<std::size_t>(capacity));
      delete[] m_pGroups;
      m_pGroups = grown;
      capacity *= 2;
    }
    CMesh_Group& group = m_pGroups[m_GroupCount];
    const s32 firstVertex = e;
    b->Begin(0, 0);
    Vec4 mn{1e9f, 1e9f, 1e9f, 1.0f}, mx{-1e9f, -1e9f, -1e9f, 1.0f};
    b->BeginTag();
    s32 lastTexture = -1;
    while (poly < m_PolygonCount && b->GetSize() < kPacketBytes) {
      const CMesh_FilePolygon& p = m_pPolygons[poly];
      // lastTexture restarts at -1 in each group, so each packet sets its own texture when its
      // first polygon names a loaded one. After that, a switch is emitted only when consecutive
      // polygons differ.
      if (p.texture != lastTexture) {
        lastTexture = p.texture;
        // An out-of-range index or an unloaded texture emits no switch.
        if (lastTexture >= 0 && lastTexture < m_TextureCount && m_pTextures[lastTexture]) {
          b->BeginGsRegs(1);
          b->SetTexture(m_pTextures[lastTexture]->GetRecord(), 0, 1);
          b->EndGsRegs();
          if (g_ModelLoadContext) g_ModelLoadContext->AddTextureSlot(m_pTextures[lastTexture]);
        }
      }
      b->AlignQword();
      b->BeginBatch(p.count, 0);
      for (int k = 0; k < p.count; ++k) {
        const CMesh_FileVertex& v = m_pVertices[p.vertices[VertexSlot(stored, k)]];
        const CMesh_FilePosition& pos = m_pPositions[v.position];
        const CMesh_FileNormal& nrm = m_pNormals[pos.normal];
        gfx_VertexLit lit{};
        // Without keepSkin, the position is negated on every axis.
        lit.position = keepSkin ? Vec4{pos.x, pos.y, pos.z, 1.0f} : Vec4{-pos.x, -pos.y, -pos.z, 1.0f};
        lit.uv = {v.u, g_MeshFlipV ? -v.v : v.v, 0.0f, 0.0f};
        Vec3 n{nrm.x, nrm.y, nrm.z};
        if (g_MeshNegateNormals) n = {-n.x, -n.y, -n.z};
        Vec3::Normalise(n);
        lit.nx = n.x;
        lit.ny = n.y;
        lit.nz = n.z;
        lit.r = lit.g = lit.b = 127;
        lit.a = 255;
        GrowBox(mn, mx, lit.position);
        offsets[e] = b->AddVertexLitXyzw(lit);
        // The vertex's packet offset and its position-to-normal gap become addresses once Detach
        // gives the packet's base.
        distances[e] = b->GetNormalOffset() - b->GetPositionOffset();
        // The byte offset in a 16-byte-per-entry array: position 3 gives 48. BuildSkinNodeLists
        // matches against it.
        m_pSourceOffsets[e] = v.position * 16;
        ++e;
      }
      b->EndBatch();
      ++poly;
    }
    b->EndTag();
    group.texture = lastTexture;
    b->End();
    group.size = b->GetPacket().size;
    group.sets[0].valid = 1;
    group.sets[0].environment = &s_PrimaryEnvironment;
    // Every eighth group starts a fresh block of eight packet slots; groups 8k to 8k+7 share it.
    if (m_GroupCount % 8 == 0) slotBlock = new void*[8]();
    group.sets[0].packetSlot = &slotBlock[m_GroupCount % 8];
    u8* packet = static_cast<u8*>(b->Detach());
    *group.sets[0].packetSlot = packet;
    SetBoxCorners(group.sets[0].box, mn, mx);
    for (s32 i = firstVertex; i < e; ++i) {
      m_pPositionDest[0][i] = reinterpret_cast<Vec4*>(packet + offsets[i]);
      m_pNormalDest[0][i] = reinterpret_cast<Vec4*>(packet + offsets[i] + distances[i]);
    }
    ++m_GroupCount;
  }
  // A mismatch is only reported; building has already finished.
  if (e != emitted) {
    std::printf("Destination remap addresses are probably shagged\n");
    std::printf("Real number of vertices %i   number reported %i\n", emitted, e);
  }
  delete[] offsets;
  delete[] distances;
  // m_Box covers the set-0 boxes of every primary group.
  BoxOfGroups(m_Box, m_pGroups, m_GroupCount);
}

// Builds the secondary groups once, and does nothing when they exist or the source polygons are
// gone. Unlike BuildPackets, it always negates positions and normals, ignores g_MeshFlipV, emits
// no texture switches and records no destinations. Each group gets its own environment word, taken
// from texture slot 0.
void CMesh::CreatevifPackets() {
  if (m_pSecondary || !m_pPolygons) return;
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  s32 capacity = m_EmittedCount / 9 + 1;
  m_pSecondary = new CMesh_Group[capacity]();
  const bool stored = (m_Flags & kFlagStoredOrder) != 0;
  s32 poly = 0;
  m_SecondaryCount = 0;
  while (poly < m_PolygonCount) {
    if (m_SecondaryCount == capacity) {
      CMesh_Group* grown = new CMesh_Group[2 * capacity]();
      std::memcpy(static_cast<void*>(grown), m_pSecondary, sizeof(CMesh_Group) * static_cast<std::size_t>(capacity));
      delete[] m_pSecondary;
      m_pSecondary = grown;
      capacity *= 2;
    }
    CMesh_Group& group = m_pSecondary[m_SecondaryCount];
    b->Begin(0, 0);
    Vec4 mn{1e9f, 1e9f, 1e9f, 1.0f}, mx{-1e9f, -1e9f, -1e9f, 1.0f};
    b->BeginTag();
    while (poly < m_PolygonCount && b->GetSize() < kPacketBytes) {
      const CMesh_FilePolygon& p = m_pPolygons[poly];
      b->AlignQword();
      b->BeginBatch(p.count, 1);
      for (int k = 0; k < p.count; ++k) {
        // Polygons have at most five vertices (checked when the file is read), so the
        // slot is always in range here.
        const CMesh_FileVertex& v = m_pVertices[p.vertices[VertexSlot(stored, k)]];
        const CMesh_FilePosition& pos = m_pPositions[v.position];
        const CMesh_FileNormal& nrm = m_pNormals[pos.normal];
        gfx_VertexLit lit{};
        lit.position = {-pos.x, -pos.y, -pos.z, 1.0f};
        lit.uv = {v.u, v.v, 0.0f, 0.0f};
        lit.nx = -nrm.x;
        lit.ny = -nrm.y;
        lit.nz = -nrm.z;
        lit.r = lit.g = lit.b = 127;
        lit.a = 255;
        GrowBox(mn, mx, lit.position);
        b->AddVertexLit(lit);
      }
      b->EndBatch();
      ++poly;
    }
    b->EndTag();
    b->End();
    group.size = -1;
    group.texture = -1;
    group.sets[0].valid = 1;
    group.sets[0].environment = new gfx_TextureRecord*[1];
    *group.sets[0].environment = m_pTextures[0] ? m_pTextures[0]->GetRecord() : nullptr;
    group.sets[0].packetSlot = new void*[1];
    void* packet = b->Detach();
    if (reinterpret_cast<std::uintptr_t>(packet) % 16 != 0)
      std::printf("\ncmesh::createvifpackets non-quadword alligned dma list 0 0x%08x\n",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(packet)));
    *group.sets[0].packetSlot = packet;
    SetBoxCorners(group.sets[0].box, mn, mx);
    ++m_SecondaryCount;
  }
  // m_Box is overwritten with the bounds of the secondary groups.
  BoxOfGroups(m_Box, m_pSecondary, m_SecondaryCount);
}

CMesh* CMesh::Find(const char* model, const char* name) {
  char path[256];
  const int length = std::snprintf(path, sizeof path, "skins\\%s\\%s", model, name);
  // A name too long to have been stored cannot match, so null is returned early; skin meshes never
  // match.
  if (length < 0 || length >= kNameSize) return nullptr;
  for (CMesh* m = s_pListHead; m; m = m->m_pNext) {
    if (!(m->m_Flags & kFlagSkin) && Str_Compare(m->m_Name, path) == 0) return m;
  }
  return nullptr;
}

// Each list is built once; a list that already has entries or an array is left as it is. For each
// skin vertex s from first, the list holds a count m, then m pairs of position and normal
// addresses. If position 5 feeds emitted vertices 10 and 31, its entry is 2, pos10, nrm10, pos31,
// nrm31.
void CMesh::BuildSkinNodeLists(CMesh_SkinVertexList& list, int first, int set) {
  if (list.count > 0 || list.array) return;
  if (first < 0 || first > m_SkinVertexCount || !m_pPositionDest[set] || !m_pSourceOffsets) return;
  list.first = first;
  list.count = m_SkinVertexCount - first;
  // mend: the list was given 8 x count + emitted entries whatever it held, so a skin
  // vertex feeding more than about seven emitted vertices on average overran it; it is
  // now sized by what it holds: one count per skin vertex and two per emitted vertex.
  s32 fed = 0;
  // Counts emitted vertices fed by positions at or after first; the +1 keeps the array non-empty
  // when there are none.
  for (s32 e = 0; e < m_EmittedCount; ++e) fed += m_pSourceOffsets[e] >= 16 * first;
  list.array = new std::uintptr_t[static_cast<std::size_t>(list.count + 2 * fed + 1)];
  std::uintptr_t* w = list.array;
  for (s32 s = first; s < m_SkinVertexCount; ++s) {
    std::uintptr_t* countSlot = w++;
    s32 m = 0;
    // The emitted vertices are scanned once per skin vertex, so the cost is skin vertices ×
    // emitted vertices.
    for (s32 e = 0; e < m_EmittedCount; ++e) {
      if (m_pSourceOffsets[e] != 16 * s) continue;
      *w++ = reinterpret_cast<std::uintptr_t>(m_pPositionDest[set][e]);
      *w++ = reinterpret_cast<std::uintptr_t>(m_pNormalDest[set][e]);
      ++m;
    }
    *countSlot = static_cast<std::uintptr_t>(m);
  }
}

// Walks the list for the current packet set, storing positions[s] with w forced to 1, and
// normals[s] as given, into every destination recorded for s. Both arrays are indexed by absolute
// position index, so they need first + count entries.
void CMesh::ScatterSkinVertices(const Vec4* positions, const Vec4* normals) const {
  const CMesh_SkinVertexList& list = m_SkinLists[m_PacketSet];
  if (!list.array) return;
  const std::uintptr_t* r = list.array;
  for (s32 s = list.first; s < list.first + list.count; ++s) {
    const std::uintptr_t m = *r++;
    const vu::Quad p = vu::Load(positions[s]);
    const vu::Quad position{p[0], p[1], p[2], 1.0f};
    const vu::Quad normal = vu::Load(normals[s]);
    for (std::uintptr_t j = 0; j < m; ++j) {
      vu::Store(*reinterpret_cast<Vec4*>(r[0]), position);
      vu::Store(*reinterpret_cast<Vec4*>(r[1]), normal);
      r += 2;
    }
  }
}

// The same walk, writing only positions; the normal address of each pair is stepped over.
void CMesh::ScatterSkinPositions(const Vec4* positions) const {
  const CMesh_SkinVertexList& list = m_SkinLists[m_PacketSet];
  if (!list.array) return;
  const std::uintptr_t* r = list.array;
  for (s32 s = list.first; s < list.first + list.count; ++s) {
    const std::uintptr_t m = *r++;
    const vu::Quad p = vu::Load(positions[s]);
    const vu::Quad position{p[0], p[1], p[2], 1.0f};
    for (std::uintptr_t j = 0; j < m; ++j) {
      vu::Store(*reinterpret_cast<Vec4*>(r[0]), position);
      r += 2;
    }
  }
}

void CMesh::FreeSourceData() {
  delete[] m_pPositions;
  delete[] m_pNormals;
  delete[] m_pVertices;
  delete[] m_pPolygons;
  delete[] m_pTextureNames;
  m_pPositions = nullptr;
  m_pNormals = nullptr;
  m_pVertices = nullptr;
  m_pPolygons = nullptr;
  m_pTextureNames = nullptr;
  // Skin meshes keep their offsets, destinations and skin arrays, which skinning still reads;
  // other meshes lose them here.
  if (m_Flags & kFlagSkin) return;
  delete[] m_pSourceOffsets;
  delete[] m_pPositionDest[0];
  delete[] m_pPositionDest[1];
  delete[] m_pNormalDest[1];
  delete[] m_pSkinPositions;
  delete[] m_pSkinNormals;
  m_pSourceOffsets = nullptr;
  m_pPositionDest[0] = m_pPositionDest[1] = nullptr;
  m_pNormalDest[0] = m_pNormalDest[1] = nullptr;
  m_pSkinPositions = m_pSkinNormals = nullptr;
}

// Queues each group's packet for the current set; a group with no slot for that set is skipped.
void CMesh::Draw() const {
  for (s32 g = 0; g < m_GroupCount; ++g) {
    void* const* slot = m_pGroups[g].sets[m_PacketSet].packetSlot;
    if (slot) gfx_RenderQueue::Call(*slot);
  }
}

void MeshHolder::Destroy() {
  // Drops one use and deletes the mesh when the count reaches zero or below; the skin node is
  // destroyed either way.
  if (mesh && --mesh->m_UseCount <= 0) delete mesh;
  mesh = nullptr;
  SkinNode_Destroy(skin);
  skin = nullptr;
}
