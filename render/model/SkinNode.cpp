/*
 * Loads each skinned node's weights and deforms the model's skin mesh with them.
 * Model_LoadSkinNode reads the binary file through the stream cache, or else the text file.
 * Skin_BuildNode checks the entries, then splits them into blended influences and rigid records,
 * with every rigid record packed into one block and linked in entry order. Each update,
 * Model_UpdateSkin zeroes the skin arrays, subtracts every node's weighted influences, writes
 * rigid vertices straight into their packet places, then scatters the arrays into the mesh.
 * SkinNode_Destroy frees what was built.
 */
#include "render/model/SkinNode.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/console/tok_Reader.h"
#include "core/files/io_Stream.h"
#include "render/mesh/CMesh.h"
#include "render/model/Model.h"

namespace {

// Weights at or above this are rigid: 0.99995 is rigid, 0.9998 blends.
constexpr float kRigidWeight = 0.9999f;
// Six s32 header values; each entry holds an index, a weight and 40 further bytes that are
// skipped.
constexpr int kBinaryHeader = 24;
constexpr int kBinaryEntry = 48;
// Bytes of a rigid record before its pairs.
constexpr int kRigidHeader = 48;
// Pairs() finds the pairs by this fixed offset. With 8-byte pointers, count sits at 32, next at 40
// and pairs at 48.
static_assert(offsetof(SkinRigidRecord, pairs) == kRigidHeader);

// Indexes past the declared one-element array: a record holds 2 x count pointers, and RecordBytes
// gives each record room for them.
Vec4** Pairs(SkinRigidRecord* r) {
  return reinterpret_cast<Vec4**>(reinterpret_cast<u8*>(r) + kRigidHeader);
}

// Each emitted vertex takes two 8-byte pointers (16 bytes), so 2 pairs give 48 + 32 = 80 bytes.
int RecordBytes(int pairs) { return (kRigidHeader + 16 * pairs + 15) & ~15; }

// The x, y and z of v against the first three rows of m (after taking m's translation
// off a point).
void ToNodeSpace(Vec4& v, const Matrix44& m, bool point) {
  // Points lose the translation row first; w is left as it was. For a rotation without scale, this
  // inverts the node's world matrix.
  const float x = point ? v.x - m.m[3][0] : v.x, y = point ? v.y - m.m[3][1] : v.y,
              z = point ? v.z - m.m[3][2] : v.z;
  v.x = (x * m.m[0][0] + y * m.m[0][1]) + z * m.m[0][2];
  v.y = (x * m.m[1][0] + y * m.m[1][1]) + z * m.m[1][2];
  v.z = (x * m.m[2][0] + y * m.m[2][1]) + z * m.m[2][2];
}

// The whole list lives in one Vec4 block that starts at its first record, so freeing the head
// frees every record; null is a no-op.
void FreeRigid(SkinRigidRecord* first) { delete[] reinterpret_cast<Vec4*>(first); }

}  // namespace

bool Skin_ReadBinary(io_Stream* stream, s32* header, SkinWeightEntry** entries, const char* path) {
  *entries = nullptr;
  if (stream->Available() < kBinaryHeader) {
    std::printf("Skin: %s is too short for its header\n", path);
    return false;
  }
  stream->Read(header, kBinaryHeader);
  const s32 count = header[0];
  // Bounds the count by the bytes left: 500 bytes left allows at most 10 entries, so a corrupt
  // count cannot make an allocation larger than the file.
  if (count < 0 || count > (stream->Available()) / kBinaryEntry) {
    std::printf("Skin: %s: %d entries do not fit the file\n", path, count);
    return false;
  }
  *entries = new SkinWeightEntry[count > 0 ? count : 1];
  u8 record[kBinaryEntry];
  for (s32 i = 0; i < count; ++i) {
    stream->Read(record, kBinaryEntry);
    std::memcpy(&(*entries)[i].vertex, record, 4);
    std::memcpy(&(*entries)[i].weight, record + 4, 4);
  }
  return true;
}

bool Skin_ReadText(tok_Reader* reader, s32* header, SkinWeightEntry** entries, const char* path) {
  *entries = nullptr;
  for (int i = 0; i < 6; ++i) {
    if (tok_Reader::ReadInt(reader, &header[i]) != 1) {
      std::printf("Skin: %s: its header is not six numbers\n", path);
      return false;
    }
  }
  const s32 count = header[0];
  if (count < 0) {
    std::printf("Skin: %s: %d entries\n", path, count);
    return false;
  }
  // The entries are collected as they are read, so a count larger than the file
  // allocates no more than the file holds.
  std::vector<SkinWeightEntry> read;
  for (s32 i = 0; i < count; ++i) {
    SkinWeightEntry e{};
    if (tok_Reader::ReadInt(reader, &e.vertex) != 1 || tok_Reader::ReadFloat(reader, &e.weight) != 1) {
      std::printf("Skin: %s holds %d of its %d entries\n", path, i, count);
      return false;
    }
    read.push_back(e);
  }
  *entries = new SkinWeightEntry[count > 0 ? count : 1];
  if (count > 0) std::memcpy(*entries, read.data(), sizeof(SkinWeightEntry) * static_cast<std::size_t>(count));
  return true;
}

