// The race screens and the HUD on MAIN: one timing-table build of the session pause
// screen (22 rows with sector times, laid out and drawn into a frame's chain; the GS's
// drawing of the frame is not counted), one drawn frame of the cached table, and one
// frame of the one-player HUD. The HUD's disc files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMachine.h"
#include "core/console/con_Console.h"
#include "core/iop/iop_Modules.h"
#include "core/system/sys_StartUp.h"
#include "core/text/loc_StringTable.h"
#include "hud/Hud_StartUp.h"
#include "hud/hud_PlayerHud.h"
#include "hud/hud_Resources.h"
#include "hud/screens/scr_SessionPause.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "tools/font/FontWriter.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/hud/HudAtlas.h"
#include "tools/hud/RpmBarsWriter.h"
#include "tools/hud/ScreenBitmaps.h"
#include "tools/hud/TrackMaps.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"
#include "tools/strings/StringTableWriter.h"

namespace {

// A full qualifying field: 18 timed cars, 4 without a lap.
struct Field : scr_TimingSource {
  void TimingRows(std::vector<scr_TimingRow>& out) override {
    out.clear();
    for (int i = 0; i < 22; ++i) {
      scr_TimingRow r{};
      r.timed = i < 18;
      r.human = i == 5;
      r.carNumber = i + 1;
      std::snprintf(r.driver, sizeof r.driver, "D%02d", i);
      std::snprintf(r.team, sizeof r.team, "T%02d", i / 2);
      r.bestLap = r.timed ? 83000 + 431 * i : 0;
      r.laps = i % 12;
      for (int k = 0; k < 3; ++k) r.sectors[k] = 27000 + 97 * i + 13 * k;
      r.sectorState = i % 3;
      out.push_back(r);
    }
  }
  float TimeLeft() const override { return 754.0f; }
  float BestSector(int k) const override { return 27000.0f; }
  float Clock() const override { return 0.0f; }
};

template <typename Body>
void OnHudMachine(Body body) {
  iso::Tree disc;
  strings::AddLanguageFiles(disc);
  for (const font::FontDesign& design : font::DemoFonts()) font::AddFont(disc, design);
  hudfiles::AddHudBitmaps(disc);
  hudfiles::AddScreenBitmaps(disc);
  hudfiles::AddRpmBars(disc);
  disc.AddFile(hudfiles::TrackMapName(10), hudfiles::TrackMapBytes(10, circuit::Generate(10)));
  disc.AddFile("maps\\blobs.dmp", hudfiles::BlobBytes());
  mkdisc::AddIopModules(disc);
  RunBenchMachine("hud_screens", disc, [&] {
    Sys_StartUp();
    Render_StartUp();
    Hud_StartUp();
    iop_Modules::Get();
    con_Console::Get()->Init();
    if (Renderer::Get()->Init() != 1) return 1;
    loc_StringTable::Get()->LoadFile("Resource\\Languages.txt");
    body();
    return 0;
  });
}

void BM_TimingTableBuild(benchmark::State& state) {
  OnHudMachine([&] {
    scr_SessionPause screen(nullptr, new Field);
    screen.SetVisible(1);
    for (auto _ : state) {
      state.PauseTiming();
      Renderer::Get()->BeginScene();
      screen.Refresh();
      state.ResumeTiming();
      screen.Draw();
      state.PauseTiming();
      Renderer::Get()->EndScene();
      state.ResumeTiming();
    }
    screen.SetVisible(0);
  });
}
BENCHMARK(BM_TimingTableBuild)->Unit(benchmark::kMicrosecond);

void BM_TimingScreenCachedFrame(benchmark::State& state) {
  OnHudMachine([&] {
    scr_SessionPause screen(nullptr, new Field);
    screen.SetVisible(1);
    for (auto _ : state) {
      state.PauseTiming();
      Renderer::Get()->BeginScene();
      state.ResumeTiming();
      screen.Draw();
      state.PauseTiming();
      Renderer::Get()->EndScene();
      state.ResumeTiming();
    }
    screen.SetVisible(0);
  });
}
BENCHMARK(BM_TimingScreenCachedFrame)->Unit(benchmark::kMicrosecond);

// One frame of the one-player HUD at lap 2 of a race, both gap panels and the track map
// with four dots up: what the HUD builds into the frame's chain (the GS's drawing of the
// frame is not counted).
void BM_PlayerHudFrame(benchmark::State& state) {
  OnHudMachine([&] {
    hud_Resources::Get()->Preload();
    {
      hud_PlayerHud hud(10, 1);
      hud_PlayerHud::Readout& r = hud.m_Readout;
      r.speed = 27.8f;
      r.rpm = 10500.0f;
      r.maximumRpm = 18000.0f;
      r.gear = 3;
      r.fuel = 3.0f;
      r.fuelPerLap = 2.0f;
      r.sessionKind = 7;
      r.laps = 20;
      r.drivers = 10;
      r.carsRunning = 10;
      r.racePosition = 2;
      r.lapNumber = 2;
      r.lapStart = 90000;
      r.bestLap = 83456;
      r.partState = 0x2F;
      r.map.player = {1, 200.0f, 300.0f, 2, 0};
      r.map.leader = {1, -400.0f, 600.0f, 0, 0};
      r.map.ahead = {1, 100.0f, -200.0f, 1, 0};
      r.map.behind = {1, 500.0f, 100.0f, 3, 0};
      for (auto _ : state) {
        state.PauseTiming();
        // The gap records are cleared as their panels end: set them again each frame.
        r.raceMs = 95000;
        r.ahead = {"Castell", "BOREALIS", 1234, 0, 94000, 0};
        r.behind = {"Brevik", "ARCADIA", 2345, 0, 94000, 2};
        Renderer::Get()->BeginScene();
        state.ResumeTiming();
        hud.Draw();
        state.PauseTiming();
        Renderer::Get()->EndScene();
        state.ResumeTiming();
      }
    }
    hud_Resources::Get()->ReleaseAll();
  });
}
BENCHMARK(BM_PlayerHudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
