/*
 * Drives the render device frame by frame. Init creates the semaphores, the GS double buffer, the
 * render queue and the viewport table, sends the default draw environment and the VU1 microcode,
 * and pushes two cleared frames. Each frame opens with BeginFrame; ClearScreen, DrawScreenMask,
 * DrawTint and RefGifPacket then append to the queue. EndFrame closes the chain, waits for the
 * previous one, paces to the vertical blank, flips by the parity of g_FrameCount and starts the
 * new chain on DMA channel 1. ForgetFrameCycle resets this module's state without freeing it.
 */
#include "render/device/RenderDevice_Frame.h"

#include "render/device/RenderDevice.h"

#include <cstdio>
#include <cstring>

#include "core/system/FatalErrorScreen.h"
#include "core/input/inp_PadManager.h"
#include "core/memory/mem_Heap.h"
#include "core/system/Options.h"
#include "platform/ee/MakeSema.h"
#include "platform/ee/eekernel.h"
#include "platform/gslib/libgraph.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/machine/SpinWait.h"
#include "platform/mem/ConsoleMemory.h"
#include "render/texture/TextureManager.h"
#include "render/texture/TextureRegisters.h"
#include "render/queue/gfx_Dma.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/device/gfx_LoadingScreen.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/device/gfx_VifSyncThread.h"
#include "render/microcode/vu1_Microcode.h"
#include "render/scene/scn_Scene.h"

// Init sets this to 1 when sceGsSyncV(0) returned 0, else 0. SetHalfOffset passes it to
// sceGsSetHalfOffset for the packet being drawn.
s32 g_FieldFlag = 0;
// A detail scale that EndFrame's pacing keeps between 0.1 and 1.0.
float g_DetailFactor = 1.0f;
volatile s32 g_FramesInFlight = 0;
volatile s32 g_VblankCount = 0;
RenderDevice_Shared g_RenderDevice = {0, 0, 1400, 0, -1, -1, -1};

namespace {

// The byte size given to the render queue; MarkFrameEnd checks the cursor against the size the
// queue reports.
constexpr int kChainBytes = 240000;

// These pointers are filled on first use and cleared, not freed, by ForgetFrameCycle.
sceGsDBuff* s_pDoubleBuffer = nullptr;
u64 s_SavedDisplay = 0;
u8* s_pDepthClear = nullptr;
u8* s_pBlackClear = nullptr;
u64* s_pDrawEnv = nullptr;
u32* s_pMicrocode = nullptr;

inline void Store64(u32* p, u64 v) { std::memcpy(p, &v, 8); }

// The two clear packets: 16 sprites of 32 x 512 logical pixels under depth test ALWAYS.
u8* BuildClearPacket(int blend, u32 colour) {
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 0);
  builder->BeginTag();
  builder->BeginGsRegs(0);
  builder->SetZTest(1);
  builder->SetSpritePrim(blend, 0);
  // Sixteen rectangles, each 32 wide, cover x 0 to 512 over the full 512 height.
  for (int i = 0; i < 16; ++i) builder->AddRect(32 * i, 0, 32 * i + 32, 512, colour);
  builder->EndPrim();
  builder->SetZTest(3);
  builder->EndGsRegs();
  builder->EndTag();
  builder->End();
  return static_cast<u8*>(builder->Detach());
}

