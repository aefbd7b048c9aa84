/*
 * Wraps DMA channels 9 and 8 for copies into and out of the scratchpad. Each copy waits for its
 * own channel to go idle, writes the scratchpad start register, then sends a normal-mode transfer
 * of the given quadword count. It also keeps a scene pointer cached by Mesh_CacheScene and timing
 * totals; Spr_ForgetMachine zeroes both.
 */
#include "render/device/Spr_Scratchpad.h"

#include <cstdio>

#include "platform/dma/libdma.h"
#include "platform/ee/eekernel.h"
#include "platform/hwreg/HwRegisters.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_Scene.h"

namespace {

constexpr int kToScratchpad = 9;
constexpr int kFromScratchpad = 8;

scn_Scene* s_Scene = nullptr;

struct TimingStats {
  s32 count;
  s32 total;  // sum of sample / 100
  s32 best;   // 0 = unset
  s32 worst;  // 0 = unset
};
TimingStats s_Timing{};

}  // namespace

void Spr_WaitIn() { sceDmaSync(sceDmaGetChan(kToScratchpad), 0, 1000); }

void Spr_WaitOut() { sceDmaSync(sceDmaGetChan(kFromScratchpad), 0, 1000); }

void Spr_CopyIn(const void* source, u32 scratchpadAddress, int quadwords) {
  // Writes the data cache back before the channel reads main memory, so the DMA sees what the CPU
  // last stored.
  FlushCache(0);
  Spr_WaitIn();
  // The mask keeps the offset inside the 16 KB area, so 0x70000100 and 0x100 both give 0x100.
  HwWrite32(D9_SADR, scratchpadAddress & 0x3fff);
  sceDmaSendN(sceDmaGetChan(kToScratchpad), source, quadwords);
}

void Spr_CopyOut(u32 scratchpadAddress, void* destination, int quadwords) {
  Spr_WaitOut();
  HwWrite32(D8_SADR, scratchpadAddress & 0x3fff);
  sceDmaSendN(sceDmaGetChan(kFromScratchpad), destination, quadwords);
}

void Mesh_SetLitTransform(const Matrix44& matrix, const Matrix44& lightDirections, const Matrix44& lightColours) {
  gfx_RenderQueue::SetTransformAndLights(matrix, lightDirections, lightColours, 1, 1);
}

void Mesh_SetLitTransformMode(const Matrix44& matrix, const Matrix44& lightDirections, const Matrix44& lightColours,
                              int mode) {
  // Any mode other than 1 passes variant 0.
  gfx_RenderQueue::SetTransformAndLights(matrix, lightDirections, lightColours, 1, mode == 1 ? 1 : 0);
}

void Mesh_CacheScene() { s_Scene = scn_Scene::Get(); }

scn_Scene* Mesh_GetCachedScene() { return s_Scene; }

void Timing_AddSample(int sample) {
  s_Timing.count += 1;
  // Only whole hundreds are summed, so the average is printed with "00" appended. A sample of
  // 12345 adds 123 and shows as 12300.
  s_Timing.total += sample / 100;
  if (s_Timing.best == 0 || sample < s_Timing.best) s_Timing.best = sample;
  if (s_Timing.worst == 0 || s_Timing.worst < sample) s_Timing.worst = sample;
  // This holds at counts 200, 300 and so on; count 100 itself prints nothing.
  if (s_Timing.count > 100 && s_Timing.count % 100 == 0) {
    std::printf("\nAv Time %i00\n", s_Timing.total / s_Timing.count);
    std::printf("best    %i\n", s_Timing.best);
    std::printf("worst   %i\n", s_Timing.worst);
  }
}

void Spr_ForgetMachine() {
  s_Scene = nullptr;
  s_Timing = TimingStats{};
}
