// The game's boot in virtual time, headless: the European start-up pages (web address,
// legal page, the first press-start page), the language choice, the memory-card check
// (no card: go on without one), the press-start page and MAIN, until MAIN has stood idle
// for a moment and the front end hands over. A pad plugged in by the input script is
// worked as a player would: accept on the language and card screens, "yes" to going on
// without a card, start on the press-start page.
//
// Reported per boot: machine_s, the machine time the boot took; x_real_time, machine
// time over the wall time it took (the start-up pages hold for fixed numbers of vertical
// blanks, so a boot is never faster than its machine time on a console); x_cpu_time,
// machine time over the processor time of every host thread (the same figure on a machine
// shared with other work); peak_host_MB,
// the process's peak resident memory so far (the host's memory at peak).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/BenchProcess.h"
#include "core/iop/iop_Modules.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Region.h"
#include "core/system/sys_StartUp.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_ScreenBootCardCheck.h"
#include "frontend/screens/fe_ScreenLanguage.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "game/app/Game_StartUp.h"
#include "game/app/game_FrontEnd.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "platform/inputscript/InputScript.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadHost.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"
#include "tools/strings/StringTableWriter.h"
#include "world/weather/World_StartUp.h"

namespace {

constexpr u16 kStart = 0x0008;
constexpr u16 kCross = 0x4000;
constexpr u16 kRight = 0x0020;

// The screen the pad works on: 1 language, 2 card check, 3 a press-start prompt.
int Screen() {
  if (const fe_Gadget* page = fe_StepPage()) return page->child ? 3 : 0;
  if (g_ScreenHandler == fe_ScreenLanguage) return 1;
  if (g_ScreenHandler == fe_ScreenBootCardCheck || g_ScreenHandler == fe_ScreenPopup) return 2;
  return 0;
}

int s_Shown = 0;
unsigned long long s_Since = 0;

// At every pad library call: a press held for two fields every eight once a screen has
// stood for 40 fields.
void WorkPad() {
  host::script::ApplyDueCues();
  host::HostCodeScope scope;
  const int screen = Screen();
  const unsigned long long field = host::FieldCount();
  if (screen != s_Shown) {
    s_Shown = screen;
    s_Since = field;
  }
  const unsigned long long age = field - s_Since;
  u16 held = 0;
  if (screen != 0 && age >= 40 && age % 8 < 2) {
    if (screen == 1) held = kCross;
    if (screen == 2) held = g_ScreenHandler == fe_ScreenPopup && g_PopupAnswer == 0 ? kRight : kCross;
    if (screen == 3) held = kStart;
  }
  host::pad::SetButtons(0, held);
}

// The process's processor time (every host thread, user and system), in seconds.
void BM_BootToMainMenu(benchmark::State& state) {
  iso::Tree disc;
  strings::AddLanguageFiles(disc);
  fedata::AddFrontEndData(disc);
  mkdisc::AddIopModules(disc);
  const std::string stem = "/tmp/bench_boot_" + std::to_string(getpid());
  iso::WriteImageFile(disc, iso::WriteOptions{}, stem + ".iso");
  if (FILE* f = std::fopen((stem + ".pads").c_str(), "w")) {
    std::fputs("0 pad 0 attach 7\n", f);
    std::fclose(f);
  }
  double machineSeconds = 0, wallSeconds = 0, cpuSeconds = 0;
  int boots = 0;
  for (auto _ : state) {
    host::MachineOptions options;
    options.disc = stem + ".iso";
    options.inputScript = stem + ".pads";
    options.maxSeconds = 120;
    s_Shown = 0;
    int demoRace = -1;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    double fields = 0;
    const host::RunResult r = host::RunMachine(options, [&] {
      host::display::BootGraphics(options);
      Sys_StartUp();
      Render_StartUp();
      World_StartUp();
      Game_StartUp();
      iop_Modules::Get();
      if (Renderer::Get()->Init() != 1) return 1;
      g_Region = 0;
      host::pad::SetCueHook(&WorkPad);
      mc_Manager::Start();
      Game_BootFrontEnd();
      // MAIN idles a moment, then the front end hands over to the attract race.
      g_AttractFrames = 20;
      fe_Run();
      demoRace = g_DemoRace;
      fields = static_cast<double>(host::FieldCount());
      return 0;
    });
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    if (r.status != 0 || demoRace != 1) {
      state.SkipWithError(("the boot did not reach MAIN: " + r.text).c_str());
      break;
    }
    machineSeconds += fields / 60.0;
    wallSeconds += wall;
    cpuSeconds += cpu;
    ++boots;
  }
  std::remove((stem + ".iso").c_str());
  std::remove((stem + ".pads").c_str());
  if (boots > 0) {
    state.counters["machine_s"] = machineSeconds / boots;
    state.counters["x_real_time"] = wallSeconds > 0 ? machineSeconds / wallSeconds : 0;
    state.counters["x_cpu_time"] = cpuSeconds > 0 ? machineSeconds / cpuSeconds : 0;
  }
  state.counters["peak_host_MB"] = PeakHostMegabytes();
}
BENCHMARK(BM_BootToMainMenu)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
