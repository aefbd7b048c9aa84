// The engine core's module start-ups, run in order on the main thread of every fresh
// machine before the program's entry: the heap (forgets any previous machine's), the
// game clock, the thread pool (which also sets the main thread's priority to 32), the
// CD file reader, the pack decompressor's window, the file system, the input event
// system with the pad and wheel managers, the I/O processor's start-up (so the next
// iop_Modules::Get prepares the fresh one), the console with its pools, the string
// tables, the random generator's seed, the region and the options record.
// No static constructor makes a kernel call or takes console memory; this list does.
// The layers above have start-up lists of their own, which the start routine runs
// after this one (the renderer's Render_StartUp, then the game's): the core knows
// nothing of them, and a layer above reaches into the core only through the hooks it
// offers (the event system's quit hook).
#pragma once

void Sys_StartUp();