void SendDefaultDrawEnvironment() {
  if (!s_pDrawEnv) s_pDrawEnv = static_cast<u64*>(Mem_AllocAligned(11 * 16, 16));
  u64* q = s_pDrawEnv;
  int n = 0;
  auto ad = [&](u64 data, u32 reg) {
    q[2 + 2 * n] = data;
    q[3 + 2 * n] = reg;
    ++n;
  };
  q[0] = gfx::GifTag(10, true, false, 0, 1);
  q[1] = gfx::kGifRegsAd;
  ad(gfx::GsTest({.zte = 1, .ztst = gfx::kGsZtstAlways}), gfx::kGsTest_1);
  // Cs x As + Cd (the library's (Cs - Cd) x As + Cd, overwritten).
  ad(gfx::GsAlpha({.b = 2, .d = 1}), gfx::kGsAlpha_1);
  ad(0, gfx::kGsPabe);
  ad(gfx::GsTexa({.ta1 = 0x80}), gfx::kGsTexa);
  ad(0, gfx::kGsFba_1);
  ad(0, gfx::kGsTexflush);
  ad(gfx::GsTex1({.mmag = 1, .mmin = 1}), gfx::kGsTex1_1);  // bilinear
  // PSMT8 256 x 256 at 6720, palette 7744, CLD 4.
  ad(gfx::GsTex0({.tbp0 = 6720, .tbw = 4, .psm = gfx::kGsPsmT8, .tw = 8, .th = 8, .tcc = 1, .cbp = 7744, .cld = 4}),
     gfx::kGsTex0_1);
  ad(gfx::GsClamp({.wms = gfx::kGsClampRepeat, .wmt = gfx::kGsClampRepeat}), gfx::kGsClamp_1);
  ad(0xffffff, gfx::kGsFogcol);
  // The cache write-back comes before the transfer so the transfer reads the stores just made;
  // sceGsSyncPath then waits for the path to finish.
  FlushCache(0);
  sceGsPutDrawEnv(reinterpret_cast<sceGifTag*>(q));
  sceGsSyncPath(0, 0);
}

void UploadMicrocode() {
  if (!s_pMicrocode) {
    s_pMicrocode = static_cast<u32*>(Mem_AllocAligned(sizeof vu1_Microcode, 16));
    std::memcpy(s_pMicrocode, vu1_Microcode.data(), sizeof vu1_Microcode);
  }
  FlushCache(0);
  Dma_StartChannel1(s_pMicrocode);
  sceGsSyncPath(0, 0);
}

}  // namespace

void RenderDevice_DefineDoubleBuffer(int clear) {
  sceGsSetDefDBuff(s_pDoubleBuffer, SCE_GS_PSMCT24, 512, 256, SCE_GS_ZGREATER, SCE_GS_PSMZ24, clear);
}

int RenderDevice_Init() {
  g_RenderDevice.vsyncSema = MakeSema(0, 0);
  g_RenderDevice.dmaSema = MakeSema(1, 1);
  g_RenderDevice.loadingWakeSema = MakeSema(0, 0);
  RenderDevice_InstallInterrupts();

  g_FarDistance = 2000.0f;
  HwWrite32(D_CTRL, 3);

  sceGsResetGraph(0, 1, 2, 1);
  sceGsResetPath();

  s_pDoubleBuffer = static_cast<sceGsDBuff*>(Mem_AllocAligned(sizeof(sceGsDBuff), 16));
  RenderDevice_DefineDoubleBuffer(1);
  s_SavedDisplay = s_pDoubleBuffer->disp[0].display;

  gfx_RenderQueue::InitStatePackets();
  gfx_RenderQueue::Allocate(kChainBytes);
  RenderDevice_InitViewports(0, 0x80000, 0x100000, 0x180000);
  TextureManager_ResetVram(1);
  SendDefaultDrawEnvironment();
  g_FieldFlag = sceGsSyncV(0) == 0 ? 1 : 0;
  UploadMicrocode();
  gfx_RenderQueue::InitEnvironment();
  if (!TextureManager_BuildTex1Packets()) {
    std::printf("Out Of Memory!\n");
    return 0;
  }
  // Each packet is built only when absent, so a second Init reuses the packets already made.
  if (!s_pDepthClear) s_pDepthClear = BuildClearPacket(1, 0xff0000);
  if (!s_pBlackClear) s_pBlackClear = BuildClearPacket(0, 0xff000000);
  // Two full frames, one of each parity, so each of the two buffers is cleared and masked once
  // before the game draws.
  for (int i = 0; i < 2; ++i) {
    RenderDevice_BeginFrame();
    RenderDevice_ClearScreen();
    RenderDevice_DrawScreenMask();
    RenderDevice_EndFrame(0, 1);
  }
  return 1;
}

void RenderDevice_BeginFrame() {
  // If the loading screen still drives the display, it is handed back and the double buffer is
  // redefined with clearing before the game's frame opens.
  if (LoadingScreen_IsRunning()) {
    LoadingScreen_HandBack();
    RenderDevice_DefineDoubleBuffer(1);
    FlushCache(0);
    sceGsSyncPath(0, 0);
  }
  g_RenderDevice.frameOpen = 1;
}

