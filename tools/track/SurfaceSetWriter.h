// Writes surface sets (".sur") and surface scripts.
//
// A ".sur" file, little-endian: the version (11), the count, then per surface its name's
// length n and the n bytes of the name (no terminator, at most 31 bytes), relative to
// the ".sur" file's folder. A surface script is a console script that sets the surface's
// "static_friction" in the zone named after the surface file's base name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace track {

// The bytes of a surface set listing names, in order, under that version. Names are
// written as given, even over 31 bytes (the reader's refusal is tested with them).
std::vector<std::uint8_t> SurfaceSetBytes(const std::vector<std::string>& names, std::int32_t version = 11);

// The script of the surface whose file is fileName ("tracks\\surfaces\\tarmac.txt").
std::string SurfaceScript(const std::string& fileName, float staticFriction);

}  // namespace track
