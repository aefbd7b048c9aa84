// The skinned figures of a podium-sized crowd: 40 "podiumskin" figures playing their
// animations, each frame advanced by the animation clock, evaluated into the node tree
// and deformed into its packets; and one step of the 256 x 256 FLIC animation (decode
// and texture update). The demo disc's own files, read from the pack.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMachine.h"
#include "core/console/con_Console.h"
#include "core/files/fs_FileSystem.h"
#include "core/files/io_MemoryStream.h"
#include "core/system/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "render/flic/FlicPlayer.h"
#include "render/model/Animation.h"
#include "render/model/Model.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/scene/scn_DeferredRelease.h"
#include "tools/flic/FlicWriter.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"
#include "tools/mkdisc/PackArchive.h"
#include "tools/rig/DemoFigures.h"
#include "bench/BenchIterations.h"

namespace {

constexpr int kFigures = 40;

// Runs body on a machine whose disc holds the demo figures in the pack.
template <typename Body>
void OnMachine(Body body) {
  iso::Tree disc;
  wad::PackWriter pack;
  rig::AddDemoSkins(pack);
  mkdisc::AddPackArchive(disc, pack);
  mkdisc::AddIopModules(disc);  // the system start-up reboots the I/O processor from the disc
  RunBenchMachine("model_skin", disc, [&] {
    Sys_StartUp();
    Render_StartUp();
    con_Console::Get()->Init();
    Renderer::Get()->Init();
    fs_FileSystem::Get().AddArchive(mkdisc::kPackArchiveName);
    body();
    return 0;
  });
}

void BM_SkinnedFigures(benchmark::State& state) {
  OnMachine([&state] {
    Mesh_SetTextureFolder("podium\\");
    g_MeshShareByName = 1;
    std::vector<ModelInfo*> figures;
    for (int i = 0; i < kFigures; ++i) {
      ModelInfo* m = Model_Load("podiumskin", "podiumskin", 0, 1);
      Anim_Switch(m, i % 3, kAnimLoop);
      figures.push_back(m);
    }
    for (auto _ : state) {
      Anim_AdvanceClock();
      for (ModelInfo* m : figures) {
        Model_Update(m);
        Model_UpdateSkin(m);
      }
    }
    state.SetItemsProcessed(state.iterations() * kFigures);
    for (ModelInfo* m : figures) Model_Destroy(m);
    Model_CloseDescription();
  });
}
BENCHMARK(BM_SkinnedFigures)->Unit(benchmark::kMicrosecond);

// One play of the demo animation (72 steps) per iteration; reported per step.
void BM_FlicStep256(benchmark::State& state) {
  std::vector<std::uint8_t> file = flic::FlicFileBytes(256, 256, flic::DemoAnimation(), flic::Options{});
  OnMachine([&state, &file] {
    int steps = 0;
    for (auto _ : state) {
      state.PauseTiming();
      auto* player = new FlicPlayer(new io_MemoryStream(file.data(), static_cast<int>(file.size()), false));
      state.ResumeTiming();
      for (int i = 0; i < player->GetFrames(); ++i) player->Step();
      steps += player->GetFrames();
      state.PauseTiming();
      delete player;
      Scene_FlushFreeList();
      gfx_PacketBuilder::Get()->SwapHalves();  // as every frame start does
      state.ResumeTiming();
    }
    state.SetItemsProcessed(steps);
  });
}
BENCHMARK(BM_FlicStep256)->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(40));

}  // namespace
