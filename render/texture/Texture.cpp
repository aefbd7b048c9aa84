#include "render/texture/Texture.h"

#include <cstdio>
#include <cstring>

#include "core/system/FatalErrorScreen.h"
#include "core/memory/mem_Heap.h"
#include "platform/ee/eekernel.h"
#include "platform/gslib/libgraph.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/mem/ConsoleMemory.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/queue/gfx_Dma.h"
#include "render/texture/TextureManager.h"
#include "render/texture/Texture_local.h"
#include "render/texture/gfx_TextureRecord.h"
#include "render/scene/scn_DeferredRelease.h"

namespace {

// The list's two sentinels; new records go right after the head.
gfx_TextureRecord s_Head;
gfx_TextureRecord s_Tail;

s32 s_NextFreeBlock = 0;
s32 s_SharedPageCount = 0;
// The record holding each shared page (null: free). A record that shows another's page
// because none was free holds nothing.
gfx_TextureRecord** s_SharedPageOwner = nullptr;
gfx_TextureRecord* s_LastSharedTexture = nullptr;

void LinkSentinels() {
  s_Head = gfx_TextureRecord{};
  s_Tail = gfx_TextureRecord{};
  s_Head.next = &s_Tail;
  s_Tail.previous = &s_Head;
}

bool NameTooLong(const char* name) {
  if (name && std::strlen(name) < sizeof(gfx_TextureRecord::name)) return false;
  std::printf("Texture: Filename Too Long!!\n");
  return true;
}

gfx_TextureRecord* NewRecord() {
  auto* record = static_cast<gfx_TextureRecord*>(Mem_AllocAligned(sizeof(gfx_TextureRecord), 16));
  if (record) std::memset(static_cast<void*>(record), 0, sizeof(gfx_TextureRecord));
  return record;
}

void Unlink(gfx_TextureRecord* record) {
  if (record->next && record->previous) {
    record->previous->next = record->next;
    record->next->previous = record->previous;
  }
  record->next = record->previous = nullptr;
}

bool IsPageSize(const gfx_TextureRecord* record) { return record->width == 256 && record->height == 256; }

// Placement case 1: a 256 x 256 texture in a shared page, or, with none free, showing
// the texture placed in one last.
void PlaceInSharedPage(gfx_TextureRecord* record) {
  record->managed = 0;
  const s32 page = Vram_AllocSharedPage(record);
  if (page < 0) {
    // mend: with every page held the texture silently showed another texture's picture;
    // it still does (the pages are full), but says so.
    const gfx_TextureRecord* last = s_LastSharedTexture;
    std::printf("Texture: no free shared page for %s, showing %s\n", record->name, last ? last->name : "nothing");
    if (last) {
      record->levelCount = last->levelCount;
      record->vramAddress = last->vramAddress;
      record->paletteAddress = last->paletteAddress;
      record->vramBlocks = last->vramBlocks;
      record->width = last->width;
      record->height = last->height;
      record->log2Width = last->log2Width;
      record->log2Height = last->log2Height;
    }
    return;
  }
  record->vramAddress = page;
  s_LastSharedTexture = record;
  record->paletteAddress = Vram_Alloc(4);
  texture_detail::SetLevelAddresses(record, record->paletteAddress, record->vramAddress, true);
  Texture_UploadNow(record);
}

// Placement case 3: resident in normal VRAM from base (palette first, levels 4 blocks
// later); the packets are freed once uploaded.
void PlaceResident(gfx_TextureRecord* record, s32 base) {
  record->vramAddress = base;
  record->paletteAddress = 0;
  texture_detail::SetLevelAddresses(record, base, base + 4, false);
  Texture_UploadNow(record);
  texture_detail::FreeLevels(record, false);
}

// The placement after reading. keepBase >= 0 reuses that resident allocation of
// keepBlocks blocks when the texture still fits it.
void Place(gfx_TextureRecord* record, s32 keepBase, s32 keepBlocks) {
  if (IsPageSize(record) && !record->noSharedPage) {
    PlaceInSharedPage(record);
  } else if (record->managed) {
    record->paletteAddress = 0;
  } else {
    const bool reuse = keepBase >= 0 && record->vramBlocks <= keepBlocks;
    PlaceResident(record, reuse ? keepBase : Vram_Alloc(record->vramBlocks));
  }
}

void StartChannel1(const gfx_TextureRecord* record) {
  FlushCache(0);
  sceGsSyncPath(0, 0);
  Dma_StartChannel1(record);
  sceGsSyncPath(0, 0);
}

}  // namespace

