// The render device's frame cycle in virtual time, as every drawing loop of the game
// runs it: RenderDevice_BeginFrame, the scene's draw into plain and synchronised
// layers, RenderDevice_EndFrame paced to the vertical blank, with the VIF sync thread
// taking each synchronised layer on the chain's behalf. Reported: host time per frame
// and the machine's hand-overs per frame (each a switch between host threads: the
// main thread, the sync thread, the driver).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchMachine.h"
#include "core/console/con_Console.h"
#include "core/memory/mem_Heap.h"
#include "core/system/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/Render_StartUp.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_Scene.h"
#include "render/scene/scn_SceneObject.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"

namespace {

// A GIF packet in console memory (GIF tag, A+D) that draws one untextured sprite.
const void* SpritePacket(int x0, int y0, int x1, int y1, u32 colour) {
  u64* q = static_cast<u64*>(Mem_AllocAligned(5 * 16, 16));
  const u64 words[10] = {gfx::GifTag(4, true, false, 0, 1), gfx::kGifRegsAd,
                         6, gfx::kGsPrim,
                         colour, gfx::kGsRgbaq,
                         gfx::ScreenXyz(x0, y0), gfx::kGsXyz2,
                         gfx::ScreenXyz(x1, y1), gfx::kGsXyz2};
  for (int i = 0; i < 10; ++i) q[i] = words[i];
  return q;
}

// One sprite in its layer, drawn every frame, and an update each frame end.
class Layer : public scn_Renderable, public scn_SceneObject {
 public:
  explicit Layer(int layer)
      : scn_Renderable(layer), scn_SceneObject(layer), m_Packet(SpritePacket(16 * layer, 0, 16 * layer + 16, 64, 0x80402010)) {}
  void Draw() override { RenderDevice_RefGifPacket(m_Packet); }
  void Update() override {}

 private:
  const void* m_Packet;
};

void BM_FrameCycleHandOvers(benchmark::State& state) {
  // The system start-up reboots the I/O processor from the disc: a disc of its modules.
  iso::Tree disc;
  mkdisc::AddIopModules(disc);
  RunBenchMachine("frame_cycle", disc, [&] {
    Sys_StartUp();
    Render_StartUp();
    con_Console::Get()->Init();
    if (RenderDevice_Init() != 1) {
      state.SkipWithError("the render device did not start");
      return 1;
    }
    // A plain layer and the synchronised layers the game's objects use.
    std::vector<std::unique_ptr<Layer>> layers;
    for (int layer : {0, 1, 2, 12, 13, 16}) layers.push_back(std::make_unique<Layer>(layer));
    std::uint64_t frames = 0;
    const host::HandOverCount before = host::HandOvers();
    for (auto _ : state) {
      RenderDevice_BeginFrame();
      scn_Scene::Get()->DrawLayers(nullptr, 0, kRenderLayerCount - 1);
      RenderDevice_EndFrame(1, 1);
      ++frames;
    }
    const host::HandOverCount after = host::HandOvers();
    const auto perFrame = [frames](std::uint64_t n) { return static_cast<double>(n) / static_cast<double>(frames); };
    state.counters["hand-overs/frame"] = perFrame(after.handOvers - before.handOvers);
    state.counters["wake-ups/frame"] = perFrame(after.wakeUps - before.wakeUps);
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
    layers.clear();
    RenderDevice_WaitDmaIdle();
    return 0;
  });
}
BENCHMARK(BM_FrameCycleHandOvers)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
