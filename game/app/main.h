// The program's entry on the main processor. The host's start routine calls it on the
// main thread of the machine, with the program's own arguments only.
#pragma once

int GameMain(int argc, char* argv[]);
