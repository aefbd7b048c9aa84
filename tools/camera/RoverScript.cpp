/*
 * Holds the rover's console script as a fixed string and adds it to a disc tree under
 * kRoverScriptName.
 */
#include "tools/camera/RoverScript.h"

namespace camera {

std::string_view RoverScript() {
  return "// The free flying camera: units a second at full stick or while a key is held.\n"
         "rover::speed 40\n";
}

void AddRoverScript(iso::Tree& tree) { tree.AddFile(kRoverScriptName, RoverScript()); }

}  // namespace camera
