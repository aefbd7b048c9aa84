// Sprite lists of the HUDs: textured, blended sprites on the logical 512 x 512 screen,
// built with the depth test ALWAYS (GREATER again after them) and the blend
// (source - destination) x source alpha + destination. Colours are GS words: R, G, B,
// A bytes from the lowest, 127 (or 128) full intensity.
#pragma once

#include "platform/ee/eetypes.h"

struct hud_Sprite {
  int x0, y0, x1, y1;  // screen rectangle
  int u0, v0, u1, v1;  // texel rectangle (u0 > u1 or v0 > v1 mirrors)
  u32 colour;
};

inline constexpr u32 hud_Rgba(int r, int g, int b, int a) {
  return static_cast<u32>(r & 0xFF) | static_cast<u32>(g & 0xFF) << 8 | static_cast<u32>(b & 0xFF) << 16 |
         static_cast<u32>(a & 0xFF) << 24;
}
inline constexpr u32 hud_kNeutral = hud_Rgba(127, 127, 127, 127);

// A prebuilt list of the sprites (a heap block; release it with Scene_FreeAfterFrame).
void* hud_BuildSpriteList(const hud_Sprite* sprites, int count, int textured = 1);
// Builds the sprites in the current frame and replays them at once (the texture
// selected before).
void hud_DrawSprites(const hud_Sprite* sprites, int count, int textured = 1);
