/*
 * Writes a ".sld" shape: a zero word, the bounds exactly as given with no check against the
 * points, and then the counted points. Eight points make 4 + 24 + 4 + 96 = 128 bytes.
 */
#include "tools/track/SolidShapeWriter.h"

#include "tools/track/Bytes.h"

namespace track {

std::vector<std::uint8_t> SolidShapeBytes(const Point3& minimum, const Point3& maximum,
                                          const std::vector<Point3>& points) {
  std::vector<std::uint8_t> out;
  PutWord(out, 0);
  for (float f : minimum) PutFloat(out, f);
  for (float f : maximum) PutFloat(out, f);
  PutInt(out, static_cast<std::int32_t>(points.size()));
  for (const Point3& p : points) {
    for (float f : p) PutFloat(out, f);
  }
  return out;
}

}  // namespace track
