#include "render/mesh/LodMeshModel.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "core/files/io_Stream.h"
#include "core/memory/mem_Heap.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/texture/Texture.h"
#include "render/texture/gfx_TextureRecord.h"

namespace {

constexpr u32 kSectionGifTagBits = 0x280000;
constexpr u32 kBlendGifTagBits = 0x280000;
constexpr int kPartStageMode = 1;
constexpr int kSectionStageMode = 2;

// Reads from the stream, never past its end.
class Reader {
 public:
  explicit Reader(io_Stream* stream) : m_pStream(stream) {}
  int Left() const { return m_pStream->Available(); }
  bool Int(s32& value) {
    if (Left() < 4) return false;
    m_pStream->Read(&value, 4);
    return true;
  }
  bool Skip(int bytes) {
    if (bytes < 0 || Left() < bytes) return false;
    if (bytes > 0) m_pStream->Seek(bytes, 1);
    return true;
  }
  bool Bytes(void* dst, int bytes) {
    if (bytes < 0 || Left() < bytes) return false;
    m_pStream->Read(dst, bytes);
    return true;
  }
  int Byte() { return Left() > 0 ? m_pStream->ReadByte() : -1; }

 private:
  io_Stream* m_pStream;
};

void Grow(Vec4 bounds[8], const Vec4* by) {
  // Corner 5 is the minimum, corner 2 the maximum.
  const Vec4 mn{bounds[5].x < by[5].x ? bounds[5].x : by[5].x, bounds[5].y < by[5].y ? bounds[5].y : by[5].y,
                bounds[5].z < by[5].z ? bounds[5].z : by[5].z, 1.0f};
  const Vec4 mx{bounds[2].x > by[2].x ? bounds[2].x : by[2].x, bounds[2].y > by[2].y ? bounds[2].y : by[2].y,
                bounds[2].z > by[2].z ? bounds[2].z : by[2].z, 1.0f};
  tm_ModelRecord scratch;
  TextureManager_SetBounds(&scratch, mn, mx);
  std::memcpy(static_cast<void*>(bounds), scratch.bounds, sizeof scratch.bounds);
}

void ResetBox(Vec4 bounds[8]) {
  tm_ModelRecord scratch;
  TextureManager_SetBounds(&scratch, Vec4{FLT_MAX, FLT_MAX, FLT_MAX, 1}, Vec4{-FLT_MAX, -FLT_MAX, -FLT_MAX, 1});
  std::memcpy(static_cast<void*>(bounds), scratch.bounds, sizeof scratch.bounds);
}

// The record's box made exactly its vertex bounds.
void KeepVertexBounds(tm_ModelRecord* record) {
  const Vec4 mn = record->bounds[5], mx = record->bounds[2];
  TextureManager_SetBounds(record, mn, mx);
}

}  // namespace

LodMeshModel::LodMeshModel() { ResetBox(m_Bounds); }

