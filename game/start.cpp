// The host process's entry: the start routine stands for the console's loader and runs
// GameMain as the main thread of the machine.
#include "game/app/Game_StartUp.h"
#include "game/app/main.h"
#include "platform/host/Host.h"

namespace {

// Main is the routine handed to host::Start, which runs it as the main thread of the machine; its
// result is GameMain's result.
int Main(int argc, char** argv) {
  // Runs the module start-up routines before any GameMain code. Start-ups that reset state left
  // from an earlier machine in the same process therefore finish before the game reads that state.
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
    "                                words run to the next \"+\"\n"
    "\n"
    "commands that only set values (+region, +numcars, +autopilot, +racesteps,\n"
    "+fastforward, +steeringwheel and the other variables but +debug; +source_wad,\n"
    "+source_dir, +at, +con::alias, +con::bind, +con::unbind) run first, and the game\n"
    "then goes on with those values from its start-up screens, as it does without\n"
    "commands. With a command that runs something (a session, a race, a play, the\n"
    "front end, +debug, +quit, any other command) the program runs the commands in\n"
    "order and ends.\n"
    "\n"
    "languages: the region chooses them. America (the default) plays in American\n"
    "English and has no language page; +region europe boots to a page of English,\n"
    "German, French, Italian, Spanish and Finnish, +region japan to one of Japanese\n"
    "and English (up and down choose, cross accepts). The options have no language\n"
    "row: the language is chosen at each start.\n"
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

// host::Start receives the arguments, the routine to run as the main thread and kProgramHelp, the
// text printed for --help. main returns whatever host::Start returns. In the help text, a product
// code in any argument sets the region, -journal records the input journal and -batch plays it
// back, and each +COMMAND runs a console command with the words up to the next "+". Commands that
// only set values leave the normal start-up screens in place; any other command makes the program
// run its commands in order and end.
int main(int argc, char* argv[]) { return host::Start(argc, argv, Main, kProgramHelp); }
