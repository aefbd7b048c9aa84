/*
 * Holds the render device's shared frame state and builds the viewport table. InitViewports fills
 * each entry's draw-environment packets from VRAM byte addresses. ForgetMachine zeroes all of it,
 * the frame-cycle state included, without freeing anything.
 */
#include "render/device/RenderDevice.h"

#include <cstring>

#include "core/memory/mem_Heap.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/queue/gfx_HwCodes.h"

u32 g_FrameCount = 0;
float g_FarDistance = 2000.0f;
Matrix44 g_DefaultObjectMatrix = {{{1.0f, 0.0f, 0.0f, 0.0f},
                                   {0.0f, 1.0f, 0.0f, 0.0f},
                                   {0.0f, 0.0f, 1.0f, 0.0f},
                                   {0.0f, 0.0f, 0.0f, 1.0f}}};
RenderDevice_Viewport g_Viewports[2] = {};

namespace {

s32 s_TargetTextureBase = 0;

// The library's default draw environment for a w x h buffer at byte address `address`,
// with the depth buffer at `depth`, behind a RET tag of 9 quadwords.
void FillPacket(RenderDevice_ViewportPacket* p, s32 address, s32 depth, int w, int h) {
  std::memset(p, 0, sizeof *p);
  p->tag[0] = gfx::DmaTag(gfx::kDmaRet, 9, 0);
  p->tag[1] = u64{gfx::kVifDirect | 9} << 32;  // NOP, DIRECT 9
  p->giftag.tag = gfx::GifTag(8, true, false, 0, 1);
  p->giftag.regs = gfx::kGifRegsAd;
  sceGsSetDefDrawEnv(&p->draw, SCE_GS_PSMCT24, w, h, SCE_GS_ZGREATER, SCE_GS_PSMZ24);
  // Only the low 9 bits are replaced, with the address in 8192-byte units: buffer 1 at 0x80000
  // gives 64. The depth base is patched the same way.
  p->draw.frame1.data = (p->draw.frame1.data & ~u64{0x1ff}) | (static_cast<u64>(address / 8192) & 0x1ff);
  p->draw.zbuf1.data = (p->draw.zbuf1.data & ~u64{0x1ff}) | (static_cast<u64>(depth / 8192) & 0x1ff);
}

RenderDevice_ViewportPacket* NewPacket() {
  return static_cast<RenderDevice_ViewportPacket*>(Mem_AllocAligned(sizeof(RenderDevice_ViewportPacket), 16));
}

}  // namespace

void RenderDevice_InitViewports(s32 buffer0, s32 buffer1, s32 depth, s32 target) {
  // Packets are allocated only while entry 0 has no packet A, so later calls refill the same three
  // packets. Entry 1 never gets a packet B.
  if (!g_Viewports[0].packetA) {
    g_Viewports[0].packetA = NewPacket();
    g_Viewports[0].packetB = NewPacket();
    g_Viewports[1].packetA = NewPacket();
  }
  FillPacket(g_Viewports[0].packetA, buffer0, depth, 512, 256);
  FillPacket(g_Viewports[0].packetB, buffer1, depth, 512, 256);
  g_Viewports[0].doubleBuffered = 1;
  FillPacket(g_Viewports[1].packetA, target, depth, 128, 32);
  g_Viewports[1].packetB = nullptr;
  g_Viewports[1].doubleBuffered = 0;
  // The base is kept in 256-byte units: the start-up target 0x180000 gives 6144.
  s_TargetTextureBase = target / 256;
}

s32 RenderDevice_GetTargetTextureBase() { return s_TargetTextureBase; }

void RenderDevice_ForgetMachine() {
  g_FrameCount = 0;
  g_FarDistance = 2000.0f;
  g_Viewports[0] = {};
  g_Viewports[1] = {};
  s_TargetTextureBase = 0;
  RenderDevice_ForgetFrameCycle();
}
