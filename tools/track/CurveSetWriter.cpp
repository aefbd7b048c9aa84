/*
 * Serialises curve records into the ".crv" layout with the shared little-endian helpers, writing
 * each curve's fields in a fixed order and both point lists with their counts in front.
 */
#include "tools/track/CurveSetWriter.h"

#include <stdexcept>

#include "tools/track/Bytes.h"

namespace track {

namespace {

void PutPoints(std::vector<std::uint8_t>& out, const std::vector<std::array<float, 3>>& points) {
  // The count comes before the points, so an empty list is just four zero bytes, and each point
  // takes 12 bytes.
  PutInt(out, static_cast<std::int32_t>(points.size()));
  for (const auto& p : points) {
    for (float f : p) PutFloat(out, f);
  }
}

}  // namespace

std::vector<std::uint8_t> CurveSetBytes(const std::vector<CurveRecord>& curves) {
  std::vector<std::uint8_t> out;
  PutWord(out, 0);
  PutInt(out, static_cast<std::int32_t>(curves.size()));
  for (const CurveRecord& c : curves) {
    // The check runs before any of this curve's bytes are written, and the throw discards the
    // whole buffer, so no partial file is returned.
    if (c.name.size() > 39) throw std::invalid_argument("curve name \"" + c.name + "\" is longer than 39 bytes");
    // A length prefix and then the raw name with no terminator: "pit" becomes 03 00 00 00 'p' 'i'
    // 't'.
    PutInt(out, static_cast<std::int32_t>(c.name.size()));
    out.insert(out.end(), c.name.begin(), c.name.end());
    PutInt(out, c.wordA);
    out.push_back(c.flagB);
    out.push_back(c.flagC);
    PutWord(out, c.wordD);
    PutWord(out, c.wordE);
    PutWord(out, c.wordF);
    PutPoints(out, c.firstPoints);
    PutPoints(out, c.points);
  }
  return out;
}

}  // namespace track