void RenderDevice_MarkFrameEnd() {
  gfx_RenderQueue::Mark(kMarkFrameEnd);
  u8* const start = gfx_RenderQueue::GetChainStart();
  const int size = gfx_RenderQueue::GetSize();
  u8* const cursor = gfx_RenderQueue::GetCursor();
  // A cursor past start + size stops the game on the fatal error screen, which reports head, size,
  // cursor and bytes used.
  if (cursor > start + size) {
    FatalErrorScreen("Master DMA Buffer Full!\nHead: %p, Size: %x\nCurrent: %p, Used: %x\n",
                     static_cast<void*>(start), size, static_cast<void*>(cursor), static_cast<int>(cursor - start));
  }
}

int RenderDevice_WaitDmaIdle() {
  // The wait is bounded: a chain that has not finished within kDmaWaitFields vertical
  // blanks never will, and the caller shows the GS sync-timeout report.
  const s32 startField = g_VblankCount;
  while (g_FramesInFlight != 0 && g_VblankCount - startField < kDmaWaitFields) host_SpinWait();
  // Returns -1 when a frame is still in flight after the bounded wait, and EndFrame turns that
  // into the sync-timeout report; otherwise 0.
  return g_FramesInFlight != 0 ? -1 : 0;
}

void RenderDevice_SetHalfOffset(int packetB) {
  RenderDevice_ViewportPacket* p = packetB ? g_Viewports[0].packetB : g_Viewports[0].packetA;
  if (p) sceGsSetHalfOffset(&p->draw, 2048, 2048, g_FieldFlag);
}

void RenderDevice_SendDrawPacket(int index) {
  const sceGifTag* tag = index & 1 ? &s_pDoubleBuffer->giftag1 : &s_pDoubleBuffer->giftag0;
  // QWC is the GIF tag's NLOOP (its low 15 bits) plus one for the tag itself. Channel 2 sends the
  // double buffer's own packet for this parity.
  HwWrite32(D2_QWC, static_cast<u32>(tag->tag & 0x7fff) + 1);
  HwWrite32(D2_MADR, host::EeAddress(tag));
  HwWrite32(D2_CHCR, 0x101);
}

void RenderDevice_PutDisplay(int index) { sceGsPutDispEnv(&s_pDoubleBuffer->disp[index & 1]); }

u64 RenderDevice_DisplayRegister(int index) { return s_pDoubleBuffer ? s_pDoubleBuffer->disp[index & 1].display : 0; }

void RenderDevice_ApplyScreenPosition() {
  // Each option step moves the display two units: a saved x of 100 with screenX 3 gives 106. Y is
  // the 11-bit field from bit 12, offset the same way by screenY, and both buffers get the same
  // result.
  const u64 dx = (s_SavedDisplay & 0xfff) + static_cast<u64>(2 * g_Options.screenX);
  const u64 dy = ((s_SavedDisplay >> 12) & 0x7ff) + static_cast<u64>(2 * g_Options.screenY);
  const u64 display = (s_SavedDisplay & ~u64{0x7fffff}) | (dx & 0xfff) | (dy & 0x7ff) << 12;
  s_pDoubleBuffer->disp[0].display = display;
  s_pDoubleBuffer->disp[1].display = display;
}

