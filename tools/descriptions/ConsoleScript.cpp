/*
 * Accumulates a script in text_. Each setter formats its value and passes it to Line, which
 * prefixes the zone. Comment lines skip the prefix. Str returns the text built so far.
 */
#include "tools/descriptions/ConsoleScript.h"

#include <charconv>
#include <stdexcept>

namespace descriptions {

std::string FloatText(float value) {
  char buffer[48];
  // to_chars with no format gives the shortest form that reads back exactly, so 0.1f becomes
  // "0.1". The 48-character buffer is far more than a float needs.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void ConsoleScript::Comment(std::string_view text) {
  text_ += "// ";
  text_ += text;
  text_ += '\n';
}

void ConsoleScript::Line(std::string_view key, std::string_view value) {
  // With zone "monza", Int("laps", 53) appends "monza::laps 53".
  text_ += zone_;
  text_ += "::";
  text_ += key;
  text_ += ' ';
  text_ += value;
  text_ += '\n';
}

void ConsoleScript::Int(std::string_view key, int value) { Line(key, std::to_string(value)); }

void ConsoleScript::Float(std::string_view key, float value) { Line(key, FloatText(value)); }

void ConsoleScript::Bool(std::string_view key, bool value) { Line(key, value ? "true" : "false"); }

void ConsoleScript::Text(std::string_view key, std::string_view value, std::size_t maxLength) {
  // The length limit applies to the value before any quotes are added.
  if (value.size() > maxLength) {
    throw std::length_error("console script text for " + std::string(key) + " is longer than " +
                            std::to_string(maxLength) + " characters: " + std::string(value));
  }
  if (value.find_first_of("\"\r\n") != std::string_view::npos) {
    throw std::invalid_argument("console script text for " + std::string(key) + " holds a quote or line break");
  }
  // An empty text is quoted too, so it stays one word as "". A value such as San Marino becomes
  // "San Marino".
  if (value.empty() || value.find_first_of(" ;") != std::string_view::npos) {
    // Built by appending: GCC 12 with the precompiled header reads a size out of range
    // into the inlined `"\"" + std::string(...)` and stops the -Werror build.
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted.append(1, '"').append(value).append(1, '"');
    Line(key, quoted);
  } else {
    Line(key, value);
  }
}

}  // namespace descriptions
