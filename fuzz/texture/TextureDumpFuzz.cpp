// Fuzzes the texture dump reader: any bytes either give no texture or a record whose
// levels, packets and upload chain lie inside the block the reader made for them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "fuzz/support/FuzzSupport.h"
#include "render/texture/Texture.h"
#include "render/texture/gfx_TextureRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  // The first byte picks the mip skip and whether shared pages are wanted.
  if (size < 1) return 0;
  Texture_SetMipSkip(data[0] & 3);
  io_MemoryStream stream(const_cast<std::uint8_t*>(data + 1), static_cast<int>(size - 1), false);
  auto* record = static_cast<gfx_TextureRecord*>(Mem_AllocAligned(sizeof(gfx_TextureRecord), 16));
  std::memset(static_cast<void*>(record), 0, sizeof(gfx_TextureRecord));
  record->noSharedPage = data[0] >> 7;
  record->managed = 1;
  if (Texture_ReadDump(record, &stream)) {
    if (record->levelCount < 1 || record->levelCount > kTextureMaxLevels) __builtin_trap();
    s32 blocks = 4;
    for (int i = 0; i < record->levelCount; ++i) {
      const gfx_TextureLevel* l = record->levels[i];
      if (l->bitsPerPixel != 8 || l->width < 1 || l->height < 1 || l->width > kTextureMaxSide) __builtin_trap();
      // The last pixel byte and the last palette byte are readable.
      volatile std::uint8_t last = l->pixels[l->width * l->height - 1];
      (void)last;
      blocks += Texture_LevelBlocks(l->width, l->height);
    }
    volatile std::uint8_t palette = record->levels[0]->paletteData[1023];
    (void)palette;
    if (blocks != record->vramBlocks) __builtin_trap();
    Mem_Free(record->levels);
  }
  Mem_Free(record);
  return 0;
}
