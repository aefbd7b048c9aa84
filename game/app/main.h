// The program's entry on the main processor. The host's start routine calls it on the
// main thread of the machine, with the program's own arguments only.
#pragma once

// The program's status when an argument or a command line was refused (an unknown
// argument or command, a command's usage, a value a variable does not take). The host's
// own statuses (platform/machine/Machine.h) are 2 to 7.
inline constexpr int kExitCommandLineRefused = 1;
// The program's status when a race or session that a command line ran did not end
// within its race-time limit (the front end's own loop goes back to the front end).
inline constexpr int kExitRaceTimeLimit = 8;

// 0 when the program ran to its end, kExitCommandLineRefused when its command line was
// refused, kExitRaceTimeLimit when a race or session it ran passed its time limit.
int GameMain(int argc, char* argv[]);
