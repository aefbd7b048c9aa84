/*
 * Keeps the VRAM bump allocator, one used flag per shared page, and a doubly linked list of
 * texture records between two static sentinels. Vram_Reset sets up the allocator and empties the
 * list. Texture_LinkRecord puts new records at the front. Texture_Release takes a record out of
 * its slot and the list when its last reference goes, and defers freeing its data.
 */
#include "render/Texture.h"

#include "render/TextureManager.h"
#include "render/gfx_TextureRecord.h"
#include "render/scn_DeferredRelease.h"

namespace {

// The list's two sentinels; new records go right after the head.
gfx_TextureRecord s_Head;
gfx_TextureRecord s_Tail;

// Bump pointer: it grows with every Vram_Alloc and only goes back on a reset or a forget.
s32 s_NextFreeBlock = 0;
s32 s_SharedPageCount = 0;
// One used flag per shared page. It is null after ForgetMachine, but then the page count is 0, so
// no loop or bound check reads it.
s32* s_SharedPageUsed = nullptr;

void LinkSentinels() {
  s_Head = gfx_TextureRecord{};
  s_Tail = gfx_TextureRecord{};
  s_Head.next = &s_Tail;
  s_Tail.previous = &s_Head;
}

// Example with six pages: an unmanaged 256 x 256 record at block 5120 holds page 5, while one at
// 6144 lies past the shared range and does not.
bool HoldsSharedPage(const gfx_TextureRecord* record) {
  return record->width == 256 && record->height == 256 && !record->noSharedPage && !record->managed &&
         record->vramAddress >= 0 && record->vramAddress < s_SharedPageCount * 1024;
}

}  // namespace

void Vram_Reset(s32 firstBlock, s32 sharedBlocks) {
  LinkSentinels();
  s_NextFreeBlock = firstBlock;
  // Integer division drops a partial page: 6144 blocks give six pages, at 0, 1024, and so on up to
  // 5120.
  s_SharedPageCount = sharedBlocks / 1024;
  delete[] s_SharedPageUsed;
  s_SharedPageUsed = new s32[s_SharedPageCount > 0 ? s_SharedPageCount : 1]();
}

s32 Vram_Alloc(s32 blocks) {
  const s32 block = s_NextFreeBlock;
  s_NextFreeBlock += blocks;
  return block;
}

// First fit: with pages 0 and 1 taken, page 2 is marked used and block 2048 is returned.
s32 Vram_AllocSharedPage() {
  for (s32 k = 0; k < s_SharedPageCount; ++k) {
    if (!s_SharedPageUsed[k]) {
      s_SharedPageUsed[k] = 1;
      return k * 1024;
    }
  }
  return -1;
}

void Vram_FreeSharedPage(gfx_TextureRecord* record) {
  const s32 page = record->vramAddress / 1024;
  if (page >= 0 && page < s_SharedPageCount) s_SharedPageUsed[page] = 0;
}

void Vram_ForgetMachine() {
  LinkSentinels();
  s_NextFreeBlock = 0;
  s_SharedPageCount = 0;
  s_SharedPageUsed = nullptr;
}

void Texture_LinkRecord(gfx_TextureRecord* record) {
  if (!s_Head.next) LinkSentinels();
  record->previous = &s_Head;
  record->next = s_Head.next;
  s_Head.next->previous = record;
  s_Head.next = record;
}

gfx_TextureRecord* Texture_FirstRecord() { return s_Head.next == &s_Tail ? nullptr : s_Head.next; }

gfx_TextureRecord* Texture_NextRecord(const gfx_TextureRecord* record) {
  return record->next == &s_Tail ? nullptr : record->next;
}

void Texture_Release(gfx_TextureRecord* record) {
  record->refCount -= 1;
  if (record->refCount > 0) return;
  TextureManager_ReleaseSlot(record);
  // Only a record that is still linked is unlinked, so releasing one that was never linked leaves
  // the list alone.
  if (record->next && record->previous) {
    record->previous->next = record->next;
    record->next->previous = record->previous;
    record->next = record->previous = nullptr;
  }
  if (record->levels) {
    if (!record->singleBlock) {
      for (s32 i = 0; i < record->levelCount; ++i) {
        if (!record->levels[i]) continue;
        Scene_FreeAfterFrame(record->levels[i]->packet);
        Scene_FreeAfterFrame(record->levels[i]);
      }
    }
    Scene_FreeAfterFrame(record->levels);
    record->levels = nullptr;
  }
  if (HoldsSharedPage(record)) Vram_FreeSharedPage(record);
  Scene_FreeAfterFrame(record);
}
