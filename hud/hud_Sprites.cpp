#include "hud/hud_Sprites.h"

#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"

namespace {

// Six state writes before the sprites and one after, five writes a textured sprite: a
// block of 15 sprites (82 writes) fits either half of VU1's double buffer, whose upper
// half has room for the output of 84 writes before data memory ends.
constexpr int kSpritesPerBlock = 15;

void Build(gfx_PacketBuilder* b, const hud_Sprite* sprites, int count, int textured) {
  b->Begin(0, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  b->SetZTest(1);
  b->SetAlpha(0, 1, 0, 1, 0);
  b->SetSpritePrim(1, textured);
  for (int i = 0; i < count; ++i) {
    // A long list goes in several blocks (the GS keeps its registers from one to the
    // next).
    if (i > 0 && i % kSpritesPerBlock == 0) {
      b->EndGsRegs();
      b->BeginGsRegs(0);
    }
    const hud_Sprite& s = sprites[i];
    b->AddSprite(s.x0, s.y0, s.x1, s.y1, s.colour, s.u0, s.v0, s.u1, s.v1);
  }
  b->SetZTest(3);
  b->EndGsRegs();
  b->EndTag();
  b->End();
}

}  // namespace

void* hud_BuildSpriteList(const hud_Sprite* sprites, int count, int textured) {
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  Build(b, sprites, count, textured);
  return b->Detach();
}

void hud_DrawSprites(const hud_Sprite* sprites, int count, int textured) {
  if (count <= 0) return;
  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  Build(b, sprites, count, textured);
  gfx_RenderQueue::Call(b->GetPacket().address);
}
