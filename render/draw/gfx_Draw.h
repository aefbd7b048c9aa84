// Immediate drawing: flat shapes put on the screen during a frame (filled rectangles,
// textured sprites by texel rectangle or by size, 3-D lines). Every call builds one
// small packet and CALLs it on the render queue at once, so shapes appear in call order
// over what was queued before. 2-D coordinates are on the logical 512 x 512 screen;
// colours are 0xAARRGGBB. Textured shapes draw with whatever texture is selected.
#pragma once

#include "platform/ee/eetypes.h"

class gfx_Texture;

class gfx_Draw {
 public:
  static gfx_Draw* Get();
  // Releases the line texture and the singleton (program exit).
  static void Destroy();
  // host: forgets the previous machine's singleton (its memory went with it).
  static void ForgetMachine();

  gfx_Draw(const gfx_Draw&) = delete;
  gfx_Draw& operator=(const gfx_Draw&) = delete;
  virtual ~gfx_Draw();

  // Untextured rectangle (x, y)-(x + w, y + h), corners truncated; alpha halved.
  void FillRect(u32 colour, float x, float y, float w, float h);
  // The same with the colour's alpha kept.
  void FillRectRawAlpha(u32 colour, float x, float y, float w, float h);
  // Textured sprite (x, y)-(x + w, y + h) from texels (u0, v0)-(u1, v1); every channel
  // halved (255 modulates by about 1.0).
  void SpriteColour(int x, int y, int w, int h, u32 colour, float u0, float v0, float u1, float v1);
  void Sprite(int x, int y, int w, int h, float u0, float v0, float u1, float v1);
  // Textured sprite at (x, y), w x h, from texels (u0, v0)-(u1, v1); colour kept.
  void SpriteUV(int u0, int v0, int u1, int v1, int x, int y, int w, int h, u32 colour);
  // Texel for pixel: SpriteUV of |u0 - u1| + 1 by |v0 - v1| + 1.
  void BlitColour(int u0, int v0, int u1, int v1, int x, int y, u32 colour);
  void Blit(int u0, int v0, int u1, int v1, int x, int y);
  // A thin textured quad from `from` to `to` through the current transform.
  void Line3D(const float* from, const float* to, u32 colour);
  int Point3D(const float* position, u32 colour, float size) { return 0; }
  int EndFrame() { return 1; }

  const gfx_Texture* GetLineTexture() const { return m_pLineTexture; }
  // Loads the line texture now when it is not loaded yet (kept to the program's end).
  void LoadLineTexture();

 private:
  gfx_Draw() = default;
  void Rect(u32 gsColour, float x, float y, float w, float h);
  void TexturedSprite(int x0, int y0, int x1, int y1, u32 gsColour, int u0, int v0, int u1, int v1);

  gfx_Texture* m_pLineTexture = nullptr;
};
