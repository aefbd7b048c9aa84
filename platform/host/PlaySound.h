// --play-sound FILE: a sound file of the disc (an effect bank, .vag) played once on the
// I/O processor through the sound library when the program's entry has returned,
// before the machine stops; with --sound it lands in the WAV file after whatever the
// program made. (The program initialises the sound library while it starts, which
// resets the chip: the sound waits for the program so that nothing cuts it.)
//
// host: the console has no such thing; it lets a maintainer hear the sound processor,
// the library and the disc's sounds from the `game` program before the sound module
// plays them. The player stands in for a module: an I/O-processor thread that resets the
// library (sceSdInit), uploads the samples after the file's 64-byte header to sound
// memory 0x5100 with a voice transfer on channel 1, and keys on voice 0 of core 0 at the
// file's own rate, routed dry through core 1 at full volumes, until the voice has
// passed its last block (a one-shot's end, or a loop's first turn), then keys it off.
#pragma once

#include <string>

#include "platform/machine/MachineOptions.h"

namespace host::playsound {

// The boot's device reset: with options.playSound set, reads the file from the disc
// (false with a message naming it when the disc lacks it or it is no .vag file).
bool ResetAtBoot(const MachineOptions& options, std::string* error);

// On the main processor's main thread once the program's entry has returned: starts
// the player and waits until the sound has played (returns at once when none was asked
// for).
void PlayAndWait();

}  // namespace host::playsound
