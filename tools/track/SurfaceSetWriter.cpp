/*
 * Writes ".sur" lists of length-prefixed names. It also builds the console script that sets a
 * surface's static friction in a zone named from the file's base name.
 */
#include "tools/track/SurfaceSetWriter.h"

#include <cstdio>

#include "tools/track/Bytes.h"

namespace track {

std::vector<std::uint8_t> SurfaceSetBytes(const std::vector<std::string>& names, std::int32_t version) {
  std::vector<std::uint8_t> out;
  PutInt(out, version);
  PutInt(out, static_cast<std::int32_t>(names.size()));
  for (const std::string& name : names) {
    PutInt(out, static_cast<std::int32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
  }
  return out;
}

std::string SurfaceScript(const std::string& fileName, float staticFriction) {
  // The zone is the file's base name: no folders, no extension.
  std::string base = fileName;
  // Both separators count, so "tracks\\surfaces/tarmac.txt" and "tracks/surfaces/tarmac.txt" both
  // leave "tarmac.txt".
  const std::size_t slash = base.find_last_of("\\/");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  // find rather than rfind, so the base ends at the first dot: "tarmac.old.txt" gives the zone
  // "tarmac".
  const std::size_t dot = base.find('.');
  if (dot != std::string::npos) base = base.substr(0, dot);
  char value[32];
  // %.9g prints nine significant digits, enough for the value to read back as the same float; 0.8f
  // prints as 0.800000012.
  std::snprintf(value, sizeof value, "%.9g", static_cast<double>(staticFriction));
  return "// Surface " + base + "\n" + base + "::static_friction " + value + "\n";
}

}  // namespace track
