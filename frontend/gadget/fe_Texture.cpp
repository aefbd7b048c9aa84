#include "frontend/gadget/fe_Texture.h"

#include <cstdio>

#include "core/files/fs_FileSystem.h"
#include "core/memory/mem_Heap.h"
#include "frontend/gadget/fe_Gadget.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/texture/Texture.h"
#include "render/texture/TextureManager.h"
#include "render/texture/gfx_TextureRecord.h"

namespace {

constexpr int kWideAreaBlocks = 1028;  // a 512 x 512 picture and its palette
constexpr int kPaletteBlocks = 4;

// The record whose data each area holds now.
const gfx_TextureRecord* s_Occupant[2] = {};

// "fife/textures/NAME"; false when it does not fit the record's name.
bool TexturePath(char (&path)[sizeof(gfx_TextureRecord::name)], const char* name) {
  const int n = std::snprintf(path, sizeof path, "fife/textures/%s", name);
  return n > 0 && n < static_cast<int>(sizeof path);
}

// The blocks a one-level 8-bit picture covers in video memory. Its pages are 128 x 64
// texels, 32 blocks of 16 x 16 in the GS's block order, so a picture lower than a page
// still reaches into the page's later blocks: a 256 x 32 picture covers 56 blocks, not
// the 32 its bytes fill.
s32 ImageBlocks(const gfx_TextureRecord* record) {
  if (record->levelCount != 1) return Texture_ImageBlocks(record);
  static constexpr int kBlockOrder[4][8] = {{0, 1, 4, 5, 16, 17, 20, 21},
                                            {2, 3, 6, 7, 18, 19, 22, 23},
                                            {8, 9, 12, 13, 24, 25, 28, 29},
                                            {10, 11, 14, 15, 26, 27, 30, 31}};
  const int pagesWide = (record->width + 127) / 128;
  const int blocksWide = (record->width + 15) / 16, blocksHigh = (record->height + 15) / 16;
  int last = -1;
  for (int by = 0; by < blocksHigh; ++by) {
    for (int bx = 0; bx < blocksWide; ++bx) {
      const int block = ((by / 4) * pagesWide + bx / 8) * 32 + kBlockOrder[by % 4][bx % 8];
      if (block > last) last = block;
    }
  }
  return last + 1;
}

// Puts the record in its area, the palette after the picture. false (nothing changed)
// when the area is not reserved or the picture does not fit it.
bool Place(gfx_TextureRecord* record) {
  const int area = fe_TextureArea(record);
  const s32 base = area == FE_AREA_WIDE ? TextureManager_GetFrontEndBlock() : g_TextureSlotAddress[0];
  const s32 size = area == FE_AREA_WIDE ? kWideAreaBlocks : TextureManager_SlotBlocks(0);
  // The palette goes after every block the picture covers (after its byte count it
  // would lie inside a picture lower than a page).
  const s32 image = ImageBlocks(record);
  if (base == 0 || image + kPaletteBlocks > size) {
    std::printf("Front end: texture %s (%d blocks) does not fit its video-memory area\n", record->name,
                image + kPaletteBlocks);
    return false;
  }
  record->slot = area == FE_AREA_WIDE ? -1 : 0;
  Texture_PlaceAt(record, base, base + image);
  if (s_Occupant[area] == record) s_Occupant[area] = nullptr;
  return true;
}

}  // namespace

void* fe_OpenFile(const char* name, int* size) {
  char path[400];
  if (std::snprintf(path, sizeof path, "fife\\%s", name) >= static_cast<int>(sizeof path)) {
    std::printf("Front end: file name too long: '%s'\n", name);
    *size = 0;
    return nullptr;
  }
  return fs_FileSystem::Get().Load(path, size);
}

int fe_TextureArea(const gfx_TextureRecord* record) { return record->width == 512 ? FE_AREA_WIDE : FE_AREA_GENERAL; }

