// Layer synchronisation: the interrupt handlers of the render device and the VIF sync
// thread.
//
// The frame's chain runs while the next frame is built, and the objects of nine layers
// rewrite packets that the running chain still CALLs. For those layers the hardware and
// the main thread take turns on one semaphore per layer: the chain brackets each such
// layer's packets with VIF MARK stops, the VIF1 interrupt hands the layer to the sync
// thread, which takes the layer's semaphore on the DMA's behalf before VIF1 may read the
// layer, and the scene's synchronised update takes the same semaphore while it rewrites
// the layer's objects.
//
// MARK codes (the 16-bit value VIF1 holds when it stops on the interrupt bit):
//   0x1000         the frame's chain is finished: resume; frames in flight - 1
//   0x5000 + layer a synchronised layer begins: the sync thread takes its semaphore,
//                  then resumes VIF1
//   0x6000 + layer the layer ends: its semaphore is released; resume
//   0x7000         plain stop: resume
// Any other code is resumed as well (the render core emits none), so a stray mark can
// never leave VIF1 stopped for good.
//
// The vertical-blank handler paces the frames, keeps the field flag and wakes the
// loading screen once per field while it runs.
#pragma once

#include "core/system/sys_Thread.h"
#include "platform/ee/eetypes.h"

inline constexpr u32 kMarkFrameEnd = 0x1000;
inline constexpr u32 kMarkLayerBegin = 0x5000;
inline constexpr u32 kMarkLayerEnd = 0x6000;
inline constexpr u32 kMarkStop = 0x7000;

class gfx_VifSyncThread : public sys_Thread {
 public:
  static constexpr int kPriorityClass = 6;

  gfx_VifSyncThread();
  // Deletes the layer semaphores and the wake semaphore.
  ~gfx_VifSyncThread() override;
  void Run() override;
  // stop = 1, SignalSema (wake), join.
  void Stop();

  // The semaphore of a synchronised layer (count 1, maximum 1), -1 for any other layer
  // or before the thread has run.
  static int LayerSemaphore(int layer);
  // The thread the handlers talk to, null when none is installed.
  static gfx_VifSyncThread* Instance();
  // host: forgets the previous machine's thread and semaphores.
  static void ForgetMachine();

  int m_WakeSema = -1;
  volatile s32 m_PendingLayer = 0;
  volatile s32 m_Stop = 0;
};

// Installs the VIF1 handler (cause 5) and the vertical-blank-start handler (cause 2),
// enables both causes, and creates and starts the sync thread.
void RenderDevice_InstallInterrupts();
// Disables both causes, removes both handlers and stops and deletes the sync thread.
void RenderDevice_RemoveInterrupts();
int RenderDevice_VifInterrupt(int cause);
int RenderDevice_VblankInterrupt(int cause);
