/*
 * Reserves the texture slots after resetting the VRAM allocator, and records which managed record
 * each slot holds.
 */
#include "render/TextureManager.h"

#include "render/Texture.h"
#include "render/gfx_TextureRecord.h"

s32 g_TextureSlotAddress[kTextureSlotCount];
gfx_TextureRecord* g_TextureSlotOwner[kTextureSlotCount];

namespace {
s32 s_FrontEndBlock = 0;
}

int TextureManager_ResetVram(int mode) {
  Vram_Reset(mode != 0 ? 6208 : 8256, 6144);
  for (int i = 0; i < kTextureSlotCount; ++i) {
    // Mode 1 reserves 92 slots of 91 blocks and 61 of 27 blocks, running from 6208 up to 16227. In
    // mode 0, eight slots end at 8984, where the front end's 1028 blocks start.
    g_TextureSlotAddress[i] = (mode == 1 || i < 8) ? Vram_Alloc(i < 92 ? 91 : 27) : 0;
    g_TextureSlotOwner[i] = nullptr;
  }
  s_FrontEndBlock = mode == 0 ? Vram_Alloc(1028) : 0;
  return 1;
}

s32 TextureManager_GetFrontEndBlock() { return s_FrontEndBlock; }

void TextureManager_ReleaseSlot(gfx_TextureRecord* record) {
  if (!record->managed || record->slot < 0 || record->slot >= kTextureSlotCount) return;
  if (g_TextureSlotOwner[record->slot] == record) g_TextureSlotOwner[record->slot] = nullptr;
}
