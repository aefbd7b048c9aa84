/*
 * Keeps one lazily loaded texture per caption bitmap in file-scope slots. The getters load into an
 * empty slot. The releases return the cache reference and empty the slot. tv_ForgetCaptionBitmaps
 * empties the slots without releasing anything.
 */
#include "tv/caption/tv_CaptionBitmaps.h"

#include "render/texture/gfx_TextureCache.h"

namespace {

gfx_Texture* s_ClassicBits = nullptr;
gfx_Texture* s_ClassicBits2 = nullptr;
gfx_Texture* s_DigitalBits2 = nullptr;

// The cache mode changes only for this load and is reset to 1 afterwards. A failed load leaves the
// slot null, so the next call tries again.
gfx_Texture* Get(gfx_Texture*& slot, const char* name, int mode) {
  if (slot == nullptr) {
    gfx_TextureCache* cache = gfx_TextureCache::Get();
    cache->SetMode(mode);
    slot = cache->Load(name, -1);
    cache->SetMode(1);
  }
  return slot;
}

void Release(gfx_Texture*& slot) {
  if (slot == nullptr) return;
  gfx_TextureCache::Get()->Release(slot);
  slot = nullptr;
}

}  // namespace

gfx_Texture* tv_GetClassicBits() { return Get(s_ClassicBits, "skins\\textures\\hud\\classicbits.tga", 1); }
gfx_Texture* tv_GetClassicBits2() { return Get(s_ClassicBits2, "skins\\textures\\hud\\classicbits2.tga", 1); }
gfx_Texture* tv_GetDigitalBits2() { return Get(s_DigitalBits2, "skins\\textures\\hud\\digitalbits2.tga", 0); }
void tv_ReleaseClassicBits() { Release(s_ClassicBits); }
void tv_ReleaseClassicBits2() { Release(s_ClassicBits2); }
void tv_ReleaseDigitalBits2() { Release(s_DigitalBits2); }

void tv_LoadCaptionBitmaps() {
  tv_GetClassicBits();
  tv_GetClassicBits2();
  tv_GetDigitalBits2();
}

void tv_ReleaseCaptionBitmaps() {
  tv_ReleaseClassicBits();
  tv_ReleaseClassicBits2();
  tv_ReleaseDigitalBits2();
}

// Nothing is released to the cache here; the pointers are simply dropped.
void tv_ForgetCaptionBitmaps() { s_ClassicBits = s_ClassicBits2 = s_DigitalBits2 = nullptr; }
