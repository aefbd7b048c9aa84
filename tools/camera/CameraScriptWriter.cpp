/*
 * Builds the script text one value a line: the three framing numbers, the position count, then
 * each pair's position and letters. Every pair is checked before its text is appended, so invalid
 * input throws and no text is returned.
 */
#include "tools/camera/CameraScriptWriter.h"

#include <cstdio>
#include <stdexcept>

namespace camera {

std::string CameraScriptText(const CameraScript& script) {
  std::string text;
  char line[64];
  for (float f : script.framing) {
    // %g drops trailing zeros: 8.0 prints as "8" and 0.6 as "0.6".
    std::snprintf(line, sizeof line, "%g\n", static_cast<double>(f));
    text += line;
  }
  text += std::to_string(script.positions) + "\n";
  for (const ScriptPair& pair : script.pairs) {
    if (pair.position < 0 || pair.position >= script.positions)
      throw std::invalid_argument("camera script: position " + std::to_string(pair.position) + " out of range");
    if (pair.letters.empty() || pair.letters.size() > 255)
      throw std::invalid_argument("camera script: letters line empty or over 255 characters");
    for (char c : pair.letters) {
      // The cast makes bytes of 128 and over test as large values whether char is signed or not.
      if (c == '\n' || c == '\r' || static_cast<unsigned char>(c) >= 0x80)
        throw std::invalid_argument("camera script: letters line holds a line end");
    }
    text += std::to_string(pair.position) + "\n" + pair.letters + "\n";
  }
  return text;
}

}  // namespace camera
