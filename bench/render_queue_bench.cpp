// Chain building: packets built by the packet builder and CALLed from the render
// queue, with a program selection and a transform upload per object, as a frame of
// the game builds them. Reported as packets per second.
#include <benchmark/benchmark.h>

#include "core/maths/Matrix44.h"
#include "core/memory/mem_Heap.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"

namespace {

constexpr int kObjectsPerFrame = 200;

void BuildFrame(gfx_PacketBuilder* b, const Matrix44& m) {
  b->SwapHalves();
  for (int i = 0; i < kObjectsPerFrame; ++i) {
    gfx_RenderQueue::SetTransform(m, i & 1, (i >> 1) & 1);
    b->Begin(0, 1);
    b->BeginTag();
    b->BeginGsRegs(0);
    b->SetZTest(1);
    b->SetSpritePrim(1, 0);
    b->AddRect(i, i, i + 16, i + 16, 0x80808080u);
    b->SetZTest(3);
    b->EndGsRegs();
    b->BeginBatch(6, 1);
    for (int v = 0; v < 6; ++v) b->AddVertex({{float(v), float(i), 1, 1}, v, 2, 3, 4, 0.5f, 0.5f});
    b->EndBatch();
    b->EndTag();
    b->End();
    gfx_RenderQueue::CallProgramPacket(b->GetPacket().address, i & 1);
  }
  gfx_RenderQueue::Swap();
}

void BM_ChainBuilding(benchmark::State& state) {
  host::RunMachine(host::MachineOptions{}, [&state] {
    Mem_StartUp();
    Render_StartUp();
    gfx_RenderQueue::Allocate(240000);
    gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
    const Matrix44 m = Matrix44::kIdentity;
    for (auto _ : state) BuildFrame(b, m);
    state.SetItemsProcessed(state.iterations() * kObjectsPerFrame);
    return 0;
  });
}
BENCHMARK(BM_ChainBuilding)->Unit(benchmark::kMicrosecond);

}  // namespace
