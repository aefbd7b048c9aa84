// The render device's module state that the render queue reads, and its viewport
// table.
//
// Viewport table: two entries of packet A, packet B and a double-buffered flag. Each
// packet is a DMA RET tag with 9 quadwords (VIF NOP, DIRECT 9), a GIF tag (NLOOP 8,
// EOP, A+D) and the default draw environment (FRAME_1, ZBUF_1, XYOFFSET_1, SCISSOR_1,
// PRMODECONT, COLCLAMP, DTHE, TEST_1) for PSMCT24 with depth test GREATER and PSMZ24,
// its frame and depth bases patched in. Entry 0 draws into frame buffer 0 (A) or 1
// (B), flag 1; entry 1 (the rear-view mirror) into the 128 x 32 off-screen target,
// flag 0. The packets live in console memory: the chain CALLs them.
#pragma once

#include "core/maths/Matrix44.h"
#include "platform/ee/eetypes.h"
#include "platform/gslib/libgraph.h"

// Frames presented; the lowest bit selects buffers and packets.
extern u32 g_FrameCount;
// The far distance of every projection.
extern float g_FarDistance;
// The default object matrix (identity) that every view upload sends.
extern Matrix44 g_DefaultObjectMatrix;

struct alignas(16) RenderDevice_ViewportPacket {
  u64 tag[2];             // RET, QWC 9; VIF NOP, DIRECT 9
  sceGifTag giftag;       // NLOOP 8, EOP, A+D
  sceGsDrawEnv1 draw;
};
static_assert(sizeof(RenderDevice_ViewportPacket) == 160);

struct RenderDevice_Viewport {
  RenderDevice_ViewportPacket* packetA;
  RenderDevice_ViewportPacket* packetB;
  s32 doubleBuffered;
};

extern RenderDevice_Viewport g_Viewports[2];

// Builds the viewport table from four VRAM byte addresses (start-up passes 0, 0x80000,
// 0x100000, 0x180000) and records target / 256 as the off-screen target's texture
// base. The packets are allocated on the first call.
void RenderDevice_InitViewports(s32 buffer0, s32 buffer1, s32 depth, s32 target);
s32 RenderDevice_GetTargetTextureBase();

// host: forgets the device state of the previous machine (its memory went with it).
void RenderDevice_ForgetMachine();
