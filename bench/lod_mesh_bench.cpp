// LOD meshes in a race-sized scene: 22 cars of four parts and 100 trackside props, all
// in view. BM_LodMeshChain builds what layers 8, 10 and 11 append to one view's chain
// (levels, budgets and the visible list; the groups' uploads and list calls; the chrome
// passes); BM_LodMeshFrame runs whole frames of the camera: every layer, the frame end,
// and the machine drawing the chain.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "core/iop/iop_Modules.h"
#include "core/system/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/camera/cam_Manager.h"
#include "render/camera/cam_Rover.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "render/mesh/LodMeshGroup.h"
#include "render/mesh/LodMeshInstance.h"
#include "render/mesh/LodMeshListRenderable.h"
#include "render/mesh/LodMeshRenderable.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"
#include "tools/model/CarModels.h"

namespace {

// Twenty-two cars, two per team, so the team stems run from 0 to 10.
constexpr int kCars = 22;
constexpr int kProps = 100;

// Same one-per-process disc as the landscape bench, holding the I/O modules and the demo models in
// place of landscape files.
const std::string& Disc() {
  static const std::string path = [] {
    iso::Tree tree;
    mkdisc::AddIopModules(tree);
    model::AddDemoModels(tree);
    const std::string p = "/tmp/bench_lod_mesh_" + std::to_string(getpid()) + ".iso";
    iso::WriteImageFile(tree, iso::WriteOptions{}, p);
    return p;
  }();
  return path;
}

// Rotates about Y by yaw and sets x, z and the w of the translation row; y is left as RotationY
// sets it.
Matrix44 At(float x, float z, float yaw) {
  Matrix44 m;
  Matrix44::RotationY(m, yaw);
  m.m[3][0] = x, m.m[3][2] = z, m.m[3][3] = 1.0f;
  return m;
}

// The scene: two cars of each team on a grid in front of the camera at the origin,
// props in rows beside and behind them.
struct Scene {
  // Each car gets its own group with one instance per part. Across is (c % 2) * 3 - 1.5, so ±1.5
  // m, and along is 6 + 5 * (c / 2): car 0 stands at (-1.5, 6) and car 21 at (1.5, 56).
  Scene() {
    for (int c = 0; c < kCars; ++c) {
      const std::string stem = model::CarModelStem(c / 2);
      groups.push_back(new LodMeshGroup);
      for (const char* part : model::kCarParts) {
        LodMeshInstance* instance = new LodMeshInstance((stem + part).c_str(), 0);
        instance->SetMatrix(At(static_cast<float>(c % 2) * 3.0f - 1.5f, 6.0f + 5.0f * static_cast<float>(c / 2), 0.1f),
                            0.0f);
        instance->m_Swap = c % 2;
        groups.back()->Add(instance);
        instances.push_back(instance);
      }
    }
    // All props share one final group.
    groups.push_back(new LodMeshGroup);
    for (int p = 0; p < kProps; ++p) {
      // The prop model cycles through the first three entries of model::kProps. Sides alternate,
      // with x = ±(6 + p % 5), between 6 and 10 m out, and z = 4 + 3 * (p / 2); prop 99 stands at
      // z = 151.
      LodMeshInstance* instance = new LodMeshInstance(model::kProps[static_cast<std::size_t>(p % 3)], 0);
      const float side = p % 2 ? 1.0f : -1.0f;
      instance->SetMatrix(At(side * (6.0f + static_cast<float>(p % 5)), 4.0f + 3.0f * static_cast<float>(p / 2), 0.0f),
                          0.0f);
      groups.back()->Add(instance);
      instances.push_back(instance);
    }
  }
  // Scene owns both lists: groups are deleted first, then every instance.
  ~Scene() {
    for (LodMeshGroup* g : groups) delete g;
    for (LodMeshInstance* i : instances) delete i;
  }
  std::vector<LodMeshGroup*> groups;
  std::vector<LodMeshInstance*> instances;
};

// Same start-up sequence as the landscape bench, without setting the far distance.
void RunScene(const std::function<void()>& body) {
  host::MachineOptions options;
  options.disc = Disc();
  host::RunMachine(options, [&] {
    host::display::BootGraphics(options);
    Sys_StartUp();
    Render_StartUp();
    iop_Modules::Get();
    con_Console::Get()->Init();
    Renderer::Get()->Init();
    body();
    return 0;
  });
}

void BM_LodMeshChain(benchmark::State& state) {
  RunScene([&state] {
    Scene scene;
    gfx_View view;
    view.SetFar(1000.0f);
    // Detail factor 1, so the level choice runs at this factor on every iteration.
    g_DetailFactor = 1.0f;
    LodMeshListRenderable* list = LodMeshListRenderable::Get();
    std::size_t bytes = 0;
    for (auto _ : state) {
      gfx_RenderQueue::SetView(&view);
      // The cursor is recorded before the three draws so that their difference is this iteration's
      // bytes; it is taken before Swap.
      const u8* start = gfx_RenderQueue::GetCursor();
      list->Draw();
      LodMeshRenderable::Get()->Draw();
      list->GetFx().Draw();
      bytes = static_cast<std::size_t>(gfx_RenderQueue::GetCursor() - start);
      gfx_RenderQueue::Swap();
    }
    // chain_bytes is the last iteration's count, not a sum over iterations.
    state.counters["chain_bytes"] = static_cast<double>(bytes);
    // Read after the loop, so visible reflects the final iteration's visible list.
    state.counters["visible"] = static_cast<double>(LodMeshListRenderable::GetVisibleList().size());
  });
}
BENCHMARK(BM_LodMeshChain)->Unit(benchmark::kMicrosecond);

void BM_LodMeshFrame(benchmark::State& state) {
  RunScene([&state] {
    Scene scene;
    // Camera 2 m above the origin with yaw 0, the same placement the grid and prop positions are
    // laid out against; far distance 1000 matches the chain benchmark's view.
    cam_Rover* camera = new cam_Rover(Vec3{0.0f, 2.0f, 0.0f}, 0.0f, 0.1f, 0.0f, 0.5f, 1000.0f, 0.4636476f);
    cam_Manager* manager = cam_Manager::Get();
    manager->Add(camera);
    manager->Select(camera);
    for (auto _ : state) {
      manager->Update(1.0f / 60.0f);
      manager->RenderFrame();
      manager->PostRender();
    }
    manager->Remove(camera);
    delete camera;
  });
}
BENCHMARK(BM_LodMeshFrame)->Unit(benchmark::kMillisecond);

}  // namespace
