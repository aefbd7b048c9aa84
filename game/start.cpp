// The host process's entry: the start routine stands for the console's loader and runs
// GameMain as the main thread of the machine.
#include "core/system/sys_StartUp.h"
#include "game/app/Game_StartUp.h"
#include "game/app/main.h"
#include "render/device/Render_StartUp.h"
#include "server/race/Server_StartUp.h"
#include "world/weather/World_StartUp.h"
#include "platform/host/Host.h"

namespace {

// The module start-ups that run before GameMain, in this order, on the main thread
// (never in C++ static constructors: they may make kernel calls and allocate console
// memory): the core's list, the renderer's, the trackside world's, the server's, then
// the game's own.
void RunModuleStartups() {
  Sys_StartUp();
  Render_StartUp();
  World_StartUp();
  Server_StartUp();
  Game_StartUp();
}

int Main(int argc, char** argv) {
  RunModuleStartups();
  return GameMain(argc, argv);
}

// The program's own arguments, for --help.
constexpr const char* kProgramHelp =
    "program arguments:\n"
    "  QRTJ..., QRTU...              an argument holding a product code sets the region\n"
    "                                (Japan, America)\n"
    "  -journal, -batch              record the input journal, or play it back\n"
    "  +COMMAND [WORDS...]           run a console command once the game is up; its\n"
    "                                words run to the next \"+\" (for example\n"
    "                                \"+runsession 600\": a race session of 600 frames)\n";

}  // namespace

int main(int argc, char* argv[]) { return host::Start(argc, argv, Main, kProgramHelp); }
