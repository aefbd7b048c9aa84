// The car view's eye: one UpdateEye of the chase view (mode 0) on the track surface of a
// generated circuit. Off the surface (a car beyond the wall of the main straight) every
// eye tried misses it, so the angle search swings the eye through half a turn each way
// (about 316 tries, each a surface lookup from the car's hint); on the track the first
// try lands.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMachine.h"
#include "core/console/con_Console.h"
#include "core/files/io_MemoryStream.h"
#include "core/iop/iop_Modules.h"
#include "core/maths/Matrix44.h"
#include "core/system/sys_StartUp.h"
#include "hud/Hud_StartUp.h"
#include "hud/hud_CarView.h"
#include "hud/hud_ViewedCar.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "server/physics/col_TrackSurface.h"
#include "server/race/Server_StartUp.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/font/FontWriter.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"
#include "tools/track/SurfaceWriter.h"

namespace {

// A car at a place of the surface, moving forward at 40 m/s; the eye's surface test is
// the client car's: a lookup from the car's surface hint.
struct BenchCar : hud_ViewedCar {
  Matrix44 matrix = Matrix44::kIdentity;
  int hint = -1;
  hud_CarView* view = nullptr;

  const Matrix44& ViewMatrix() const override { return matrix; }
  Vec4 ViewVelocity() const override { return Vec4{0.0f, 0.0f, 40.0f, 0.0f}; }
  float ViewSpeed() const override { return 40.0f; }
  float ViewForwardAcceleration() const override { return 2.0f; }
  int ViewStateWord() const override { return 0; }
  int ViewOverTrack(Vec4& point) const override { return col_TrackSurface::Get()->HeightAtFrom(point, hint) ? 1 : 0; }
  int ViewAidKind() const override { return -1; }
  int ViewAidSide() const override { return 0; }
  int ViewFlag6() const override { return 0; }
  int ViewSoundId() const override { return 0; }
  int ViewInCar() const override { return 0; }
  void SetInCar(int) override {}
  int ViewGhost() const override { return 0; }
  int ViewShown() const override { return 1; }
  int ViewTeamNumber() const override { return 1; }
  void SetCarView(hud_CarView* v) override { view = v; }
  hud_CarView* CarView() const override { return view; }
  float ViewClientTime() const override { return 0.0f; }
  int ViewIntroOver() const override { return 1; }
};

// Runs body on a machine with the HUD up and circuit 0's surface loaded; x is the car's
// place across the main straight at 600 m along it (facing along it), given the
// straight's outer wall.
void OnCircuit(benchmark::State& state, float (*across)(float wall)) {
  iso::Tree disc;
  mkdisc::AddIopModules(disc);
  font::AddDemoFonts(disc);
  const circuit::Circuit c = circuit::Generate(0);
  std::vector<std::uint8_t> surface = track::SurfaceFileBytes(c.surface);
  RunBenchMachine("camera", disc, [&] {
    Sys_StartUp();
    Render_StartUp();
    Server_StartUp();
    Hud_StartUp();
    iop_Modules::Get();
    con_Console::Get()->Init();
    Renderer::Get()->Init();
    io_MemoryStream stream(surface.data(), static_cast<int>(surface.size()), false);
    if (!col_TrackSurface::Get()->Read(&stream, "sod")) {
      state.SkipWithError("the circuit's surface does not read");
      return 1;
    }
    // The outer wall beside the straight: the last x at 600 m that a lookup finds.
    const float z = 600.0f;
    float wall = 0.0f;
    while (col_TrackSurface::Get()->Locate(-1, wall - 0.5f, z) >= 0) wall -= 0.5f;
    BenchCar car;
    car.matrix.m[3][0] = across(wall);
    car.matrix.m[3][2] = z;
    car.hint = col_TrackSurface::Get()->Locate(-1, wall + 1.0f, z);
    hud_CarView view("player", &car, 0, 512);
    view.SetViewMode(0);
    for (auto _ : state) {
      view.UpdateEye();
      benchmark::DoNotOptimize(view.GetEye());
    }
    return 0;
  });
}

void BM_ChaseEyeOffTheTrack(benchmark::State& state) {
  OnCircuit(state, [](float wall) { return wall - 6.0f; });
}
BENCHMARK(BM_ChaseEyeOffTheTrack)->Unit(benchmark::kMicrosecond);

void BM_ChaseEyeOnTheTrack(benchmark::State& state) {
  OnCircuit(state, [](float) { return 0.0f; });
}
BENCHMARK(BM_ChaseEyeOnTheTrack)->Unit(benchmark::kMicrosecond);

}  // namespace