gfx_TextureRecord* fe_LoadTexture(const char* name) {
  char path[sizeof(gfx_TextureRecord::name)];
  if (!name || !TexturePath(path, name)) return nullptr;
  gfx_TextureRecord* record = Texture_FindOrCreate(path, 1, 1);
  if (!record || record->refCount != 1) return record;
  if (!Place(record)) {
    Texture_Release(record);
    return nullptr;
  }
  return record;
}

void fe_ReplaceTexture(gfx_TextureRecord* record) {
  if (record) Place(record);
}

void fe_UploadTexture(gfx_TextureRecord* record) {
  if (!record || !record->levels) return;
  gfx_RenderQueue::Call(record);
  s_Occupant[fe_TextureArea(record)] = record;
  if (record->slot == 0) g_TextureSlotOwner[0] = record;
}

void fe_EnsureTexture(gfx_TextureRecord* record) {
  if (record && s_Occupant[fe_TextureArea(record)] != record) fe_UploadTexture(record);
}

const gfx_TextureRecord* fe_AreaOccupant(int area) { return area == FE_AREA_WIDE || area == FE_AREA_GENERAL ? s_Occupant[area] : nullptr; }

void fe_ReleaseTexture(gfx_TextureRecord* record) {
  if (!record) return;
  // The texture pack's records carry a negative count: they are never released.
  if (record->refCount <= 0) {
    record->refCount -= 1;
    return;
  }
  if (record->refCount == 1) {
    for (const gfx_TextureRecord*& occupant : s_Occupant) {
      if (occupant == record) occupant = nullptr;
    }
  }
  Texture_Release(record);
}

void fe_LoadFrames(fe_FrameSet* set, const char* name, int count) {
  set->next = 0;
  set->count = 0;
  set->shown = nullptr;
  set->table = nullptr;
  if (!name) return;
  if (count <= 1) {
    set->shown = fe_LoadTexture(name);
    if (set->shown) set->count = 1;
  } else {
    auto** table = static_cast<gfx_TextureRecord**>(Mem_Alloc(count * static_cast<int>(sizeof(gfx_TextureRecord*))));
    char frame[sizeof(gfx_TextureRecord::name)];
    std::snprintf(frame, sizeof frame, "%s01", name);
    table[0] = fe_LoadTexture(frame);
    if (!table[0]) {
      Mem_Free(table);
      return;
    }
    // A first frame loaded earlier was placed then; its further frames are placed again
    // as they are taken. host: the loader's list takes new records at its head, so a
    // set's frames do not follow one another in it: each is looked up by its name.
    const bool loadedNow = table[0]->refCount == 1;
    int loaded = 1;
    for (int i = 2; i <= count; ++i) {
      std::snprintf(frame, sizeof frame, "%s%02d", name, i);
      gfx_TextureRecord* record = fe_LoadTexture(frame);
      if (!record) break;
      if (!loadedNow) fe_ReplaceTexture(record);
      table[loaded++] = record;
    }
    if (loaded >= 2) {
      set->table = table;
      set->count = loaded;
      set->shown = table[0];
    } else {
      set->shown = table[0];
      set->count = 1;
      Mem_Free(table);
    }
  }
  fe_AdvanceFrame(set, 0);
}

int fe_AdvanceFrame(fe_FrameSet* set, u32 flags) {
  if (set->count < 2) return 0;
  const bool half = (flags & FE_GADGET_HALFRATE) != 0;
  set->shown = set->table[half ? set->next / 2 : set->next];
  ++set->next;
  if (set->next >= (half ? 2 * set->count : set->count)) {
    set->next = 0;
    return 1;
  }
  return 0;
}

void fe_ReleaseFrames(fe_FrameSet* set) {
  if (set->count == 1) {
    fe_ReleaseTexture(set->shown);
  } else if (set->count >= 2) {
    for (int i = 0; i < set->count; ++i) fe_ReleaseTexture(set->table[i]);
    Mem_Free(set->table);
  }
  set->table = nullptr;
  set->count = 0;
  set->shown = nullptr;
  set->next = 0;
}

void fe_ForgetTextureAreas() {
  s_Occupant[0] = nullptr;
  s_Occupant[1] = nullptr;
}
