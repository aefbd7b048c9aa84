// One full front-end frame on MAIN: input events, frame begin, the backdrop, the noise
// page, the screen page with its flags, the button prompts, frame end (the chain drawn by
// the GS model). The demo disc's front-end files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/BenchMachine.h"
#include "core/system/sys_StartUp.h"
#include "core/text/loc_StringTable.h"
#include "frontend/FrontEnd_StartUp.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_TexturePack.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "platform/display/Display.h"
#include "platform/host/Host.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/device/Render_StartUp.h"
#include "tools/frontend/FrontEndDisc.h"
#include "tools/iso/IsoWriter.h"
#include "tools/mkdisc/IopModules.h"
#include "tools/strings/StringTableWriter.h"

namespace {

void BM_FrontEndFrame(benchmark::State& state) {
  iso::Tree disc;
  strings::AddLanguageFiles(disc);
  fedata::AddFrontEndData(disc, std::vector<fedata::Outline>(17, fedata::Outline{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}));
  mkdisc::AddIopModules(disc);  // the system start-up reboots the I/O processor from the disc
  RunBenchMachine("frontend", disc, [&] {
    Sys_StartUp();
    Render_StartUp();
    FrontEnd_StartUp();
    if (RenderDevice_Init() != 1) return 1;
    fe_RegisterGadgets();
    loc_StringTable::Get()->LoadFile("Resource\\Languages.txt");
    FEGFont::Init();
    fe_LoadTexturePack();
    const char* failed = nullptr;
    if (!fe_BuildPages(&failed)) return 2;
    for (auto _ : state) fe_Frame(fe_Tick);
    fe_ReleasePages();
    return 0;
  });
}
BENCHMARK(BM_FrontEndFrame)->Unit(benchmark::kMillisecond);

}  // namespace
