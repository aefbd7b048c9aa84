/*
 * Builds graphics-synthesiser register writes and queues them in the render queue's current chain.
 * Each public call reserves one packet with BeginPacket, fills its A+D pairs through Ad, and
 * leaves it in the chain in call order. Packing helpers turn colours, texture coordinates and
 * positions into register words. The coordinate functions map logical positions to 12.4 window
 * coordinates. State written by fe_DrawSetState and fe_DrawSetDepthTest applies to every primitive
 * queued after it, so callers set state first and then draw; the two sprite helpers do both, in
 * that order.
 */
#include "frontend/gadget/fe_Draw.h"

#include <cstring>

#include "core/maths/math_Float.h"
#include "frontend/gadget/fe_Texture.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/texture/gfx_TextureRecord.h"

namespace {

// PRIM fields.
constexpr u64 kPrimTriangleStrip = 4;
constexpr u64 kPrimTriangleFan = 5;
constexpr u64 kPrimSprite = 6;
constexpr u64 kPrimGouraud = 1 << 3;
constexpr u64 kPrimTextured = 1 << 4;
constexpr u64 kPrimBlend = 1 << 6;
constexpr u64 kPrimAntialias = 1 << 7;
constexpr u64 kPrimUv = 1 << 8;

constexpr u32 kAfailRgbOnly = 3;
constexpr u32 kZtstAlways = 1;
constexpr u32 kZtstGreater = 3;

// A GIF packet of n A+D writes at the chain's cursor, behind a DMA CNT tag whose VIF
// words send it to the GS: returns where the n register pairs go.
u64* BeginPacket(int n) {
  // The packet spans n + 2 quadwords: the DMA tag with its two VIF words, the GIF tag, and one
  // quadword per register pair. The CNT count of n + 1 covers everything after the DMA tag, and
  // DIRECT is given the same count.
  u32* w = gfx_RenderQueue::Reserve(n + 2);
  const u64 tag = gfx::DmaTag(gfx::kDmaCnt, static_cast<u32>(n + 1), 0);
  std::memcpy(w, &tag, 8);
  w[2] = gfx::kVifNop;
  w[3] = gfx::kVifDirect | static_cast<u32>(n + 1);
  u64* q = reinterpret_cast<u64*>(w + 4);
  q[0] = gfx::GifTag(static_cast<u32>(n), true, false, 0, 1);
  q[1] = gfx::kGifRegsAd;
  return q + 2;
}

inline u64* Ad(u64* q, u64 data, u32 reg) {
  q[0] = data;
  q[1] = reg;
  return q + 2;
}

// Colour goes in the low 24 bits, alpha in bits 24 to 31, and Q is fixed at 1.0 in the high word;
// colour 0x808080 with alpha 128 gives 0x3F80000080808080.
inline u64 Rgbaq(u32 colour, u32 alpha) {
  const float q = 1.0f;
  u32 qbits;
  std::memcpy(&qbits, &q, 4);
  return static_cast<u64>((colour & 0xffffff) | (alpha & 0xff) << 24) | static_cast<u64>(qbits) << 32;
}

// Each coordinate keeps its low 14 bits: u sits in bits 0 to 13 and v in bits 16 to 29.
inline u64 Uv(int u, int v) { return static_cast<u64>(static_cast<u32>(u) & 0x3fff) | static_cast<u64>(static_cast<u32>(v) & 0x3fff) << 16; }

// x and y keep 16 bits each in the low word; z fills the whole high word.
inline u64 Xyz(u32 x, u32 y, u32 z) { return static_cast<u64>(x & 0xffff) | static_cast<u64>(y & 0xffff) << 16 | static_cast<u64>(z) << 32; }

u64 BlendValue(fe_Blend blend) {
  // (A - B) x C + D over Cs 0, Cd 1, 0 2; C: As 0.
  if (blend == FE_BLEND_BOX) return gfx::GsAlpha({.a = 1, .b = 2, .c = 0, .d = 0});
  return gfx::GsAlpha({.a = 0, .b = 1, .c = 0, .d = 1});
}

}  // namespace

// The value is scaled to 12.4 and then truncated toward zero, so x = -10.5 gives 1781.5 x 16 =
// 28504.
u32 fe_ScreenXf(double x) { return static_cast<u32>(static_cast<s32>((1792.0 + x) * 16.0)); }
u32 fe_FieldY(double halvedY) { return static_cast<u32>(static_cast<s32>((1920.0 + halvedY) * 16.0)); }