bool Skin_CheckEntries(const s32* header, const SkinWeightEntry* entries, s32 vertices, const char* path) {
  // mend: the first skin vertex and every entry's index were used unchecked against the
  // mesh; one outside its skin vertices now refuses the node's weights.
  const s32 first = header[2];
  // first may equal vertices, but an entry's index must lie below it: with 100 vertices, first 100
  // passes and entry index 100 is refused.
  if (first < 0 || first > vertices) {
    std::printf("Skin: %s: first skin vertex %d of %d\n", path, first, vertices);
    return false;
  }
  for (s32 i = 0; i < header[0]; ++i) {
    if (entries[i].vertex < 0 || entries[i].vertex >= vertices) {
      std::printf("Skin: %s: entry %d names skin vertex %d of %d\n", path, i, entries[i].vertex, vertices);
      return false;
    }
  }
  return true;
}

bool Skin_BuildNode(SkinNode* skin, CMesh* mesh, const s32* header, const SkinWeightEntry* entries,
                    const char* path) {
  const s32 count = header[0];
  const s32 vertices = mesh->m_SkinVertexCount;
  const s32 first = header[2];
  // Refusal returns before anything is written into skin.
  if (!Skin_CheckEntries(header, entries, vertices, path)) return false;
  skin->entryCount = count;
  skin->header1 = header[1];
  skin->firstSkinVertex = first;
  skin->header3 = header[3];
  skin->header4 = header[4];
  skin->entryCountAgain = count;
  skin->header6 = header[5];
  if (first > 0) mesh->BuildSkinNodeLists(mesh->m_SkinLists[0], first, 0);

  s32 influences = 0;
  int rigidBytes = 0;
  // The emitted vertices fed by each skin vertex, in emitted order.
  std::vector<s32> fed(static_cast<std::size_t>(vertices) + 1, 0);
  for (s32 e = 0; e < mesh->m_EmittedCount; ++e) ++fed[static_cast<std::size_t>(mesh->m_pSourceOffsets[e] / 16)];
  // First pass sizes everything: the influence array and one block for all rigid records.
  for (s32 i = 0; i < count; ++i) {
    if (entries[i].weight < kRigidWeight)
      ++influences;
    else
      rigidBytes += RecordBytes(fed[static_cast<std::size_t>(entries[i].vertex)]);
  }
  skin->influenceCount = influences;
  // At least one element, so a node with only rigid entries still holds an array.
  skin->influences = new SkinInfluence[influences > 0 ? influences : 1]();
  s32 k = 0;
  for (s32 i = 0; i < count; ++i) {
    const SkinWeightEntry& e = entries[i];
    if (e.weight >= kRigidWeight) continue;
    SkinInfluence& inf = skin->influences[k++];
    inf.position = mesh->m_pSkinPositions[e.vertex];
    inf.normal = mesh->m_pSkinNormals[e.vertex];
    inf.weight = {e.weight, e.weight, e.weight, 1.0f};
    // Byte offset of the skin vertex; Model_UpdateSkin divides it back by 16. Vertex 5000 gives
    // 80000, which needs the full s32.
    inf.offset = e.vertex * 16;
  }
  if (rigidBytes > 0) {
    // Allocated as zeroed Vec4s for 16-byte alignment; rigidBytes is always a multiple of 16, and
    // FreeRigid releases the block in the same form.
    u8* block = reinterpret_cast<u8*>(new Vec4[static_cast<std::size_t>(rigidBytes / 16)]());
    SkinRigidRecord* previous = nullptr;
    for (s32 i = 0; i < count; ++i) {
      const SkinWeightEntry& e = entries[i];
      if (e.weight < kRigidWeight) continue;
      auto* r = reinterpret_cast<SkinRigidRecord*>(block);
      r->position = mesh->m_pSkinPositions[e.vertex];
      r->normal = mesh->m_pSkinNormals[e.vertex];
      Vec4** pairs = Pairs(r);
      s32 m = 0;
      // Finds the same emitted vertices that fed[] counted, so m equals the count used for this
      // slot's size. The pointers recorded are the packet-set 0 destinations.
      for (s32 v = 0; v < mesh->m_EmittedCount; ++v) {
        if (mesh->m_pSourceOffsets[v] != e.vertex * 16) continue;
        pairs[2 * m] = mesh->m_pPositionDest[0][v];
        pairs[2 * m + 1] = mesh->m_pNormalDest[0][v];
        ++m;
      }
      r->count = m;
      r->next = nullptr;
      if (previous) previous->next = r;
      else skin->rigid[0] = r;
      previous = r;
      // Steps by the same size the first pass added for this record, so records never overlap.
      block += RecordBytes(m);
    }
  }
  return true;
}

