// The drawn machine of the race pictures: the demo disc's Melbourne with everything a
// race draws (the circuit and its landscape, the cars, the sky, particles and start
// lights, the fonts and the HUD's and car view's bitmaps), booted with its display,
// the game's start-up lists run and the application drawing.
#pragma once

#include <functional>
#include <string>

#include "platform/gs/Gs.h"

namespace testgame {

// The disc image, written once per test process.
const std::string& DemoDiscImage();

// Runs body on the drawn machine, pads plugged into ports 0 and 1 from the first field
// (no buttons pressed), so that the players' control schemes stay bound and the race
// runs on. The session body leaves is ended afterwards.
void OnDemoMachine(const std::function<void()>& body);

// The frame on the screen now.
host::gs::Picture ShownNow();

// The last frame drawn, once it has been shown.
host::gs::Picture Shown();

}  // namespace testgame
