// The particle manager in a full field: 22 cars' effects (88 tyre smokes, 22 sparks, 22
// water sprays, 44 exhaust flames, 22 tail-light flares) all emitting in view, each
// frame every effect's update, the manager's update and its draw into the render queue.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMachine.h"
#include "core/console/con_Console.h"
#include "core/iop/iop_Modules.h"
#include "core/maths/Matrix44.h"
#include "core/system/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"
#include "tools/particle/ParticleTextures.h"
#include "world/particles/part_Manager.h"
#include "world/weather/World_StartUp.h"

namespace {

// Set-up, the timed frames and the tear-down all run inside the one machine run, and the callback
// returns 0 once the manager and the view are gone.
void BM_ParticleFrame(benchmark::State& state) {
  iso::Tree disc;
  mkdisc::AddIopModules(disc);
  particle::AddParticleTextures(disc);
  RunBenchMachine("particles", disc, [&] {
    Sys_StartUp();
    Render_StartUp();
    World_StartUp();
    iop_Modules::Get();
    con_Console::Get()->Init();
    Renderer::Get()->Init();
    // A 512 x 512 view with near plane 0.5 and far plane 1000; the eye at (0, 2, -8) looks along
    // +z, toward where the cars are placed.
    gfx_View* view = gfx_View_Create();
    view->SetViewport(0, 0, 512, 512);
    view->SetPerspective(0.5f, 1000.0f, kDefaultFov);
    Matrix44 eye;
    Matrix44::FromForwardUp(eye, Vec4{0.0f, 0.0f, 1.0f, 0.0f}, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    Matrix44::SetRow(eye, 3, Vec4{0.0f, 2.0f, -8.0f, 1.0f});
    view->SetMatrix(eye);
    gfx_RenderQueue::SetView(view);

    part_Manager* m = part_Manager::Get();
    std::vector<part_TyreSmoke*> smokes;
    std::vector<part_Sparks*> sparks;
    std::vector<part_ExhaustFlame*> flames;
    std::vector<part_LightFlare*> lights;
    std::vector<Matrix44> cars;
    for (int c = 0; c < 22; ++c) {
      Matrix44 car = Matrix44::kIdentity;
      // Car c stands at x = -1.5 for even c and +1.5 for odd c, with z = 1.2 c; for example, c = 5
      // gives (1.5, 0.3, 6.0), and the field reaches z = 25.2.
      Matrix44::SetRow(car, 3, Vec4{static_cast<float>(c % 2) * 3.0f - 1.5f, 0.3f, static_cast<float>(c) * 1.2f, 1.0f});
      cars.push_back(car);
      for (int w = 0; w < 4; ++w) {
        // The second argument is set for the first car only.
        part_TyreSmoke* smoke = m->SpawnTyreSmoke(1, c == 0);
        Matrix44 wheel = car;
        // Wheels 0 and 1 are at the front (z + 1.5) and 2 and 3 at the rear (z - 1.3); odd wheels
        // sit at x + 0.8; for example, w = 3 gives (+0.8, -1.3) from the car.
        wheel.m[3][0] += w % 2 ? 0.8f : -0.8f;
        wheel.m[3][2] += w < 2 ? 1.5f : -1.3f;
        smoke->SetTransform(wheel);
        smoke->SetActive(1);
        smokes.push_back(smoke);
      }
      // The sparks, flares and flames get their transforms and activity each frame in the timed
      // loop rather than here.
      part_Sparks* s = m->SpawnSparks();
      sparks.push_back(s);
      part_WaterSpray* spray = m->SpawnWaterSpray();
      spray->SetSpeed(40.0f);
      spray->SetTransform(car, Vec4{0.0f, 0.0f, -0.85f, 1.0f});
      spray->SetActive(1);
      for (int e = 0; e < 2; ++e) flames.push_back(m->SpawnExhaustFlame());
      lights.push_back(m->SpawnLightFlare());
      lights.back()->SetMode(1);
    }
    int frame = 0;
    for (auto _ : state) {
      for (int c = 0; c < 22; ++c) {
        sparks[static_cast<std::size_t>(c)]->SetTransform(cars[static_cast<std::size_t>(c)], Vec4{0.0f, 0.0f, -1.25f, 1.0f}, 0.05f);
        // The sparks stop for one frame in every 20 (frames 0, 20, 40 and so on).
        sparks[static_cast<std::size_t>(c)]->SetActive(frame % 20 != 0);
        lights[static_cast<std::size_t>(c)]->SetTransform(cars[static_cast<std::size_t>(c)], Vec4{0.0f, 0.3f, -1.685f, 1.0f});
        for (int e = 0; e < 2; ++e) {
          part_ExhaustFlame* flame = flames[static_cast<std::size_t>(2 * c + e)];
          flame->SetTransform(cars[static_cast<std::size_t>(c)], Vec4{e ? 0.2f : -0.2f, 0.4f, -2.0f, 1.0f});
          // Every 30 frames each flame is switched off and straight back on within the same frame.
          if (frame % 30 == 0) flame->SetActive(0), flame->SetActive(1);
        }
      }
      // Each effect is updated first, then the manager's update, then its draw into the queue,
      // then the queue swap.
      for (part_TyreSmoke* s : smokes) s->Update();
      for (part_Sparks* s : sparks) s->Update();
      for (part_ExhaustFlame* f : flames) f->Update();
      for (part_LightFlare* l : lights) l->Update();
      m->Update();
      m->Draw();
      gfx_RenderQueue::Swap();
      ++frame;
    }
    // The queue is told to forget the view before the view is destroyed.
    part_Manager::Destroy();
    gfx_RenderQueue::ForgetView(view);
    gfx_View_Destroy(&view);
    return 0;
  });
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