int Model_LoadSkinNode(ModelNode* node, CMesh* skinMesh, const char* model, int index) {
  if (!skinMesh) return 0;
  // Value-initialised, so a failed read or refused weights still leaves an empty record that
  // contributes nothing; the function still returns 1.
  SkinNode* skin = new SkinNode();
  node->holder->skin = skin;
  s32 header[6] = {};
  SkinWeightEntry* entries = nullptr;
  bool read = false;
  char path[256];
  std::snprintf(path, sizeof path, "skins\\%s\\node%dsk.bin", model, index);
  // The cached stream belongs to the stream cache and is not closed here; the text reader is
  // opened and closed locally.
  if (io_Stream* stream = Model_OpenCachedStream(path)) {
    read = Skin_ReadBinary(stream, header, &entries, path);
  } else {
    std::snprintf(path, sizeof path, "%s%s\\node%d.skn", "skins\\", model, index);
    if (tok_Reader* reader = tok_Reader::Open(path)) {
      read = Skin_ReadText(reader, header, &entries, path);
      tok_Reader::Close(reader);
    }
  }
  if (read) Skin_BuildNode(skin, skinMesh, header, entries, path);
  delete[] entries;
  return 1;
}

void Skin_ToNodeSpace(SkinNode* skin, const ModelNode* node) {
  // Only packet set 0's rigid list is converted.
  for (s32 i = 0; i < skin->influenceCount; ++i) {
    ToNodeSpace(skin->influences[i].position, node->world, true);
    ToNodeSpace(skin->influences[i].normal, node->world, false);
  }
  for (SkinRigidRecord* r = skin->rigid[0]; r; r = r->next) {
    ToNodeSpace(r->position, node->world, true);
    ToNodeSpace(r->normal, node->world, false);
  }
}

int Model_UpdateSkin(ModelInfo* info) {
  CMesh* mesh = info ? info->skinMesh : nullptr;
  // With no skin mesh or no skin positions, nothing changes, yet 1 is still returned.
  if (!mesh || !mesh->m_pSkinPositions) return 1;
  Vec4* positions = mesh->m_pSkinPositions;
  Vec4* normals = mesh->m_pSkinNormals;
  const vu::Quad zero{0.0f, 0.0f, 0.0f, 0.0f};
  for (s32 i = 0; i < mesh->m_SkinVertexCount; ++i) {
    vu::Store(positions[i], zero);
    vu::Store(normals[i], zero);
  }
  for (const ModelNode* n = info->root; n; n = n->next) {
    const SkinNode* skin = n->holder->skin;
    // Nodes without influences are skipped here only; their rigid records are still written in the
    // loop below.
    if (!skin || skin->influenceCount == 0) continue;
    const Matrix44& m = n->world;
    for (s32 i = 0; i < skin->influenceCount; ++i) {
      const SkinInfluence& inf = skin->influences[i];
      vu::Quad w = vu::Load(inf.weight);
      // Zeroing the weight's w keeps the accumulated w at 0. The stored result is negated: weights
      // 0.25 and 0.75 from two nodes give -(0.25 M1 p + 0.75 M2 p).
      w[3] = 0.0f;  // x, y and z only
      const Vec4& p = inf.position;
      const Vec4& q = inf.normal;
      Vec4& position = positions[inf.offset / 16];
      Vec4& normal = normals[inf.offset / 16];
      vu::Store(position, vu::Load(position) - w * vu::Combine(m, p.x, p.y, p.z, 1.0f));
      vu::Store(normal, vu::Load(normal) - w * vu::CombineDirection(m, q.x, q.y, q.z));
    }
  }
  for (const ModelNode* n = info->root; n; n = n->next) {
    const SkinNode* skin = n->holder->skin;
    if (!skin) continue;
    const Matrix44& m = n->world;
    // Uses the list of the mesh's current packet set.
    for (SkinRigidRecord* r = skin->rigid[mesh->m_PacketSet]; r; r = r->next) {
      vu::Quad position = -vu::Combine(m, r->position.x, r->position.y, r->position.z, 1.0f);
      // w is set after negation, so the position's w stays 1, not -1.
      position[3] = 1.0f;
      const vu::Quad normal = -vu::CombineDirection(m, r->normal.x, r->normal.y, r->normal.z);
      Vec4** pairs = Pairs(r);
      for (s32 j = 0; j < r->count; ++j) {
        vu::Store(*pairs[2 * j], position);
        vu::Store(*pairs[2 * j + 1], normal);
      }
    }
  }
  mesh->ScatterSkinVertices(positions, normals);
  return 1;
}

void SkinNode_Destroy(SkinNode* skin) {
  if (!skin) return;
  delete[] skin->influences;
  // Both lists are freed, including set 1 built elsewhere; each null list is a no-op.
  FreeRigid(skin->rigid[0]);
  FreeRigid(skin->rigid[1]);
  delete skin;
}