// Order of steps: close the chain, finish the scenes' synchronous update, then wait for the
// previous chain before anything is counted or flipped. The flip and the start of the new chain
// come last.
void RenderDevice_EndFrame(int waitVSync, int update) {
  RenderDevice_MarkFrameEnd();
  scn_Scene* scene = scn_Scene::Get();
  scene->UpdateSync(0, kRenderLayerCount - 1);
  if (RenderDevice_WaitDmaIdle() < 0) RenderDevice_ReportSyncTimeout();
  if (update) {
    scene->UpdateAsync(0, kRenderLayerCount - 1);
    // The monitor textures' base alternates between 0 and 2048 with the parity of the frames
    // counted so far.
    TextureManager_UpdateMonitorTextures(static_cast<s32>((g_FrameCount & 1) * 2048));
  }
  const u32 n = ++g_FrameCount;
  if (gfx_View* view = gfx_RenderQueue::GetCurrentView()) TextureManager_UpdateLodK(view->GetFov());
  inp_PadManager* pads = inp_PadManager::Get();
  pads->SendActuators(0);
  pads->SendActuators(1);

  if (waitVSync) {
    // On time: wait on the vsync semaphore and raise the detail factor by 0.05, capped at 1.0, so
    // 0.97 becomes 1.0.
    if (g_RenderDevice.lateFlag == 0) {
      g_RenderDevice.lateCount = 0;
      WaitSema(g_RenderDevice.vsyncSema);
      g_DetailFactor = g_DetailFactor + 0.05f > 1.0f ? 1.0f : g_DetailFactor + 0.05f;
    } else {
      // Late: wait for the T3 counter to change, then busy-loop lateBusyCount times with
      // interrupts off. Every third late frame drops detail by 0.25, floored at 0.1, so 1.0 falls
      // to 0.75, 0.5, 0.25 and then 0.1.
      const u32 line = ReadT3Count();
      while (ReadT3Count() == line) host_SpinWait();
      DI();
      for (volatile s32 i = 0; i < g_RenderDevice.lateBusyCount;) i = i + 1;
      EI();
      if (++g_RenderDevice.lateCount == 3) {
        g_RenderDevice.lateCount = 0;
        g_DetailFactor = g_DetailFactor - 0.25f < 0.1f ? 0.1f : g_DetailFactor - 0.25f;
      }
    }
    g_RenderDevice.lateFlag = 0;
  }

  // The half offset, the draw packet, the display switch and the queue swap all run while dmaSema
  // is held.
  WaitSema(g_RenderDevice.dmaSema);
  // With the new count n = 3 (odd), packet A gets the half offset and buffer 1's draw packet and
  // display are used; with n = 4, packet B and buffer 0.
  RenderDevice_SetHalfOffset((n & 1) == 0);
  RenderDevice_SendDrawPacket(static_cast<int>(n & 1));
  RenderDevice_PutDisplay(static_cast<int>(n & 1));
  gfx_RenderQueue::Swap();
  FlushCache(0);
  sceGsSyncPath(0, 0);
  SignalSema(g_RenderDevice.dmaSema);

  g_FramesInFlight = g_FramesInFlight + 1;
  Dma_StartChannel1(gfx_RenderQueue::GetPrologue());
  g_RenderDevice.frameOpen = 0;
  RenderDevice_ApplyScreenPosition();
}

void RenderDevice_DrawScreenMask() { gfx_RenderQueue::Call(s_pDepthClear); }

void RenderDevice_ClearScreen() { gfx_RenderQueue::Call(s_pBlackClear); }

// Appends a tint in 16 screen columns, each 32 wide, with ceil(layers / 8) full-height sprites per
// column at rising depths. For example, 10 layers give 2 sprites, 5 quadwords per column and a CNT
// of 5 + 16 x 6 + 1 = 102.
void RenderDevice_DrawTint(int layers, u32 rgb, int alpha, int blend, u32 z0) {
  const u32 sprites = layers > 0 ? (static_cast<u32>(layers) + 7) / 8 : 0;
  const u32 columnQwords = 1 + 2 * sprites;  // GIF tag and two XYZ2 writes a sprite
  // The state block (5), each column's VIF quadword and block, the closing quadword.
  const u32 qwc = 5 + 16 * (1 + columnQwords) + 1;
  u32* w = gfx_RenderQueue::Reserve(static_cast<int>(qwc) + 1);
  Store64(w, gfx::DmaTag(gfx::kDmaCnt, qwc, 0));
  w[2] = gfx::kVifStcycl44;
  w[3] = gfx::VifUnpackV4_32(5, 0, true);
  u64* q = reinterpret_cast<u64*>(w + 4);
  auto ad = [&q](u64 data, u32 reg) {
    q[0] = data;
    q[1] = reg;
    q += 2;
  };
  ad(gfx::GifTag(4, true, false, 0, 1), gfx::kGifRegsAd);
  ad(0x71001, gfx::kGsTest_1);                    // alpha NEVER keeping colour, depth GREATER
  ad(blend ? 0x44 : 0x48, gfx::kGsAlpha_1);       // (Cs - Cd) x As + Cd, or Cs x As + Cd
  ad(0x146, gfx::kGsPrim);                        // sprite, blended
  ad(rgb | static_cast<u64>(static_cast<u32>(alpha) & 0xff) << 24, gfx::kGsRgbaq);
  for (int i = 0; i < 16; ++i) {
    u32* v = reinterpret_cast<u32*>(q);
    v[0] = gfx::VifMscal(gfx::kVu1GsRegisterBlock);  // sends the block before
    v[1] = gfx::kVifNop;
    v[2] = gfx::kVifNop;
    v[3] = gfx::VifUnpackV4_32(columnQwords, 0, true);
    q += 2;
    ad(gfx::GifTag(2 * sprites, true, false, 0, 1), gfx::kGifRegsAd);
    // Depth rises by 2800, then by 4000, 5200 and so on, so the sprites sit at z0, z0 + 2800, z0 +
    // 6800.
    u32 z = z0;
    u32 step = 2800;
    for (u32 s = 0; s < sprites; ++s) {
      ad(gfx::ScreenXyz(32 * i, 0) | u64{z} << 32, gfx::kGsXyz2);
      ad(gfx::ScreenXyz(32 * i + 32, 512) | u64{z} << 32, gfx::kGsXyz2);
      z += step;
      step += 1200;
    }
  }
  // Each column's MSCAL sends the block before it, so this final MSCAL sends the last column's
  // block.
  u32* v = reinterpret_cast<u32*>(q);
  v[0] = gfx::VifMscal(gfx::kVu1GsRegisterBlock);
  v[1] = gfx::kVifStcycl13;
  v[2] = gfx::kVifNop;
  v[3] = gfx::kVifNop;
}

