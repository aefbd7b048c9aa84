#include "render/device/gfx_VifSyncThread.h"

#include <atomic>

#include "platform/ee/MakeSema.h"
#include "platform/ee/eekernel.h"
#include "platform/hwreg/HwRegisters.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/RenderDevice.h"
#include "render/device/gfx_LoadingScreen.h"
#include "render/scene/scn_Scene.h"

namespace {

constexpr u32 kVifResume = 8;  // VIF1_FBRST.STC
constexpr u64 kCsrField = 1u << 13;

gfx_VifSyncThread* s_pThread = nullptr;
s32 s_LayerSemas[kRenderLayerCount];
bool s_LayerSemasMade = false;
int s_VifHandlerId = -1;
int s_VblankHandlerId = -1;

void EndHandler() { std::atomic_thread_fence(std::memory_order_seq_cst); }

}  // namespace

gfx_VifSyncThread::gfx_VifSyncThread() : sys_Thread(kPriorityClass) {}

gfx_VifSyncThread::~gfx_VifSyncThread() {
  if (s_LayerSemasMade) {
    for (s32& sema : s_LayerSemas) {
      if (sema >= 0) DeleteSema(sema);
      sema = -1;
    }
    s_LayerSemasMade = false;
  }
  if (m_WakeSema >= 0) DeleteSema(m_WakeSema);
  m_WakeSema = -1;
}

int gfx_VifSyncThread::LayerSemaphore(int layer) {
  if (!s_LayerSemasMade || !scn_ValidLayer(layer)) return -1;
  return s_LayerSemas[layer];
}

gfx_VifSyncThread* gfx_VifSyncThread::Instance() { return s_pThread; }

void gfx_VifSyncThread::ForgetMachine() {
  s_pThread = nullptr;
  s_LayerSemasMade = false;
  s_VifHandlerId = -1;
  s_VblankHandlerId = -1;
}

void gfx_VifSyncThread::Run() {
  for (int layer = 0; layer < kRenderLayerCount; ++layer)
    s_LayerSemas[layer] = g_SyncLayers[layer] ? MakeSema(1, 1) : -1;
  s_LayerSemasMade = true;
  // host: the wake semaphore keeps one signal (maximum 1, not 0). On the console the
  // DMA needs time to reach the next layer's mark, so the thread is always back in its
  // wait when the VIF1 handler signals; here DMA runs in no time and may reach that mark
  // at the kernel call that starts the wait, and a dropped signal would leave VIF1
  // stopped for good. One signal is enough: VIF1 stays stopped at a layer's begin mark
  // until this thread resumes it, so at most one layer is pending.
  m_WakeSema = MakeSema(0, 1);
  m_Stop = 0;
  while (!m_Stop) {
    WaitSema(m_WakeSema);
    if (m_Stop) break;
    const int sema = LayerSemaphore(m_PendingLayer);
    if (sema >= 0) WaitSema(sema);
    HwWrite32(VIF1_FBRST, kVifResume);
  }
}

void gfx_VifSyncThread::Stop() {
  m_Stop = 1;
  if (m_WakeSema >= 0) SignalSema(m_WakeSema);
  Join();
}

int RenderDevice_VifInterrupt(int cause) {
  if (cause != INTC_VIF1) return s_VifHandlerId;
  const u32 mark = HwRead32(VIF1_MARK);
  const u32 layer = mark & 0xfff;
  switch (mark & 0xf000) {
    case kMarkFrameEnd:
      HwWrite32(VIF1_FBRST, kVifResume);
      g_FramesInFlight = g_FramesInFlight - 1;
      break;
    case kMarkLayerBegin:
      if (s_pThread && s_pThread->m_WakeSema >= 0 && gfx_VifSyncThread::LayerSemaphore(layer) >= 0) {
        s_pThread->m_PendingLayer = static_cast<s32>(layer);
        iSignalSema(s_pThread->m_WakeSema);
        iRotateThreadReadyQueue(0);
      } else {
        // No semaphore for this layer: nothing to wait for.
        HwWrite32(VIF1_FBRST, kVifResume);
      }
      break;
    case kMarkLayerEnd: {
      const int sema = gfx_VifSyncThread::LayerSemaphore(layer);
      if (sema >= 0) iSignalSema(sema);
      HwWrite32(VIF1_FBRST, kVifResume);
      break;
    }
    default:
      // Plain stops, and any code the render core does not emit.
      HwWrite32(VIF1_FBRST, kVifResume);
      break;
  }
  EndHandler();
  return s_VifHandlerId;
}

int RenderDevice_VblankInterrupt(int cause) {
  if (cause != INTC_VBLANK_S) return s_VblankHandlerId;
  SemaParam status{};
  if (g_RenderDevice.vsyncSema >= 0 && iReferSemaStatus(g_RenderDevice.vsyncSema, &status) >= 0 &&
      status.wait_threads > 0)
    iSignalSema(g_RenderDevice.vsyncSema);
  g_RenderDevice.lateFlag = 1;
  g_VblankCount = g_VblankCount + 1;
  g_FieldFlag = (HwRead64(GS_CSR) & kCsrField) == 0 ? 1 : 0;
  if (LoadingScreen_IsRunning() && g_RenderDevice.loadingWakeSema >= 0) {
    iSignalSema(g_RenderDevice.loadingWakeSema);
    iRotateThreadReadyQueue(0);
  }
  EndHandler();
  return s_VblankHandlerId;
}

void RenderDevice_InstallInterrupts() {
  s_VifHandlerId = AddIntcHandler(INTC_VIF1, RenderDevice_VifInterrupt, -1);
  EnableIntc(INTC_VIF1);
  s_VblankHandlerId = AddIntcHandler(INTC_VBLANK_S, RenderDevice_VblankInterrupt, -1);
  EnableIntc(INTC_VBLANK_S);
  s_pThread = new gfx_VifSyncThread;
  s_pThread->Start();
}

void RenderDevice_RemoveInterrupts() {
  DisableIntc(INTC_VIF1);
  DisableIntc(INTC_VBLANK_S);
  if (s_VifHandlerId >= 0) RemoveIntcHandler(INTC_VIF1, s_VifHandlerId);
  if (s_VblankHandlerId >= 0) RemoveIntcHandler(INTC_VBLANK_S, s_VblankHandlerId);
  s_VifHandlerId = s_VblankHandlerId = -1;
  if (s_pThread) {
    s_pThread->Stop();
    delete s_pThread;
    s_pThread = nullptr;
  }
}
