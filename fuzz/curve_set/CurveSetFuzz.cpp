// Fuzzes the curve reader: the curves read have terminated names, and every point query
// on them, with any index, stays inside the points.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/files/io_MemoryStream.h"
#include "server/physics/crv_CurveSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  io_MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<int>(size), false);
  crv_CurveSet set;
  set.Read(&stream, "fuzz");
  for (int i = 0; i < set.Count(); ++i) {
    const crv_Curve& c = *set.GetCurve(i);
    if (std::memchr(c.GetName(), 0, crv_Curve::kNameSize) == nullptr) __builtin_trap();
    if (set.Find(c.GetName()) == nullptr) __builtin_trap();
    const int n = c.PointCount();
    const int nearest = c.NearestPoint(Vec4{1.0f, 2.0f, 3.0f, 1.0f});
    if (nearest < -1 || nearest >= n) __builtin_trap();
    for (float t : {-1.5f, 0.0f, 0.75f, static_cast<float>(n) - 0.5f, static_cast<float>(n) + 3.25f, 1e30f, NAN}) {
      c.Interpolate(t);
    }
    for (int k : {-n - 1, -1, 0, 1, n, 3 * n + 2}) c.Delta(i, k);
  }
  return 0;
}