// Appends a REF to an existing GIF packet, sized as its first tag's NLOOP plus one quadword,
// preceded by a FLUSH and sent by DIRECT.
void RenderDevice_RefGifPacket(const void* packet) {
  const u32 qwc = static_cast<u32>(*static_cast<const u64*>(packet) & 0x7fff) + 1;
  u32* w = gfx_RenderQueue::Reserve(1);
  Store64(w, gfx::DmaTag(gfx::kDmaRef, qwc, gfx::DmaAddress(packet)));
  w[2] = gfx::kVifFlush;
  w[3] = gfx::kVifDirect | qwc;
}

// Walks a DMA chain from tag. Returns 1 at an END, a REFE, a RET at call depth 0 or a zero tag
// word. Returns 0 for an address outside 0x100000 to 0x8000000, an unknown tag ID, a third nested
// CALL, a misaligned or unknown VIF code, or a walk longer than the guard.
int RenderDevice_CheckChain(const void* tag, u32 flags, const char* dumpName) {
  (void)dumpName;  // the dump prints nothing
  u32 address = host::EeAddress(tag);
  u32 stack[2];
  int depth = 0;
  // A walk longer than the whole of console memory in tags has a loop.
  for (u32 guard = 0; guard < (host::kEeRamEnd / 16); ++guard) {
    if (address < 0x100000 || address >= 0x8000000) return 0;
    const auto* q = static_cast<const u32*>(host::EePointer(address, 16));
    if (!q) return 0;
    const u32 qwc = q[0] & 0xffff;
    const u32 id = (q[0] >> 28) & 7;
    const u32 addr = q[1] & 0x7fffffff;
    u32 next = address + 16;
    bool ends = false;
    switch (id) {
      case gfx::kDmaRef:
      case gfx::kDmaRefs: next = address + 16; break;
      case gfx::kDmaCall:
        if (depth == 2) return 0;
        // CALL pushes the quadword after its own data as the return address; at most two calls can
        // be nested.
        stack[depth++] = address + 16 + qwc * 16;
        next = addr;
        break;
      case gfx::kDmaCnt: next = address + 16 + qwc * 16; break;
      case gfx::kDmaNext: next = addr; break;
      case gfx::kDmaRet:
        if (depth == 0) {
          ends = true;
        } else {
          next = stack[--depth];
        }
        break;
      case gfx::kDmaRefe:
      case gfx::kDmaEnd: ends = true; break;
      default: return 0;
    }
    // The VIF codes: the tag's two words (unless skipped) and QWC x 4 words after it.
    const u32 words = qwc * 4 + 2;
    const auto* stream = static_cast<const u32*>(host::EePointer(address + 8, words * 4));
    if (!stream) return 0;
    u32 i = (flags & 0x10000) ? 2 : 0;
    while (i < words) {
      const u32 code = stream[i];
      const u32 cmd = (code >> 24) & 0x7f;
      const u32 num = (code >> 16) & 0xff;
      const u32 imm = code & 0xffff;
      const u32 byteAt = address + 8 + (i + 1) * 4;  // where the code's data starts
      u32 take = 1;
      switch (cmd) {
        case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
        case 0x10: case 0x11: case 0x13: case 0x14: case 0x15: case 0x17: take = 1; break;
        case 0x20: take = 2; break;
        case 0x30: case 0x31: take = 5; break;
        // MPG data must start on a 64-bit boundary and DIRECT data on a quadword boundary. A count
        // of 0 means 256 for MPG and 65536 for DIRECT.
        case 0x4a:
          if (byteAt % 8 != 0) return 0;
          take = 1 + 2 * (num == 0 ? 256 : num);
          break;
        case 0x50: case 0x51:
          if (byteAt % 16 != 0) return 0;
          take = 1 + 4 * (imm == 0 ? 65536 : imm);
          break;
        default:
          // Any other code must be an UNPACK (bits 0x60 set). Only V2-32, V3-32, V4-32 and V4-8
          // are accepted, each taking its word count from the format.
          if ((cmd & 0x60) != 0x60) return 0;
          switch (cmd & 0x0f) {
            case 0x4: take = 1 + 2 * (num == 0 ? 256 : num); break;   // V2-32
            case 0x8: take = 1 + 3 * (num == 0 ? 256 : num); break;   // V3-32
            case 0xc: take = 1 + 4 * (num == 0 ? 256 : num); break;   // V4-32
            case 0xe: take = 1 + (num == 0 ? 256 : num); break;       // V4-8
            default: return 0;                                          // S-32 and others
          }
      }
      i += take;
    }
    if (ends) return 1;
    if (id == gfx::kDmaEnd || q[0] == 0) return 1;
    address = next;
  }
  return 0;
}

