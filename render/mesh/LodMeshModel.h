// A rigid model with levels of detail, stored as prebuilt DMA lists in a ".vif" file:
// several levels of detail, each made of parts, each part one list with its own
// textures, plus untextured "section" lists. Loading binds every list to the running
// system (textures, VU1 program addresses, the box of its vertices); drawing, the
// choice of level and each placement's state belong to the LOD mesh instances.
//
// ".vif" file, little-endian 32-bit integers:
//   version (4 and 5 are the forms written); L, the number of levels of detail;
//   version 4: 8 bytes skipped and one section follows; any other version: S, the
//   section count, then 4 bytes skipped;
//   S sections: {P, the packet's size; 12 bytes skipped; P bytes of packet};
//   L levels: version 5: {n, the part count; 12 bytes skipped} then n parts; any other
//   version: one part;
//   part: {P; m, the texture name count; m zero-terminated names; padding to the next
//   multiple of 16 bytes from the part's start; P bytes of packet}.
// A texture name is the folder of the model's path (up to and including its last "\")
// followed by the stored name, 199 characters at most. Versions other than 4 and 5
// are read as the general form: a section count, one part per level.
//
// Load checks every count and size against the stream, every name's length and every
// binding (the sections' too); a file that fails any of them gives no model and keeps
// nothing (textures and lists are given back), with a message naming what failed.
//
// Binding: parts are managed (their textures on VRAM slots, numbered from slot 0 for
// each load), lit (stage mode 1: no colour stream) and keep GIF-tag bits 0; sections
// are unmanaged, without texture coordinates (stage mode 2), GIF-tag bits 0x280000.
// Every record's box is exactly its vertex bounds; a level's box holds its parts',
// the model's box its sections'.
//
// The swap pair: two textures of one size that the model's parts exchange. Every
// texture reference of a part that held the first (A) is a swap slot; the instance
// being drawn writes A or B into all of them (LodMeshGroup). B shares A's VRAM slot.
#pragma once

#include <vector>

#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"
#include "render/texture/TextureManager.h"

class io_Stream;
class LodMeshInstance;
struct gfx_TextureRecord;

// One level of detail: its parts' bindings and its box (eight corners, the binding
// record's corner order).
struct LodMeshLevel {
  s32 partCount;
  tm_ModelRecord* parts;
  s32 reserved[2];
  Vec4 bounds[8];
};

class LodMeshModel {
 public:
  static constexpr int kNameSize = 200;  // a texture name with its terminator

  // Reads a ".vif" from the stream; path is the model's name without extension, used
  // for the texture folder and messages. Null on a bad file; then *failedLevel (when
  // given) is the level of detail being read when it failed (0 before the levels).
  static LodMeshModel* Load(io_Stream* stream, const char* path, int* failedLevel = nullptr);

  LodMeshModel(const LodMeshModel&) = delete;
  LodMeshModel& operator=(const LodMeshModel&) = delete;
  // Writes A back into the swap slots, gives back A, B, every binding's textures and
  // lists; the lists themselves are freed after the frames that may still read them.
  ~LodMeshModel();

  // The box of every level together (from +3.4028235e38 and -3.4028235e38).
  void GetBounds(Vec4& min, Vec4& max) const;
  // Prepares the exchangeable pair (names as the parts' textures are named); nothing
  // when either does not load. Replaces a pair set before.
  void SetSwapTexture(const char* nameA, const char* nameB);
  // Makes every part's lists blended: every GIF tag gets the bits 0x280000 (texture
  // mapping and alpha blending) and the colours of a colour stream alpha 128 (the
  // parts, lit, have none; the scene's blend packet blends with a fixed level).
  void EnableBlend();
  // Writes B (swap non-zero) or A into every swap slot and keeps swap as the state.
  void ApplySwap(s32 swap);

  int GetLevelCount() const { return static_cast<int>(m_Levels.size()); }
  // Level i; a model with fewer levels stands in its coarsest for the ones it lacks.
  const LodMeshLevel& GetLevel(int i) const;
  int GetSectionCount() const { return m_SectionCount; }
  const tm_ModelRecord& GetSection(int i) const { return m_pSections[i]; }
  const Vec4* GetModelBounds() const { return m_Bounds; }
  s32 GetSwapState() const { return m_SwapState; }
  int GetSwapSlotCount() const { return static_cast<int>(m_SwapSlots.size()); }
  gfx_TextureRecord* GetSwapTexture(int which) const { return which ? m_pSwapB : m_pSwapA; }

  // The instances that show the model (kept by LodMeshInstance).
  std::vector<LodMeshInstance*>& Instances() { return m_Instances; }

 private:
  struct Packet {
    u8* data;
    s32 bytes;
  };

  LodMeshModel();
  void ReleaseSwapPair();

  std::vector<LodMeshLevel> m_Levels;
  s32 m_SectionCount = 0;
  tm_ModelRecord* m_pSections = nullptr;
  Vec4 m_Bounds[8];
  gfx_TextureRecord* m_pSwapA = nullptr;
  gfx_TextureRecord* m_pSwapB = nullptr;
  std::vector<gfx_TextureRecord**> m_SwapSlots;
  s32 m_SwapState = 0;
  std::vector<LodMeshInstance*> m_Instances;
  std::vector<Packet> m_PartPackets;  // in level order, then part order
  std::vector<Packet> m_SectionPackets;
};