int fe_TransitionAlpha(int mode, int frame, int depth, int alpha) {
  // With depth 5 the span is 20 frames. Fading out at frame 10 with alpha 128 gives 128 x 10 / 20
  // = 64; fading in at frame 5 gives 32.
  const int span = depth + 15;
  int a = alpha;
  if (mode == 1) {
    if (frame >= span) return -1;
    if (frame > 0) a = alpha * (span - frame) / span;
  } else if (mode != 0) {
    if (frame <= 0) return -1;
    if (frame < span) a = alpha * frame / span;
  }
  return a == 0 ? 1 : a;
}

void fe_DrawSetState(const gfx_TextureRecord* texture, fe_Blend blend, bool nearest, bool repeat) {
  // Texture selection takes three writes (TEX1, TEX0, CLAMP) and a blend takes one, so a texture
  // with FE_BLEND_KEEP sends 3 pairs, and no texture with KEEP sends no packet at all.
  const int n = (texture ? 3 : 0) + (blend == FE_BLEND_KEEP ? 0 : 1);
  if (n == 0) return;
  u64* q = BeginPacket(n);
  if (texture) {
    const u32 filter = nearest ? 0 : 1;
    q = Ad(q, gfx::GsTex1({.lcm = 1, .mmag = filter, .mmin = filter}), gfx::kGsTex1_1);
    // The palette is loaded with every selection: all front-end textures of an area share
    // its palette's address.
    // A front-end texture keeps its palette after its picture in its area; a resident
    // one (the fonts', placed once when loaded) keeps it at its address and the picture
    // four blocks on.
    const bool resident = !texture->managed && texture->paletteAddress == 0;
    const s32 image = resident ? texture->vramAddress + 4 : texture->vramAddress;
    const s32 palette = resident ? texture->vramAddress : texture->paletteAddress;
    // The buffer width is counted in 64-texel units, rounded up: a width of 100 gives 2 and a
    // width of 64 gives 1.
    q = Ad(q,
           gfx::GsTex0({.tbp0 = static_cast<u32>(image), .tbw = static_cast<u32>((texture->width + 63) / 64),
                        .psm = gfx::kGsPsmT8, .tw = static_cast<u32>(texture->log2Width),
                        .th = static_cast<u32>(texture->log2Height), .tcc = 1, .cbp = static_cast<u32>(palette),
                        .cld = 1}),
           gfx::kGsTex0_1);
    const u32 wrap = repeat ? gfx::kGsClampRepeat : gfx::kGsClampClamp;
    q = Ad(q, gfx::GsClamp({.wms = wrap, .wmt = wrap}), gfx::kGsClamp_1);
  }
  if (blend != FE_BLEND_KEEP) Ad(q, BlendValue(blend), gfx::kGsAlpha_1);
}

void fe_DrawSetDepthTest(bool greater) {
  u64* q = BeginPacket(1);
  // The outline's test turns the alpha test off and lets a pixel through only where its depth is
  // greater than the stored one.
  if (greater) {
    Ad(q, gfx::GsTest({.zte = 1, .ztst = kZtstGreater}), gfx::kGsTest_1);
  } else {
    Ad(q, gfx::GsTest({.ate = 1, .atst = gfx::kGsAtstNever, .afail = kAfailRgbOnly, .zte = 1, .ztst = kZtstAlways}),
       gfx::kGsTest_1);
  }
}

void fe_DrawSprite(u32 x0, u32 y0, u32 x1, u32 y1, int u0, int v0, int u1, int v1, u32 colour, u32 alpha,
                   bool textured, bool blend) {
  // The four writes are PRIM, RGBAQ and two XYZ2; a textured sprite adds one UV before each
  // corner, making six.
  u64* q = BeginPacket(textured ? 6 : 4);
  const u64 prim = kPrimSprite | kPrimUv | (textured ? kPrimTextured : 0) | (blend ? kPrimBlend : 0);
  q = Ad(q, prim, gfx::kGsPrim);
  q = Ad(q, Rgbaq(colour, alpha), gfx::kGsRgbaq);
  if (textured) q = Ad(q, Uv(u0, v0), gfx::kGsUv);
  // UV must come before each XYZ2, because writing XYZ2 emits the vertex with the values already
  // set.
  q = Ad(q, Xyz(x0, y0, 0), gfx::kGsXyz2);
  if (textured) q = Ad(q, Uv(u1, v1), gfx::kGsUv);
  Ad(q, Xyz(x1, y1, 0), gfx::kGsXyz2);
}

