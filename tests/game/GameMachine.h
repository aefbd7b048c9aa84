// The machine the game's tests run on: a disc with the race data, the cars (shapes,
// models and wheels) and one generated circuit, started up as the game starts.
#pragma once

#include <functional>

#include "platform/host/Host.h"

namespace testgame {

struct DiscContents {
  bool hudFiles = false;  // the fonts and the HUD's pictures too
  bool sounds = false;    // the sound module's banks, music and engine loops too
  bool cardIcon = false;  // the memory-card icon that every save copies
  int secondCircuit = -1; // a second circuit beside circuit c (-1: none)
  bool tvBitmaps = false;  // the TV presentation's bitmaps (the captions') too
};

// Runs body on a machine whose disc holds the race data, the cars and circuit c: every
// start-up list, the console, the pack archive and the renderer are up, and the
// computer drivers' and lap trackers' track-event handlers registered. stem names the
// disc image. The circuits have their landscapes, as on the demo disc. Test failures
// inside body fail the machine's run; the run is expected to end with status (a stop
// such as the fatal error screen's is checked through it) and its result is returned.
host::RunResult OnGameMachine(int c, const char* stem, const std::function<void()>& body, DiscContents contents = {},
                              int status = 0);

// Runs body on a lighter machine: the disc holds only the I/O processor's software (the
// pad manager starts its modules); the system, render, world and game start-up lists run
// and the console is initialised. stem names the disc image.
void OnStartedMachine(const char* stem, const std::function<void()>& body);

}  // namespace testgame
