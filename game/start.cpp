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
    "                                words run to the next \"+\"; with commands the\n"
    "                                program runs them in order and ends\n"
    "\n"
    "console commands and variables for the command line:\n"
    "  +runsession FRAMES [TRACK CARS [player]]   a race session of FRAMES frames\n"
    "  +play MODE TRACK [DRIVER [PLAYERS|SESSIONS]]\n"
    "                                one race of the mode loop (0 single race, 5 quick race,\n"
    "                                3 or 4 a race weekend)\n"
    "  +frontend [PASSES]            the front end from the start-up screens, then races\n"
    "  +quickrace, +quickrace2, +singlerace, +demorace, +timeattack   the race runners\n"
    "  +weather SETTING [SECONDS [TRACK]], +playsound EFFECT, +rainlevel LEVEL\n"
    "  +at FRAME LINE                run the console line at a display frame\n"
    "  +region europe|usa|japan      the region (America until set)\n"
    "  +numcars N (1-22), +autopilot 0|1, +racesteps N (0-60), +fastforward N (1-60),\n"
    "  +steeringwheel 0|1            the race's field and the developer's helpers\n"
    "  +source_wad NAME, +source_dir DIR   more file sources of the disc\n";

}  // namespace

int main(int argc, char* argv[]) { return host::Start(argc, argv, Main, kProgramHelp); }