void fe_DrawTriangles(const fe_Vertex* vertices, int count, bool fan, bool textured, bool blend, bool gouraud,
                      bool antialias) {
  // Fewer than three vertices make no triangle, so nothing is queued.
  if (count < 3) return;
  const int perVertex = (textured ? 3 : 2);
  // One PRIM plus RGBAQ, UV and XYZ2 per vertex: four textured vertices take 1 + 3 x 4 = 13 pairs.
  u64* q = BeginPacket(1 + perVertex * count);
  const u64 prim = (fan ? kPrimTriangleFan : kPrimTriangleStrip) | kPrimUv | (gouraud ? kPrimGouraud : 0) |
                   (textured ? kPrimTextured : 0) | (blend ? kPrimBlend : 0) | (antialias ? kPrimAntialias : 0);
  q = Ad(q, prim, gfx::kGsPrim);
  for (int i = 0; i < count; ++i) {
    const fe_Vertex& v = vertices[i];
    // A flat primitive takes the last vertex's colour.
    const fe_Vertex& c = gouraud ? v : vertices[count - 1];
    q = Ad(q, Rgbaq(c.colour, c.alpha), gfx::kGsRgbaq);
    if (textured) q = Ad(q, Uv(v.u, v.v), gfx::kGsUv);
    q = Ad(q, Xyz(v.x, v.y, v.z), gfx::kGsXyz2);
  }
}

void fe_DrawUprightSprite(gfx_TextureRecord* texture, int x, int y, int w, int h, u32 colour, int alpha, bool blend) {
  if (alpha < 0) return;
  const u32 x0 = fe_ScreenX(x), x1 = fe_ScreenX(x + w);
  // The bottom edge halves y and h separately rather than their sum: y = 10, h = 21 gives 1920 + 5
  // + 10 = 1935, which is 30960 in 12.4.
  const u32 y0 = fe_ScreenY(y), y1 = static_cast<u32>((1920 + (y >> 1) + (h >> 1)) << 4);
  const bool textured = texture && texture->levels;
  if (textured) fe_UploadTexture(texture);
  fe_DrawSetState(textured ? texture : nullptr, FE_BLEND_STANDARD, false, false);
  // The UV range spans the whole texture in sixteenths of a texel; an untextured sprite sends no
  // UV, so its zeros are never used.
  fe_DrawSprite(x0, y0, x1, y1, 0, 0, textured ? texture->width * 16 : 0, textured ? texture->height * 16 : 0, colour,
                static_cast<u32>(alpha), textured, blend);
}

void fe_DrawRotatedSprite(gfx_TextureRecord* texture, int x, int y, int w, int h, int px, int py, float angle,
                          u32 colour, int alpha, bool blend) {
  if (alpha < 0) return;
  // Degrees are converted to radians.
  const double theta = static_cast<double>(angle) * 0.017453292;
  const double c = Double_Cos(theta), s = Double_Sin(theta);
  // The corners are relative to the pivot and ordered top-left, top-right, bottom-left,
  // bottom-right, so a four-vertex strip covers the quad with two triangles.
  const int corners[4][2] = {{-px, -py}, {w - px, -py}, {-px, h - py}, {w - px, h - py}};
  const bool textured = texture && texture->levels;
  const int tw = textured ? texture->width * 16 : 0, th = textured ? texture->height * 16 : 0;
  const int uv[4][2] = {{0, 0}, {tw, 0}, {0, th}, {tw, th}};
  fe_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    const double u = corners[i][0], t = corners[i][1];
    // The x offset is rotated and then narrowed to three quarters; with angle 0, w = 40 and px =
    // 20, the left corner lands at x - 15.
    const double sx = (u * c - t * s) * 0.75 + x;
    const double sy = u * s + t * c + y;
    // y is halved here because fe_FieldY expects a value already in field lines.
    v[i] = {fe_ScreenXf(sx), fe_FieldY(sy * 0.5), 0, uv[i][0], uv[i][1], colour, static_cast<u32>(alpha)};
  }
  if (textured) fe_EnsureTexture(texture);
  fe_DrawSetState(textured ? texture : nullptr, FE_BLEND_STANDARD, false, false);
  fe_DrawTriangles(v, 4, false, textured, blend, false, false);
}
