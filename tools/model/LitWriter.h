// The writer of light files (".lit"), little-endian, every field 4 bytes, tags four
// ASCII characters in reading order:
//   a header word: the format's version, 1;
//   one record per light: the tag ("ALST" ambient, "ILST" infinite, "PLST" point,
//   "SLST" spot), a word holding the byte size of the body that follows, the body, and
//   two reserved words (zero);
//   the tag "LLEN".
// Body: the name's length n (0: no name), n bytes of name without a terminator, the
// colour r, g, b, a; then infinite: direction x, y, z; point: position x, y, z, inner
// radius, outer radius; spot: direction x, y, z, position x, y, z, inner radius, outer
// radius, inner and outer cone angle in degrees.
// The game reads none of the words beside the bodies: the version and the body size
// are there for tools that list or skip records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace model {

struct Light {
  enum Kind { kAmbient, kInfinite, kPoint, kSpot };
  Kind kind = kAmbient;
  std::string name;
  std::array<float, 4> colour{1, 1, 1, 0};
  std::array<float, 3> direction{1, 0, 0};
  std::array<float, 3> position{0, 0, 0};
  float innerRadius = 0, outerRadius = 0;
  float innerAngle = 0, outerAngle = 0;  // degrees
};

// The body of one light (the bytes after the tag's size word).
std::vector<std::uint8_t> LitBodyBytes(const Light& light);
// The whole file, the lights in order.
std::vector<std::uint8_t> LitFileBytes(const std::vector<Light>& lights);

}  // namespace model
