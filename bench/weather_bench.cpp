// The weather: one frame of the controller in rain (the timeline, a cloud image row, the
// tint, the wetness and the dome's colours), and the three noise maps built from the
// weather's random source. The demo disc's sky files, with the I/O processor's modules.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/BenchMachine.h"
#include "core/console/con_Console.h"
#include "core/iop/iop_Modules.h"
#include "core/maths/Vector.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/sys_StartUp.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"
#include "tools/sky/SkyTextures.h"
#include "world/sky/sky_NoiseMaps.h"
#include "world/weather/World_StartUp.h"
#include "world/weather/wx_Profiles.h"
#include "world/weather/wx_Random.h"
#include "world/weather/wx_Weather.h"

namespace {

float s_Clock = 0.0f;

template <typename Body>
void OnMachine(Body body) {
  iso::Tree disc;
  mkdisc::AddIopModules(disc);
  sky::AddSkyFiles(disc);
  RunBenchMachine("weather", disc, [&] {
    Sys_StartUp();
    Render_StartUp();
    World_StartUp();
    iop_Modules::Get();
    con_Console::Get()->Init();
    Renderer::Get()->Init();
    body();
    return 0;
  });
}

void BM_WeatherFrame(benchmark::State& state) {
  OnMachine([&state] {
    g_GameMode = 0;
    g_Options.weather = 5;
    wx_GenerateProfiles(wx_GetProfiles());
    wx_Weather::SetRaceClock([] { return s_Clock; });
    wx_Weather* weather = wx_Weather::Get();
    weather->Start(nullptr, Vec4{-1000, 0, -1000, 1}, Vec4{1000, 80, 1000, 1});
    for (auto _ : state) {
      s_Clock += 1.0f / 60.0f;
      weather->Update();
    }
    wx_Weather::Destroy();
  });
}
BENCHMARK(BM_WeatherFrame)->Unit(benchmark::kMicrosecond);

void BM_NoiseMapsBuild(benchmark::State& state) {
  host::RunMachine(host::MachineOptions{}, [&state] {
    Sys_StartUp();
    World_StartUp();
    wx_RandomRestore(2001, 0);
    for (auto _ : state) {
      benchmark::DoNotOptimize(sky_NoiseMaps::Get()->GetMap(0));
      sky_NoiseMaps::Destroy();
    }
    return 0;
  });
}
BENCHMARK(BM_NoiseMapsBuild)->Unit(benchmark::kMillisecond);

}  // namespace
