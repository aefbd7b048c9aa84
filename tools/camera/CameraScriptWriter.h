// Writes the race director's camera scripts ("tracks\cameras\cam<track>.txt"), plain
// text, one value a line: three framing sizes (the game reads and ignores them), the
// number of positions, then per pair the position and its line of shot letters.
#pragma once

#include <string>
#include <vector>

namespace camera {

struct ScriptPair {
  int position = 0;
  std::string letters;  // at most 255 characters, no line break, not empty
};

struct CameraScript {
  float framing[3] = {8.0f, 3.0f, 0.6f};
  int positions = 0;
  std::vector<ScriptPair> pairs;
};

// The file's text. Throws std::invalid_argument for a pair whose position lies outside
// 0 .. positions - 1 or whose letters are empty, too long, hold a line break or a byte
// of 128 or more (which would end the line).
std::string CameraScriptText(const CameraScript& script);

}  // namespace camera
