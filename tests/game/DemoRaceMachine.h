// The drawn machine of the race pictures: the demo disc's Melbourne with everything a
// race draws (the circuit and its landscape, the cars, the sky, particles and start
// lights, the fonts and the HUD's and car view's bitmaps), booted with its display,
// the game's start-up lists run and the application drawing.
#pragma once

#include <functional>
#include <string>

#include "platform/gs/Gs.h"

class race_GrandPrix;

namespace testgame {

// The disc image, written once per test process.
const std::string& DemoDiscImage();

// Runs body on the drawn machine, pads plugged into ports 0 and 1 from the first field
// (no buttons pressed), so that the players' control schemes stay bound and the race
// runs on. The session body leaves is ended afterwards.
void OnDemoMachine(const std::function<void()>& body);

// A race on the demo disc's Melbourne of the field's first `cars` drivers, started on
// the server as far as its controlled cars and views (not run yet): the drivers from
// place playerSlot on are this client's players 0 to players - 1, in a race of
// gameType (5, a quick race, unless given). nullptr (a failed test) if the disc has no
// Melbourne. The caller deletes the race after its session.
race_GrandPrix* StartMelbourneRace(int cars, int playerSlot, int players = 1, int gameType = 5);

// Gives the started race its green light: the rules started, the race started on the
// server and its simulation resumed (nothing run yet: the caller ticks).
void GoRace();

// The frame on the screen now.
host::gs::Picture ShownNow();

// The last frame drawn, once it has been shown.
host::gs::Picture Shown();

}  // namespace testgame
