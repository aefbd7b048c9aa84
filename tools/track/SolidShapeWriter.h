// Writes solid shape files (".sld"), little-endian: a header word (0), the minimum and
// maximum corners x, y, z (floats), the point count N, then N points x, y, z (floats).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace track {

using Point3 = std::array<float, 3>;

// The bytes of a shape with those bounds and points (the bounds are written as given).
std::vector<std::uint8_t> SolidShapeBytes(const Point3& minimum, const Point3& maximum,
                                          const std::vector<Point3>& points);

}  // namespace track