// Prints the notice, then checks the queue's prologue chain with flags 0x7fff. The result is
// discarded and no file is written.
void RenderDevice_DumpChain() {
  std::printf("Saving DMA info to dma_dump.txt\n");
  RenderDevice_CheckChain(gfx_RenderQueue::GetPrologue(), 0x7fff, "host0:dma_dump.txt");
}

void RenderDevice_SyncPoint(const char* file, int line) {
  std::printf("SYNC: file:%s line:%d\n", file, line);
  sceGsSyncPath(0, 0);
}

void RenderDevice_ReportSyncTimeout() {
  HwWrite32(GIF_CTRL, 8);
  FatalErrorScreen(
      "Fatal - GS Sync Timeout:\nGIF_STAT: 0x%8x\nGIF_TAG0: 0x%8x\nGIF_TAG1: 0x%8x\nGIF_TAG2: 0x%8x\n"
      "GIF_TAG3: 0x%8x\nGIF_CNT:  0x%8x\nGIF_P3CNT: 0x%8x\nGIF_P3TAG: 0x%8x\n",
      HwRead32(GIF_STAT), HwRead32(GIF_TAG0), HwRead32(GIF_TAG1), HwRead32(GIF_TAG2), HwRead32(GIF_TAG3),
      HwRead32(GIF_CNT), HwRead32(GIF_P3CNT), HwRead32(GIF_P3TAG));
}

void RenderDevice_Shutdown() {
  RenderDevice_RemoveInterrupts();
  LoadingScreen_Shutdown();
  DeleteSema(g_RenderDevice.vsyncSema);
  DeleteSema(g_RenderDevice.dmaSema);
  DeleteSema(g_RenderDevice.loadingWakeSema);
  g_RenderDevice.vsyncSema = g_RenderDevice.dmaSema = g_RenderDevice.loadingWakeSema = -1;
  gfx_RenderQueue::ReleaseStatePackets();
}

// Resets every frame-cycle global and pointer to its start value without freeing it, then has the
// VIF sync thread, the loading screen and the texture registers forget the previous machine as
// well.
void RenderDevice_ForgetFrameCycle() {
  g_FieldFlag = 0;
  g_DetailFactor = 1.0f;
  g_FramesInFlight = 0;
  g_VblankCount = 0;
  g_RenderDevice = {0, 0, 1400, 0, -1, -1, -1};
  s_pDoubleBuffer = nullptr;
  s_SavedDisplay = 0;
  s_pDepthClear = s_pBlackClear = nullptr;
  s_pDrawEnv = nullptr;
  s_pMicrocode = nullptr;
  gfx_VifSyncThread::ForgetMachine();
  LoadingScreen_ForgetMachine();
  TextureManager_ForgetRegisters();
}
