// VRAM slots: the areas that managed textures are uploaded into, and which record's
// data each slot holds now.
//
// Slots 0-91 have 91 blocks (a 128 x 128 texture with six levels and its palette),
// slots 92-152 have 27 blocks (64 x 64, five levels). A slot's address is its palette
// block; the pixels start 4 blocks later. Every VRAM mode reserves slots 0-7.
#pragma once

#include "platform/ee/eetypes.h"

struct gfx_TextureRecord;

inline constexpr int kTextureSlotCount = 153;

// Block address of each slot, 0 for a slot not reserved.
extern s32 g_TextureSlotAddress[kTextureSlotCount];
// The managed record whose data the slot holds now, or null. The render queue compares
// and sets it when it selects a texture.
extern gfx_TextureRecord* g_TextureSlotOwner[kTextureSlotCount];

// Resets VRAM (the allocator and the texture list) and reserves the slots: mode 1
// (race) from block 6208, every slot; mode 0 (front end) from block 8256, slots 0-7 and
// 1028 blocks for the front end. Returns 1.
int TextureManager_ResetVram(int mode);
// The front end's extra block (0 in race mode).
s32 TextureManager_GetFrontEndBlock();
// A managed record that owns its slot gives it up.
void TextureManager_ReleaseSlot(gfx_TextureRecord* record);