// ---- VRAM ----------------------------------------------------------------------------

void Vram_Reset(s32 firstBlock, s32 sharedBlocks) {
  LinkSentinels();
  s_NextFreeBlock = firstBlock;
  s_SharedPageCount = sharedBlocks / 1024;
  delete[] s_SharedPageOwner;
  s_SharedPageOwner = new gfx_TextureRecord*[s_SharedPageCount > 0 ? s_SharedPageCount : 1]();
  s_LastSharedTexture = nullptr;
}

s32 Vram_Alloc(s32 blocks) {
  // mend: the bump pointer ran on past the end of VRAM unchecked, and the GS wraps
  // addresses, so an allocation that did not fit silently overlapped the frame and
  // depth buffers; it now stops the game with a report.
  if (blocks < 0 || blocks > kVramBlocks - s_NextFreeBlock) {
    FatalErrorScreen("Out Of VRAM!\nWanted: %d blocks at %d\nVRAM ends at %d\n", blocks, s_NextFreeBlock,
                     kVramBlocks);
  }
  const s32 block = s_NextFreeBlock;
  s_NextFreeBlock += blocks;
  return block;
}

s32 Vram_NextFreeBlock() { return s_NextFreeBlock; }

s32 Vram_AllocSharedPage(gfx_TextureRecord* record) {
  for (s32 k = 0; k < s_SharedPageCount; ++k) {
    if (!s_SharedPageOwner[k]) {
      s_SharedPageOwner[k] = record;
      return k * 1024;
    }
  }
  return -1;
}

void Vram_FreeSharedPage(gfx_TextureRecord* record) {
  const s32 page = record->vramAddress / 1024;
  if (page >= 0 && page < s_SharedPageCount && s_SharedPageOwner[page] == record) s_SharedPageOwner[page] = nullptr;
}

gfx_TextureRecord* Vram_SharedPageOwner(s32 page) {
  return page >= 0 && page < s_SharedPageCount ? s_SharedPageOwner[page] : nullptr;
}

void Vram_ForgetMachine() {
  LinkSentinels();
  s_NextFreeBlock = 0;
  s_SharedPageCount = 0;
  s_SharedPageOwner = nullptr;
  s_LastSharedTexture = nullptr;
  Texture_SetMipSkip(0);
}

// ---- Records -------------------------------------------------------------------------

gfx_TextureRecord* Texture_FindOrCreate(const char* name, int noSharedPage, int managed) {
  if (!name) return nullptr;
  for (gfx_TextureRecord* r = Texture_FirstRecord(); r; r = Texture_NextRecord(r)) {
    if (std::strcmp(r->name, name) == 0) {
      r->refCount += 1;
      return r;
    }
  }
  gfx_TextureRecord* record = Texture_Create(name, noSharedPage, managed);
  if (record) record->refCount = 1;
  return record;
}

gfx_TextureRecord* Texture_Create(const char* name, int noSharedPage, int managed) {
  if (NameTooLong(name)) return nullptr;
  gfx_TextureRecord* record = NewRecord();
  if (!record) return nullptr;
  std::strcpy(record->name, name);
  record->noSharedPage = noSharedPage;
  record->managed = managed;
  record->slot = -1;
  if (!Texture_LoadFile(record)) {
    Mem_Free(record);
    return nullptr;
  }
  Place(record, -1, 0);
  Texture_LinkRecord(record);
  return record;
}

int Texture_LoadInto(const char* name, int noSharedPage, int managed, gfx_TextureRecord* record) {
  if (NameTooLong(name)) return 0;
  // What the record had: its resident VRAM is reused when the new data fits it.
  const bool wasResident = !record->managed && !(IsPageSize(record) && !record->noSharedPage);
  const s32 keepBase = wasResident ? record->vramAddress : -1;
  const s32 keepBlocks = record->vramBlocks;
  // mend: the previous levels and packets were dropped without being freed, and a
  // record holding a shared page kept it while taking a new one; both are given back.
  texture_detail::FreeLevels(record, true);
  Vram_FreeSharedPage(record);
  if (s_LastSharedTexture == record) s_LastSharedTexture = nullptr;
  if (record->name != name) std::strcpy(record->name, name);
  if (!Texture_LoadFile(record)) {
    record->levelCount = 0;
    return 0;
  }
  record->noSharedPage = noSharedPage;
  record->managed = managed;
  // mend: a reload kept the record's resident blocks even when the new texture was
  // larger, so its upload ran over whatever followed; a larger one gets new VRAM.
  Place(record, keepBase, keepBlocks);
  return 1;
}

