// The program's own traces: lines its developers print for tests and debugging (a
// menu's rows and the row chosen, a race chosen in the front end, a session begun, a
// lap timed, the sound module's speech events), beyond the debug output the program
// was written to give. They are printed only when asked for, with the host option
// --traces (MachineOptions::traces), so that a plain run prints the program's own
// debug lines, its answers to the commands a person gave and its warnings, and nothing
// else.
//
// Both processors read the one switch: the game on the main processor and the sound
// module on the I/O processor (which links nothing of the game). A trace is printed
// where it is made, behind the switch:
//
//   if (host::TracesOn()) std::printf("Pause menu: action %d\n", code);
#pragma once

namespace host {

// True when the run asked for the program's own traces.
bool TracesOn();
// Set at each boot from the machine's options; tests outside a machine may set it.
void SetTraces(bool on);

}  // namespace host
