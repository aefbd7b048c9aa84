// The rover's console script "rover_cvars.ini", which a rover made with explicit
// settings runs: the settings of the free flying camera on the demo disc.
#pragma once

#include <string_view>

#include "tools/iso/IsoTree.h"

namespace camera {

inline constexpr const char* kRoverScriptName = "rover_cvars.ini";

// The script's text.
std::string_view RoverScript();

// Adds "rover_cvars.ini" to the disc's root.
void AddRoverScript(iso::Tree& tree);

}  // namespace camera
