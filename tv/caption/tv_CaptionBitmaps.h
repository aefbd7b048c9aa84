// The three caption bitmaps, skins\textures\hud\classicbits, classicbits2 and
// digitalbits2: one texture-cache reference each, held from the first getter call to the
// release. Captions and panels borrow the pointers. A getter reloads an empty slot.
#pragma once

class gfx_Texture;

gfx_Texture* tv_GetClassicBits();
gfx_Texture* tv_GetClassicBits2();
gfx_Texture* tv_GetDigitalBits2();
void tv_ReleaseClassicBits();
void tv_ReleaseClassicBits2();
void tv_ReleaseDigitalBits2();
// The three getters, and the three releases, in the order above.
void tv_LoadCaptionBitmaps();
void tv_ReleaseCaptionBitmaps();
// host: forgets the slots of the previous machine (its memory went with it).
void tv_ForgetCaptionBitmaps();