LodMeshModel* LodMeshModel::Load(io_Stream* stream, const char* path, int* failedLevel) {
  LodMeshModel* model = new LodMeshModel;
  Reader in(stream);
  int level = 0;
  const char* problem = nullptr;

  // The folder of the model's path, in front of every texture name.
  const char* slash = std::strrchr(path, '\\');
  const int folder = slash ? static_cast<int>(slash - path) + 1 : 0;

  // mend: the counts and sizes were taken from the file as they stood, so a damaged
  // file made the loader allocate and read without end, and a texture name longer than
  // its 200-character buffer ran past it; every count and size is now checked against
  // the bytes the stream still holds, names against the buffer, and a model whose
  // file fails any check, or whose lists (sections included) do not bind, is refused
  // whole instead of kept half-read.
  auto load = [&]() -> const char* {
    s32 version = 0, levels = 0, sections = 1;
    if (!in.Int(version) || !in.Int(levels)) return "the header runs past the file";
    if (version == 4) {
      if (!in.Skip(8)) return "the header runs past the file";
    } else if (!in.Int(sections) || !in.Skip(4)) {
      return "the header runs past the file";
    }
    if (levels < 1 || levels > in.Left() / 8) return "the level count does not fit the file";
    if (sections < 0 || sections > in.Left() / 16) return "the section count does not fit the file";

    model->m_Levels.resize(static_cast<std::size_t>(levels));
    for (LodMeshLevel& l : model->m_Levels) {
      l = LodMeshLevel{};
      ResetBox(l.bounds);
    }
    model->m_pSections = new tm_ModelRecord[sections > 0 ? sections : 1]();
    model->m_SectionCount = sections;
    for (s32 i = 0; i < sections; ++i) {
      s32 size = 0;
      if (!in.Int(size) || !in.Skip(12)) return "a section header runs past the file";
      if (size < 16 || size % 16 != 0 || size > in.Left()) return "a section's packet does not fit the file";
      u8* packet = static_cast<u8*>(Mem_AllocAligned(size, 16));
      model->m_SectionPackets.push_back({packet, size});
      in.Bytes(packet, size);
      tm_ModelRecord* record = &model->m_pSections[i];
      if (!TextureManager_SetUpModel(record, packet, nullptr, 0, kSectionGifTagBits, 0, 0, 255, kSectionStageMode,
                                     nullptr, size))
        return "a section's list does not bind";
      KeepVertexBounds(record);
      Grow(model->m_Bounds, record->bounds);
    }

    int slotCounter = 0;
    for (level = 0; level < levels; ++level) {
      LodMeshLevel& l = model->m_Levels[static_cast<std::size_t>(level)];
      s32 parts = 1;
      if (version == 5) {
        if (!in.Int(parts) || !in.Skip(12)) return "a level header runs past the file";
        if (parts < 0 || parts > in.Left() / 8) return "the part count does not fit the file";
      }
      l.parts = new tm_ModelRecord[parts > 0 ? parts : 1]();
      l.partCount = parts;
      for (s32 p = 0; p < parts; ++p) {
        s32 size = 0, names = 0;
        if (!in.Int(size) || !in.Int(names)) return "a part header runs past the file";
        if (names < 0 || names > in.Left()) return "the texture name count does not fit the file";
        std::vector<char> buffer(static_cast<std::size_t>(names > 0 ? names : 1) * kNameSize);
        std::vector<const char*> list(static_cast<std::size_t>(names > 0 ? names : 1));
        int header = 8;
        for (s32 n = 0; n < names; ++n) {
          char* name = &buffer[static_cast<std::size_t>(n) * kNameSize];
          std::memcpy(name, path, static_cast<std::size_t>(folder));
          int length = folder;
          for (;;) {
            const int c = in.Byte();
            if (c < 0) return "a texture name runs past the file";
            ++header;
            if (c == 0) break;
            if (length >= kNameSize - 1) return "a texture name is longer than 199 characters";
            name[length++] = static_cast<char>(c);
          }
          name[length] = 0;
          list[static_cast<std::size_t>(n)] = name;
        }
        if (!in.Skip((16 - header % 16) % 16)) return "a part's padding runs past the file";
        if (size < 16 || size % 16 != 0 || size > in.Left()) return "a part's packet does not fit the file";
        u8* packet = static_cast<u8*>(Mem_AllocAligned(size, 16));
        model->m_PartPackets.push_back({packet, size});
        in.Bytes(packet, size);
        tm_ModelRecord* record = &l.parts[p];
        if (!TextureManager_SetUpModel(record, packet, list.data(), names, 0, 1, 0, 255, kPartStageMode, &slotCounter,
                                       size))
          return "a part's list does not bind";
        KeepVertexBounds(record);
        Grow(l.bounds, record->bounds);
      }
    }
    return nullptr;
  };
  problem = load();
  if (!problem) return model;

  std::printf("LodMeshModel: %s: %s (level of detail %d)\n", path, problem, level);
  if (failedLevel) *failedLevel = level;
  // Nothing of a refused model was ever drawn: its lists are freed at once.
  for (LodMeshLevel& l : model->m_Levels) {
    TextureManager_ReleaseModels(l.partCount, l.parts);
    l.parts = nullptr;
    l.partCount = 0;
  }
  TextureManager_ReleaseModels(model->m_SectionCount, model->m_pSections);
  model->m_pSections = nullptr;
  model->m_SectionCount = 0;
  for (Packet& p : model->m_PartPackets) Mem_Free(p.data);
  for (Packet& p : model->m_SectionPackets) Mem_Free(p.data);
  model->m_PartPackets.clear();
  model->m_SectionPackets.clear();
  model->m_Levels.clear();
  delete model;
  return nullptr;
}

