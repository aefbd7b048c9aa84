/*
 * Implements the lazily created immediate-draw singleton. Each shape call turns an 0xAARRGGBB
 * colour into GS byte order, builds one packet with the shared packet builder and CALLs it on the
 * render queue straight away. 2-D shapes go through Draw2D, which wraps the shape in a register
 * block. Line3D builds a two-triangle textured batch in vertex format 1. The singleton holds its
 * line-texture reference until Destroy.
 */
#include "render/draw/gfx_Draw.h"

#include <cstdlib>

#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/texture/gfx_TextureCache.h"

namespace {

gfx_Draw* s_Draw = nullptr;

constexpr u32 kSpriteDefault = 0xFF808080;
constexpr u32 kBlitDefault = 0xFFFFFFFF;
constexpr float kLineWidth = 0.00115f;

// Packs R into the low byte and A into the top byte, so Gs(0x11, 0x22, 0x33, 0x44) gives
// 0x44332211. R, G, B and A read an 0xAARRGGBB input.
u32 Gs(u32 r, u32 g, u32 b, u32 a) { return (r & 0xff) | (g & 0xff) << 8 | (b & 0xff) << 16 | (a & 0xff) << 24; }
u32 R(u32 c) { return (c >> 16) & 0xff; }
u32 G(u32 c) { return (c >> 8) & 0xff; }
u32 B(u32 c) { return c & 0xff; }
u32 A(u32 c) { return c >> 24; }

// A 2-D packet: tag, register block with depth test ALWAYS and (Cs - Cd) x As + Cd
// blending around the shape, then CALLed on the render queue.
template <typename Shape>
void Draw2D(int textured, Shape shape) {
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  b->Begin(0, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  // The shape is bracketed by test mode 1 before it and mode 3 after it, so the register block
  // leaves mode 3 set for the packets queued next.
  b->SetZTest(1);
  b->SetAlpha(0, 1, 0, 1, 0);
  b->SetSpritePrim(1, textured);
  shape(b);
  b->SetZTest(3);
  b->EndGsRegs();
  b->EndTag();
  b->End();
  gfx_RenderQueue::Call(b->GetPacket().address);
}

}  // namespace

gfx_Draw* gfx_Draw::Get() {
  // ForgetMachine clears this pointer without deleting, so the next Get builds a fresh instance.
  if (!s_Draw) s_Draw = new gfx_Draw;
  return s_Draw;
}

void gfx_Draw::Destroy() {
  delete s_Draw;
  s_Draw = nullptr;
}

void gfx_Draw::ForgetMachine() { s_Draw = nullptr; }

gfx_Draw::~gfx_Draw() {
  if (m_pLineTexture) gfx_TextureCache::Get()->ReleaseRef(&m_pLineTexture);
}

void gfx_Draw::Rect(u32 gsColour, float x, float y, float w, float h) {
  // Corners truncate toward zero: x = 10.7 and w = 5.6 give x0 = 10 and x1 = 16.
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = static_cast<int>(x + w), y1 = static_cast<int>(y + h);
  Draw2D(0, [&](gfx_PacketBuilder* b) { b->AddRect(x0, y0, x1, y1, gsColour); });
}

void gfx_Draw::TexturedSprite(int x0, int y0, int x1, int y1, u32 gsColour, int u0, int v0, int u1, int v1) {
  Draw2D(1, [&](gfx_PacketBuilder* b) { b->AddSprite(x0, y0, x1, y1, gsColour, u0, v0, u1, v1); });
}

void gfx_Draw::FillRect(u32 colour, float x, float y, float w, float h) {
  // FillRect(0x80FF0000) reads R 255 and A 128, halves alpha to 64 and passes 0x400000FF.
  Rect(Gs(R(colour), G(colour), B(colour), A(colour) / 2), x, y, w, h);
}

void gfx_Draw::FillRectRawAlpha(u32 colour, float x, float y, float w, float h) {
  Rect(Gs(R(colour), G(colour), B(colour), A(colour)), x, y, w, h);
}

void gfx_Draw::SpriteColour(int x, int y, int w, int h, u32 colour, float u0, float v0, float u1, float v1) {
  // Halving maps 255 to 127; kSpriteDefault 0xFF808080 becomes RGB 64 with alpha 127.
  TexturedSprite(x, y, x + w, y + h, Gs(R(colour) / 2, G(colour) / 2, B(colour) / 2, A(colour) / 2),
                 static_cast<int>(u0), static_cast<int>(v0), static_cast<int>(u1), static_cast<int>(v1));
}

void gfx_Draw::Sprite(int x, int y, int w, int h, float u0, float v0, float u1, float v1) {
  SpriteColour(x, y, w, h, kSpriteDefault, u0, v0, u1, v1);
}

void gfx_Draw::SpriteUV(int u0, int v0, int u1, int v1, int x, int y, int w, int h, u32 colour) {
  TexturedSprite(x, y, x + w, y + h, Gs(R(colour), G(colour), B(colour), A(colour)), u0, v0, u1, v1);
}

void gfx_Draw::BlitColour(int u0, int v0, int u1, int v1, int x, int y, u32 colour) {
  // The size counts both end texels: u0 = 10 and u1 = 3 give a width of 8.
  SpriteUV(u0, v0, u1, v1, x, y, std::abs(u0 - u1) + 1, std::abs(v0 - v1) + 1, colour);
}

void gfx_Draw::Blit(int u0, int v0, int u1, int v1, int x, int y) { BlitColour(u0, v0, u1, v1, x, y, kBlitDefault); }

void gfx_Draw::LoadLineTexture() {
  // Loads only while the pointer is null, so every line drawn shares the one reference the
  // destructor releases.
  if (!m_pLineTexture) m_pLineTexture = gfx_TextureCache::Get()->Load("tracks\\textures\\linewhite.tga", -1);
}

void gfx_Draw::Line3D(const float* from, const float* to, u32 colour) {
  LoadLineTexture();
  const s32 r = static_cast<s32>(R(colour)), g = static_cast<s32>(G(colour)), b = static_cast<s32>(B(colour)),
            a = static_cast<s32>(A(colour));
  // Corners A = from, B = to, C = to + d, D = from + d, in the model data's negated
  // convention.
  const auto vertex = [&](const float* p, float d, float s, float t) {
    // d is added to all three axes before negation, so the far edge is offset diagonally by
    // kLineWidth.
    return gfx_VertexUvFirst{{s, t, 0.0f, 0.0f}, r, g, b, a, -(p[0] + d), -(p[1] + d), -(p[2] + d)};
  };
  const gfx_VertexUvFirst va = vertex(from, 0.0f, 0, 0), vb = vertex(to, 0.0f, 0, 1), vc = vertex(to, kLineWidth, 1, 1),
                          vd = vertex(from, kLineWidth, 1, 0);
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->SetVertexFormat(1);
  builder->Begin(0, 1);
  builder->BeginTag();
  builder->BeginBatch2(6, 1);
  // The two triangles A-B-C and A-D-C share the diagonal A-C.
  for (const gfx_VertexUvFirst* v : {&va, &vb, &vc, &va, &vd, &vc}) builder->AddVertex2(*v);
  builder->EndBatch2();
  builder->EndTag();
  builder->End();
  // The builder is shared, so the format goes back to 0 before any other packet is built.
  builder->SetVertexFormat(0);
  // The micro program and texture are set before the CALL so that the line's packet is drawn with
  // them.
  gfx_RenderQueue::SetMicroProgram(0, 1);
  gfx_RenderQueue::SetTexture(m_pLineTexture);
  gfx_RenderQueue::Call(builder->GetPacketSync().address);
}