gfx_TextureRecord* Texture_CreateBlank(const char* name, int width, int height, int noSharedPage, int managed) {
  if (NameTooLong(name)) return nullptr;
  gfx_TextureRecord* record = NewRecord();
  if (!record) return nullptr;
  std::strcpy(record->name, name);
  record->noSharedPage = noSharedPage;
  record->managed = managed;
  record->slot = -1;
  record->refCount = 1;
  if (!texture_detail::InitBlank(record, width, height)) {
    Mem_Free(record);
    return nullptr;
  }
  Place(record, -1, 0);
  Texture_LinkRecord(record);
  return record;
}

void Texture_UploadNow(gfx_TextureRecord* record) {
  const bool held = WaitSema(g_RenderDevice.dmaSema) >= 0;
  StartChannel1(record);
  if (held) SignalSema(g_RenderDevice.dmaSema);
}

void Texture_PlaceInSlot(gfx_TextureRecord* record, int slot) {
  if (slot < 0 || slot >= kTextureSlotCount || g_TextureSlotAddress[slot] == 0) {
    FatalErrorScreen("Texture %s: VRAM slot %d is not reserved\n", record->name, slot);
  }
  if (record->vramBlocks > TextureManager_SlotBlocks(slot)) {
    FatalErrorScreen("Texture %s: %d blocks do not fit VRAM slot %d (%d blocks)\n", record->name, record->vramBlocks,
                     slot, TextureManager_SlotBlocks(slot));
  }
  record->slot = slot;
  record->paletteAddress = g_TextureSlotAddress[slot];
  record->vramAddress = record->paletteAddress + 4;
  texture_detail::SetLevelAddresses(record, record->paletteAddress, record->vramAddress, IsPageSize(record));
}

void Texture_PlaceAt(gfx_TextureRecord* record, s32 imageBlock, s32 paletteBlock) {
  record->vramAddress = imageBlock;
  record->paletteAddress = paletteBlock;
  texture_detail::SetLevelAddresses(record, paletteBlock, imageBlock, false);
}

s32 Texture_ImageBlocks(const gfx_TextureRecord* record) {
  s32 blocks = 0;
  if (!record->levels) return 0;
  for (s32 i = 0; i < record->levelCount; ++i) {
    if (record->levels[i]) blocks += Texture_LevelBlocks(record->levels[i]->width, record->levels[i]->height);
  }
  return blocks;
}

void texture_detail::UploadEmbedded(gfx_TextureRecord* record) {
  // mend: the embedded texture's upload started DMA channel 1 without the render
  // device's DMA semaphore, so it could collide with a loading-screen frame on the same
  // channel; it takes the semaphore like every other upload.
  Texture_UploadNow(record);
}

void Texture_LinkRecord(gfx_TextureRecord* record) {
  if (!s_Head.next) LinkSentinels();
  record->previous = &s_Head;
  record->next = s_Head.next;
  s_Head.next->previous = record;
  s_Head.next = record;
}

void texture_detail::UnlinkRecord(gfx_TextureRecord* record) { Unlink(record); }

void Texture_UnlinkRecord(gfx_TextureRecord* record) {
  if (record && record->next && record->previous) Unlink(record);
}

gfx_TextureRecord* Texture_FirstRecord() {
  return !s_Head.next || s_Head.next == &s_Tail ? nullptr : s_Head.next;
}

gfx_TextureRecord* Texture_NextRecord(const gfx_TextureRecord* record) {
  return record->next == &s_Tail ? nullptr : record->next;
}

void Texture_Release(gfx_TextureRecord* record) {
  record->refCount -= 1;
  if (record->refCount > 0) return;
  TextureManager_ReleaseSlot(record);
  Unlink(record);
  texture_detail::FreeLevels(record, true);
  // mend: the page was given back by the record's size and flags, so a record that
  // only showed another texture's page (none was free when it loaded) freed that page
  // under its holder; only the page's holder frees it now.
  Vram_FreeSharedPage(record);
  if (s_LastSharedTexture == record) s_LastSharedTexture = nullptr;
  Scene_FreeAfterFrame(record);
}