LodMeshModel::~LodMeshModel() {
  ReleaseSwapPair();
  TextureManager_ReleaseModels(m_SectionCount, m_pSections);
  for (LodMeshLevel& l : m_Levels) TextureManager_ReleaseModels(l.partCount, l.parts);
  for (Packet& p : m_PartPackets) Scene_FreeAfterFrame(p.data);
  for (Packet& p : m_SectionPackets) Scene_FreeAfterFrame(p.data);
}

const LodMeshLevel& LodMeshModel::GetLevel(int i) const {
  // mend: a model with fewer than four levels was read past its level records when an
  // instance was far enough for a level it does not have; its coarsest level stands in.
  const int last = static_cast<int>(m_Levels.size()) - 1;
  return m_Levels[static_cast<std::size_t>(i < 0 ? 0 : i > last ? last : i)];
}

void LodMeshModel::GetBounds(Vec4& min, Vec4& max) const {
  min = Vec4{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 1.0f};
  max = Vec4{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 1.0f};
  for (const LodMeshLevel& l : m_Levels) {
    const Vec4& a = l.bounds[5];
    const Vec4& b = l.bounds[2];
    if (a.x < min.x) min.x = a.x;
    if (a.y < min.y) min.y = a.y;
    if (a.z < min.z) min.z = a.z;
    if (b.x > max.x) max.x = b.x;
    if (b.y > max.y) max.y = b.y;
    if (b.z > max.z) max.z = b.z;
  }
}

void LodMeshModel::ReleaseSwapPair() {
  if (m_SwapState != 0) ApplySwap(0);
  m_SwapSlots.clear();
  if (m_pSwapA) Texture_Release(m_pSwapA);
  if (m_pSwapB) Texture_Release(m_pSwapB);
  m_pSwapA = m_pSwapB = nullptr;
}

void LodMeshModel::SetSwapTexture(const char* nameA, const char* nameB) {
  ReleaseSwapPair();
  m_pSwapA = Texture_FindOrCreate(nameA, 0, 1);
  m_pSwapB = Texture_FindOrCreate(nameB, 0, 1);
  if (!m_pSwapA || !m_pSwapB) return;
  // B shows in A's place: it takes A's VRAM slot, its registers and level addresses
  // made for that address. An A that no part uses holds no slot and has nothing to
  // swap.
  if (m_pSwapB->vramAddress == 0 && m_pSwapA->slot >= 0) Texture_PlaceInSlot(m_pSwapB, m_pSwapA->slot);
  for (LodMeshLevel& l : m_Levels) {
    for (s32 p = 0; p < l.partCount; ++p) {
      tm_ModelRecord& r = l.parts[p];
      for (s32 t = 0; t < r.textureCount; ++t)
        if (r.textures[t] == m_pSwapA) m_SwapSlots.push_back(&r.textures[t]);
    }
  }
}

void LodMeshModel::ApplySwap(s32 swap) {
  m_SwapState = swap;
  gfx_TextureRecord* shown = swap ? m_pSwapB : m_pSwapA;
  for (gfx_TextureRecord** slot : m_SwapSlots) *slot = shown;
}

void LodMeshModel::EnableBlend() {
  std::size_t k = 0;
  for (LodMeshLevel& l : m_Levels) {
    for (s32 p = 0; p < l.partCount; ++p, ++k) {
      const tm_ModelRecord& r = l.parts[p];
      const Packet& packet = m_PartPackets[k];
      const int lists = r.managed ? r.textureCount + 1 : 1;
      for (int j = 0; j < lists; ++j) {
        u8* list = static_cast<u8*>(r.dmaLists[j]);
        TextureManager_ParseDmaList2(list, 1, 128, kBlendGifTagBits, kPartStageMode,
                                     static_cast<int>(packet.data + packet.bytes - list));
      }
    }
  }
}
