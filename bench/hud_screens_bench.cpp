// The race screens on MAIN: one timing-table build of the session pause screen (22 rows
// with sector times, laid out and drawn into a frame's chain; the GS's drawing of the
// frame is not counted), and one drawn frame of the cached table. The HUD's disc files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "core/iop/iop_Modules.h"
#include "core/system/sys_StartUp.h"
#include "core/text/loc_StringTable.h"
#include "hud/Hud_StartUp.h"
#include "hud/screens/scr_SessionPause.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "tools/font/FontWriter.h"
#include "tools/hud/HudAtlas.h"
#include "tools/hud/ScreenBitmaps.h"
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
  mkdisc::AddIopModules(disc);
  const std::string path = "/tmp/bench_hud_screens_" + std::to_string(getpid()) + ".iso";
  iso::WriteImageFile(disc, iso::WriteOptions{}, path);
  host::MachineOptions options;
  options.disc = path;
  host::RunMachine(options, [&] {
    host::display::BootGraphics(options);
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
  std::remove(path.c_str());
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

}  // namespace
