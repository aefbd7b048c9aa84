// Fuzzes the front end's texture pack: any bytes are checked, and the entries the check
// keeps are relocated and linked; every level's pixels and palette then lie inside the
// pack's buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/memory/mem_Heap.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "fuzz/support/FuzzSupport.h"
#include "render/texture/Texture.h"
#include "render/texture/gfx_TextureRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHeap();
  if (size > (1 << 22)) return 0;
  const char* fault = nullptr;
  const int usable = fe_CheckTexturePack(data, static_cast<int>(size), &fault);
  auto* buffer = static_cast<std::uint8_t*>(Mem_AllocAligned(static_cast<int>(size) + 16, 16));
  std::memcpy(buffer, data, size);
  if (fe_LinkTexturePack(buffer, static_cast<int>(size)) != usable) __builtin_trap();
  for (gfx_TextureRecord* r = Texture_FirstRecord(); r; r = Texture_NextRecord(r)) {
    if (r->refCount >= 0 || !r->levels) continue;
    for (int i = 0; i < r->levelCount; ++i) {
      const gfx_TextureLevel* l = r->levels[i];
      const std::uint8_t* end = l->pixels + l->width * l->height;
      if (l->pixels < buffer || end > buffer + size) __builtin_trap();
    }
    const std::uint8_t* palette = r->levels[0]->paletteData;
    if (palette < buffer || palette + 1024 > buffer + size) __builtin_trap();
  }
  fe_UnloadTexturePack();
  if (Texture_FirstRecord()) __builtin_trap();  // the pack's records left the list with it
  return 0;
}
