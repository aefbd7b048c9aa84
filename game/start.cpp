// The host process's entry: the start routine stands for the console's loader and runs
// GameMain as the main thread of the machine.
#include "game/app/Game_StartUp.h"
#include "game/app/main.h"
#include "platform/host/Host.h"

namespace {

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
