// VRAM slots, and the binding of model DMA lists to the running system.
//
// Slots: the areas that managed textures are uploaded into, and which record's data
// each slot holds now. Slots 0-91 have 91 blocks (a 128 x 128 texture with six levels
// and its palette), slots 92-152 have 27 blocks (64 x 64, five levels). A slot's
// address is its palette block; the pixels start 4 blocks later. Every VRAM mode
// reserves slots 0-7; race mode reserves them all.
//
// Binding: model and landscape lists arrive with symbolic placeholders (texture
// references by index, TEX1 blocks by entry number, microprogram calls by program
// number, UNPACK destinations by stream). Track_ParseDmaList walks a list once, in
// place, and puts in the GS register values, VU1 program addresses and VU1 buffer
// addresses, applies the lighting and alpha adjustments to the vertex data and measures
// the bounding box. Every walk is bounded by the list's size: a list without its END
// or RET, a tag, code or data running past the list, a second nested CALL, a texture
// index outside the model's textures or a slot past the table fail the walk.
#pragma once

#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"

struct gfx_TextureRecord;

inline constexpr int kTextureSlotCount = 153;

// Block address of each slot, 0 for a slot not reserved.
extern s32 g_TextureSlotAddress[kTextureSlotCount];
// The record whose data the slot holds now, or null. The render queue compares and
// sets it when it selects a texture.
extern gfx_TextureRecord* g_TextureSlotOwner[kTextureSlotCount];

// Resets VRAM (the allocator and the texture list) and reserves the slots: mode 1
// (race) from block 6208, every slot; mode 0 (front end) from block 8256, slots 0-7 and
// 1028 blocks for the front end. Returns 1.
int TextureManager_ResetVram(int mode);
// The front end's extra block (0 in race mode).
s32 TextureManager_GetFrontEndBlock();
// The size of a slot in blocks (0 for an index outside the table).
s32 TextureManager_SlotBlocks(int slot);
// A record that owns its slot gives it up.
void TextureManager_ReleaseSlot(gfx_TextureRecord* record);

// One model level of detail's binding: its textures, its DMA lists, the GIF-tag bits
// OR-ed into its batches and its bounding box, eight corners in the order (minX, maxY,
// minZ), (minX, maxY, maxZ), (maxX, maxY, maxZ), (maxX, maxY, minZ), (maxX, minY, minZ),
// (minX, minY, minZ), (minX, minY, maxZ), (maxX, minY, maxZ).
struct tm_ModelRecord {
  s32 textureCount;
  s32 managed;
  gfx_TextureRecord** textures;
  void** dmaLists;  // one list, or textureCount + 1 sub-lists for a managed model
  u32 gifTagBits;
  Vec4 bounds[8];
};

// Loads the named textures, places managed ones in slots from *slotCounter on and
// walks the list (listBytes long). 1, or 0 with a message (the textures loaded so far
// stay referenced; TextureManager_ReleaseModel gives them back).
int TextureManager_SetUpModel(tm_ModelRecord* model, void* list, const char* const* textureNames, int nameCount,
                              u32 gifTagBits, int managed, int alphaOverride, int alphaValue, int stageMode,
                              int* slotCounter, int listBytes);
int TextureManager_LoadModelTextures(const char* const* textureNames, int nameCount, tm_ModelRecord* model,
                                     int managed);
int TextureManager_SetUpManagedModel(void* list, tm_ModelRecord* model, int alphaOverride, int alphaValue,
                                     int stageMode, int* slotCounter, int listBytes);
void TextureManager_ReleaseModel(tm_ModelRecord* model);
// Writes the box (min.x .. max.x and so on) as the record's eight corners.
void TextureManager_SetBounds(tm_ModelRecord* model, const Vec4& min, const Vec4& max);
void TextureManager_ReleaseModels(int count, tm_ModelRecord* models);

// Walks and binds one list in place. type: 1 TEX0 always RGBA, 2 RGBA when the
// texture's name contains "alpha", other RGB. dump prints every tag and code.
int Track_ParseDmaList(void* list, tm_ModelRecord* model, int type, int dump, int alphaOverride, int alphaValue,
                       int stageMode, int listBytes);
// Replaces the texture reference at reference (three quadwords) and stores the level
// count of the texture set. 0 for an index that is neither -1 nor one of the model's.
int TextureManager_SetTexture(u64* reference, tm_ModelRecord* model, int type, int* levelCountOut, int dump);
// A second walk over a bound list: only alpha and GIF-tag bits are applied again.
int TextureManager_ParseDmaList2(void* list, int alphaOverride, int alphaValue, u32 gifTagBits, int stageMode,
                                 int listBytes);
// The 256 x 256 lighting map that the walk applies to vertex colours (null: none).
void TextureManager_SetLightingMap(const u8* map);
// host: forgets the previous machine's texture slots (their owners lay in that
// machine's console memory: dropped, not freed), the front-end block and the lighting
// map. On the render start-up list.
void TextureManager_ForgetMachine();
