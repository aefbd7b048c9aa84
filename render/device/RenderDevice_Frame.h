// The render device's frame cycle: set-up of the GS and the path to it, and the cycle
// every drawing loop of the game goes through.
//
// RenderDevice_BeginFrame opens a frame; the game's objects append to the render
// queue's chain; RenderDevice_EndFrame closes the chain, lets the scene update its
// objects (the synchronised layers under their semaphores), waits for the previous
// frame's chain, sends the pads' motor values, paces the frame to the vertical blank
// with the detail factor, switches the displayed buffer and starts the new chain on DMA
// channel 1. Frame c is built while g_FrameCount is c, drawn into buffer c & 1 after its
// end and shown from the end of frame c + 1.
//
// The GS runs interlaced NTSC in frame mode with two 512 x 256 buffers (PSMCT24, FBP 0
// and 64), one shared depth buffer (PSMZ24, ZBP 128) and a 128 x 32 off-screen target
// (FBP 192). The viewport table and the globals the render queue reads are in
// render/device/RenderDevice.h.
#pragma once

#include "platform/ee/eetypes.h"

// 1 while the GS shows an even field.
extern s32 g_FieldFlag;
// 0.1 to 1.0: lowered by late frames, raised by frames on time.
extern float g_DetailFactor;
// Chains kicked and not yet finished (the VIF1 handler lowers it at MARK 0x1000).
extern volatile s32 g_FramesInFlight;
// Vertical blanks since the handlers were installed.
extern volatile s32 g_VblankCount;

// What the frame end, the interrupt handlers and the loading screen share.
struct RenderDevice_Shared {
  volatile s32 lateFlag;  // set by every vertical blank, cleared by a paced frame end
  s32 lateCount;          // consecutive late frames
  s32 lateBusyCount;      // 1400
  s32 frameOpen;          // 1 between begin and end of a frame
  s32 vsyncSema;          // (0, 0): released by the next vertical blank
  s32 dmaSema;            // (1, 1): held while the display is switched and DMA 1 started
  s32 loadingWakeSema;    // (0, 0): the loading screen's once-per-field wake-up
};
extern RenderDevice_Shared g_RenderDevice;

// Once, from Renderer::Init: 1, or 0 when out of memory (the GS is set up by then).
int RenderDevice_Init();
void RenderDevice_BeginFrame();
// update 0 skips the scene's asynchronous update and the monitor textures (warm-up
// frames); waitVSync 0 skips the pacing.
void RenderDevice_EndFrame(int waitVSync, int update);
// 0 when no chain is in flight, -1 when a chain has not finished within
// kDmaWaitFields vertical blanks (the wait is bounded so that a stuck chain reaches the
// GS sync-timeout report).
int RenderDevice_WaitDmaIdle();
inline constexpr int kDmaWaitFields = 30;
// Appends the end-of-frame mark (MARK 0x1000, interrupt); a cursor past the end of the
// chain buffer is fatal.
void RenderDevice_MarkFrameEnd();
// A CALL of the depth-clear packet: depth 0 everywhere, colours kept.
void RenderDevice_DrawScreenMask();
// A CALL of the black-clear packet: colour and depth cleared.
void RenderDevice_ClearScreen();
// A depth-layered tint of the whole screen: 16 columns of ceil(layers / 8) stacked
// sprites in rgb (R in the low byte) with alpha, sent through VU1 as register blocks.
// The first sprite lies at depth z0, each further one nearer by a step that starts at
// 2800 and grows by 1200. Under the depth test GREATER a sprite tints only what lies
// behind it, so distant pixels collect more layers. blend non-zero: (Cs - Cd) x As +
// Cd; 0: Cs x As + Cd (additive). Depth is not written.
void RenderDevice_DrawTint(int layers, u32 rgb, int alpha, int blend, u32 z0);
// Appends a REF of a GIF packet (a GIF tag with NLOOP quadwords after it, in console
// memory) sent by PATH2: VIF FLUSH, then DIRECT of NLOOP + 1 quadwords.
void RenderDevice_RefGifPacket(const void* packet);
// Walks a DMA chain as channel 1 would: 1 for a well-formed chain, else 0 (a tag
// outside 0x100000..0x8000000 or outside console memory, a third nested CALL, an
// unknown tag id or VIF code, MPG data not 8-byte aligned, DIRECT data not 16-byte
// aligned, an UNPACK other than V2-32, V3-32, V4-32 and V4-8). flags 0x10000 skips
// the tags' own VIF words. The dump prints nothing.
int RenderDevice_CheckChain(const void* tag, u32 flags, const char* dumpName);
void RenderDevice_DumpChain();
void RenderDevice_SyncPoint(const char* file, int line);
[[noreturn]] void RenderDevice_ReportSyncTimeout();
void RenderDevice_Shutdown();

// Pieces of the presentation the loading screen shares.
// The screen position for the next presentation: both display environments' DISPLAY
// = the saved DISPLAY with DX + 2 x screen x and DY + 2 x screen y of the options.
void RenderDevice_ApplyScreenPosition();
// Sets the half offset of viewport 0's packet A (packetB 0) or B for the field flag.
void RenderDevice_SetHalfOffset(int packetB);
// Sends draw packet index of the double-buffer record by GIF DMA (channel 2).
void RenderDevice_SendDrawPacket(int index);
// Puts display environment index of the double-buffer record.
void RenderDevice_PutDisplay(int index);
// Defines the double-buffer record again (clear on or off).
void RenderDevice_DefineDoubleBuffer(int clear);
// The display environment index of the double-buffer record (tests).
u64 RenderDevice_DisplayRegister(int index);

// host: forgets the previous machine's frame cycle (its memory went with it).
void RenderDevice_ForgetFrameCycle();
