/*
 * Formats (x, y) pairs as lines of text, with a tab between the two numbers and each formatted by
 * std::to_chars.
 */
#include "tools/track/FunctionCurveWriter.h"

#include <charconv>

namespace track {

namespace {

void PutNumber(std::string& out, float f) {
  char buffer[32];
  // With no format given, to_chars writes the shortest text that reads back as the same float, for
  // example "0.1" for 0.1f; 32 bytes hold any float.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
  out.append(buffer, result.ptr);
}

}  // namespace

std::string FunctionCurveText(const std::vector<std::pair<float, float>>& points) {
  std::string out;
  for (const auto& [x, y] : points) {
    PutNumber(out, x);
    out += '\t';
    PutNumber(out, y);
    out += '\n';
  }
  return out;
}

}  // namespace track
