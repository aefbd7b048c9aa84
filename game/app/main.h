// The program's entry on the main processor. The host's start routine calls it on the
// main thread of the machine, with the program's own arguments only.
#pragma once

// The program's status when an argument or a command line was refused (an unknown
// argument or command, a command's usage, a value a variable does not take). The host's
// own statuses (platform/machine/Machine.h) are 2 and above.
inline constexpr int kExitCommandLineRefused = 1;

// 0 when the program ran to its end, kExitCommandLineRefused when its command line was
// refused.
int GameMain(int argc, char* argv[]);
