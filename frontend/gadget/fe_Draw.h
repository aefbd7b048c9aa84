// How the front end draws: graphics-synthesiser primitives written straight into the
// render queue's current chain, each a DMA CNT tag whose VIF words send the data that
// follows it to the GS (DIRECT) as one GIF packet.
//
// Screen mapping: a gadget at logical (x, y) of size (w, h) covers X from 1792 + x to
// 1792 + x + w and Y from 1920 + (y >> 1) to 1920 + (y >> 1) + (h >> 1) in the GS's
// window coordinates: the logical 512 x 512 screen is drawn into a 512 x 256 field.
// Every front-end primitive tests alpha with "never, keep the colour only", so the
// frame buffer's alpha is never written.
//
// Blending: standard is (Cs - Cd) x As / 128 + Cd; the box's is Cd x As / 128 + Cs.
// Colours are 0x00BBGGRR words; alpha goes in separately (0-128, 128 opaque).
#pragma once

#include "platform/ee/eetypes.h"

struct gfx_TextureRecord;
struct fe_Gadget;

enum fe_Blend : int {
  FE_BLEND_NONE = 0,      // opaque
  FE_BLEND_STANDARD = 1,  // (Cs - Cd) x As + Cd
  FE_BLEND_BOX = 2,       // Cd x As + Cs
  FE_BLEND_KEEP = 3,      // the blend equation the previous primitive left
};

// One vertex of a strip or fan: GS window coordinates in 12.4 fixed point (fe_ScreenX,
// fe_ScreenY), depth, texture coordinates in sixteenths of a texel, colour 0x00BBGGRR
// and alpha 0-255.
struct fe_Vertex {
  u32 x, y, z;
  int u, v;
  u32 colour;
  u32 alpha;
};

// The GS window coordinates of a logical point (12.4 fixed point).
inline u32 fe_ScreenX(int x) { return static_cast<u32>((1792 + x) << 4); }
inline u32 fe_ScreenY(int y) { return static_cast<u32>((1920 + (y >> 1)) << 4); }
// The same for a point between pixels (y already halved for fe_FieldY).
u32 fe_ScreenXf(double x);
u32 fe_FieldY(double halvedY);

// The transition rule of the textured quads: the alpha to draw with, or -1 when the
// gadget is not drawn. mode 0 none, 1 fading out, 2 (any other value) fading in; d the
// gadget's depth, alpha its alpha byte, frame the transition frame. A result of 0
// becomes 1, so that a fading gadget stays blended.
int fe_TransitionAlpha(int mode, int frame, int depth, int alpha);

// Texture and blend state for the primitives that follow. texture null: untextured.
// nearest: point sampling (text), else bilinear. repeat: the texture repeats (mapped in
// screen space), else it is clamped at its edges. The blend is written unless it is
// FE_BLEND_KEEP.
void fe_DrawSetState(const gfx_TextureRecord* texture, fe_Blend blend, bool nearest, bool repeat);
// The tests of the primitives that follow: the front end's own (alpha "never, keep the
// colour only", depth always passes), or for the track outline depth GREATER with the
// depth written.
void fe_DrawSetDepthTest(bool greater);

// A sprite from (x0, y0) to (x1, y1) in GS window coordinates (12.4), textured from
// (u0, v0) to (u1, v1) in sixteenths of a texel when textured. blend: alpha blending.
void fe_DrawSprite(u32 x0, u32 y0, u32 x1, u32 y1, int u0, int v0, int u1, int v1, u32 colour, u32 alpha,
                   bool textured, bool blend);
// A triangle strip (fan: a triangle fan) of count vertices. gouraud: each vertex its
// own colour, else flat in the last vertex's colour; antialias draws the edges smooth.
void fe_DrawTriangles(const fe_Vertex* vertices, int count, bool fan, bool textured, bool blend, bool gouraud,
                      bool antialias);

// The sprite draw of pages, sprites and tweens: with a texture, first a call of its
// upload, then one sprite over (x, y, w, h) with the whole texture; without, the same
// rectangle untextured in the colour. alpha -1: not drawn.
void fe_DrawUprightSprite(gfx_TextureRecord* texture, int x, int y, int w, int h, u32 colour, int alpha, bool blend);
// The same turned by angle degrees about the pivot (px, py inside the quad), drawn at
// three quarters of its width, the pivot landing on (x, y).
void fe_DrawRotatedSprite(gfx_TextureRecord* texture, int x, int y, int w, int h, int px, int py, float angle,
                          u32 colour, int alpha, bool blend);
