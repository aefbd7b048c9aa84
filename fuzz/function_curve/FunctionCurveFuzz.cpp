// Fuzzes the function-curve text reader and both curve forms built from what it reads:
// evaluation anywhere, inside or outside the points, stays inside the tables.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "server/physics/fn_LinearCurve.h"
#include "server/physics/fn_SampledCurve.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fn_PointList points;
  fn_ParsePoints(reinterpret_cast<const char*>(data), static_cast<int>(size), points);
  fn_LinearCurve linear(points);
  // A table no longer than the input, so the run stays small.
  const int count = size > 0 ? static_cast<int>(data[0] % 64) : 4;
  fn_SampledCurve sampled(points, count);
  if (sampled.Count() != (points.empty() ? 0 : count)) __builtin_trap();
  for (float x : {-1e30f, -1.0f, 0.0f, 0.5f, 7.0f, 1e30f, NAN, INFINITY}) {
    linear.Evaluate(x);
    sampled.Evaluate(x);
    if (sampled.Count() > 0 && (sampled.Index() < 0 || sampled.Index() >= sampled.Count())) __builtin_trap();
  }
  for (const fn_Point& p : points) {
    linear.Evaluate(p.x);
    sampled.Evaluate(p.x);
  }
  return 0;
}
