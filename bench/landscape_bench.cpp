// The landscape of a generated circuit (the first of the championship). BM_LandscapeCull
// culls its six trees in their bands and builds the frame's item list for views from
// points round the racing line; BM_LandscapeLoad loads the files and prepares the trees;
// BM_LandscapeFrame runs whole frames of a camera on the racing line: every layer, the
// frame end, and the machine drawing the chain.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "core/iop/iop_Modules.h"
#include "core/maths/math_Float.h"
#include "core/system/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/camera/cam_Manager.h"
#include "render/camera/cam_Rover.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "render/landscape/LandscapeRenderable.h"
#include "render/landscape/LandscapeTree.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/scene/scn_Scene.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/iso/IsoWriter.h"
#include "tools/landscape/LandscapeGenerator.h"
#include "tools/mkdisc/IopModules.h"

namespace {

// Circuit index handed both to circuit::Generate and to landscape::LandscapeFiles, so the files on
// the disc and the racing line that ViewAt reads come from the same generated circuit.
constexpr int kCircuit = 0;
// Number of camera places spread evenly along the racing line; the cull benchmark visits them in
// turn.
constexpr int kViews = 8;

// The circuit is generated once per process, on the first call, and the reference stays valid for
// the rest of the run; Stem, Disc and ViewAt all read this one copy.
const circuit::Circuit& Circuit() {
  static const circuit::Circuit c = circuit::Generate(kCircuit);
  return c;
}

// Path prefix handed to the scene's landscape loader, built from the circuit's name used twice, as
// in tracks\<name>\<name>.
std::string Stem() { return "tracks\\" + Circuit().name + "\\" + Circuit().name; }

const std::string& Disc() {
  // The image is written once per process, on the first call; every later RunMachine boots from
  // the same file. The process id in the name keeps benchmark processes running side by side from
  // writing over each other's image.
  static const std::string path = [] {
    iso::Tree tree;
    mkdisc::AddIopModules(tree);
    for (auto& [name, bytes] : landscape::LandscapeFiles(Circuit(), kCircuit)) tree.AddFile(name, std::move(bytes));
    const std::string p = "/tmp/bench_landscape_" + std::to_string(getpid()) + ".iso";
    iso::WriteImageFile(tree, iso::WriteOptions{}, p);
    return p;
  }();
  return path;
}

// A camera matrix 2 metres over racing-line point k of kViews, looking along the line.
Matrix44 ViewAt(int k) {
  // Find's result is dereferenced directly, so the circuit must have a "racingline" path with at
  // least one point.
  const std::vector<circuit::Point>& line = Circuit().Find("racingline")->points;
  // Multiplying before dividing keeps the integer split even: with 800 points and k = 3, at = 800
  // * 3 / 8 = 300, and the look-at point is 310.
  const std::size_t at = line.size() * static_cast<std::size_t>(k) / kViews;
  const circuit::Point& p = line[at];
  // Ten points ahead, wrapping to the start of the line near its end; for 800 points and at = 795,
  // q is point 5.
  const circuit::Point& q = line[(at + 10) % line.size()];
  Matrix44 m;
  // Yaw is atan2 of the x and z steps from p to q, so the matrix faces the way the line runs.
  Matrix44::RotationY(m, Float_Atan2(q.x - p.x, q.z - p.z));
  m.m[3][0] = p.x, m.m[3][1] = p.y + 2.0f, m.m[3][2] = p.z, m.m[3][3] = 1.0f;
  return m;
}

// Boots a machine from the shared disc and starts graphics, the system, rendering, the I/O
// modules, the console and the renderer, in that order, before body runs on the machine's main
// thread. The far distance is set to the generator's far Z before any landscape is loaded or
// drawn.
void RunMachine(const std::function<void()>& body) {
  host::MachineOptions options;
  options.disc = Disc();
  host::RunMachine(options, [&] {
    host::display::BootGraphics(options);
    Sys_StartUp();
    Render_StartUp();
    iop_Modules::Get();
    con_Console::Get()->Init();
    Renderer::Get()->Init();
    g_FarDistance = landscape::kFarZ;
    body();
    return 0;
  });
}

// Returns null when loading fails; the near and far bands are set only on a landscape that loaded.
LandscapeRenderable* LoadLandscape() {
  scn_Scene::Get()->LoadLandscape(Stem().c_str());
  LandscapeRenderable* l = scn_Scene::Get()->GetLandscape();
  if (l) {
    l->m_NearBand = landscape::kNearLOD;
    l->m_FarBand = landscape::kFarLOD;
  }
  return l;
}

void BM_LandscapeCull(benchmark::State& state) {
  RunMachine([&state] {
    LandscapeRenderable* l = LoadLandscape();
    // SkipWithError returns void, so this single line both marks the run as failed and leaves the
    // lambda.
    if (!l) return state.SkipWithError("the landscape does not load");
    std::vector<gfx_View*> views;
    for (int k = 0; k < kViews; ++k) {
      views.push_back(gfx_View_Create());
      // 0.5 and 1100 are the near and far distances; the same three numbers are given to the rover
      // camera in BM_LandscapeFrame.
      views.back()->SetPerspective(0.5f, 1100.0f, 0.4636476f);
      views.back()->SetMatrix(ViewAt(k));
    }
    int k = 0;
    double items = 0;
    for (auto _ : state) {
      // Each iteration culls for one view only, so eight iterations cover all the places once.
      l->Collect(views[static_cast<std::size_t>(k)]);
      items += LandscapeItem_Count();
      k = (k + 1) % kViews;
    }
    // kAvgIterations divides the summed item counts by the number of iterations, giving the
    // average list length per view.
    state.counters["items"] = benchmark::Counter(items, benchmark::Counter::kAvgIterations);
    for (gfx_View*& v : views) gfx_View_Destroy(&v);
  });
}
BENCHMARK(BM_LandscapeCull)->Unit(benchmark::kMicrosecond);

void BM_LandscapeLoad(benchmark::State& state) {
  RunMachine([&state] {
    for (auto _ : state) {
      if (!LoadLandscape()) return state.SkipWithError("the landscape does not load");
      // Freeing the landscape and flushing the scene's free list inside the loop means each
      // iteration loads into a scene that has no landscape.
      scn_Scene::Get()->FreeLandscape();
      Scene_FlushFreeList();
    }
  });
}
BENCHMARK(BM_LandscapeLoad)->Unit(benchmark::kMillisecond);

void BM_LandscapeFrame(benchmark::State& state) {
  RunMachine([&state] {
    if (!LoadLandscape()) return state.SkipWithError("the landscape does not load");
    const Matrix44 at = ViewAt(1);
    // Yaw is recovered from the matrix's third row, which ViewAt rotated to point along the line.
    const float yaw = Float_Atan2(at.m[2][0], at.m[2][2]);
    cam_Rover* camera =
        new cam_Rover(Vec3{at.m[3][0], at.m[3][1], at.m[3][2]}, yaw, 0.05f, 0.0f, 0.5f, 1100.0f, 0.4636476f);
    cam_Manager* manager = cam_Manager::Get();
    manager->Add(camera);
    manager->Select(camera);
    for (auto _ : state) {
      // A fixed step of 1/60 s, so every iteration advances the camera by the same amount of time.
      manager->Update(1.0f / 60.0f);
      manager->RenderFrame();
      manager->PostRender();
    }
    // The camera is taken out of the manager before it is deleted.
    manager->Remove(camera);
    delete camera;
    scn_Scene::Get()->FreeLandscape();
  });
}
BENCHMARK(BM_LandscapeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
