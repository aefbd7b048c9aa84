/*
 * Box arithmetic on centre and half extents: corners are turned into centre and half per axis,
 * merging goes through the two boxes' minima and maxima, and a negative half extent marks a box as
 * empty.
 */
#include "server/physics/col_Box.h"

#include <cfloat>
#include <cmath>

namespace {

// Axis 0 gives x, 1 gives y, and any other value gives z.
float Lane(const Vec4& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// A single negative half extent on any axis makes the box empty.
bool IsEmpty(const col_Box& box) { return box.half.x < 0.0f || box.half.y < 0.0f || box.half.z < 0.0f; }

}  // namespace

// For min (0, 2, -4) and max (2, 2, 4), half becomes (1, 0, 4) and centre (1, 2, 0).
void col_Box::FromCorners(const Vec4& min, const Vec4& max) {
  half.x = (max.x - min.x) * 0.5f;
  half.y = (max.y - min.y) * 0.5f;
  half.z = (max.z - min.z) * 0.5f;
  half.w = 1.0f;
  centre.x = min.x + half.x;
  centre.y = min.y + half.y;
  centre.z = min.z + half.z;
  centre.w = 1.0f;
}

float col_Box::AxisMin(int axis) const { return Lane(centre, axis) - Lane(half, axis); }

float col_Box::AxisMax(int axis) const { return Lane(centre, axis) + Lane(half, axis); }

void col_Box::Merge(const col_Box& a, const col_Box& b) {
  // An empty operand gives the other one as it is (two empty boxes give the empty box;
  // going through the corners would overflow).
  if (IsEmpty(a) || IsEmpty(b)) {
    // The result is built in a local first because a or b may be *this, as in MergeInto and
    // Extend.
    const col_Box result = IsEmpty(a) ? b : a;
    *this = result;
    return;
  }
  Vec4 min{};
  Vec4 max{};
  float* lo[3] = {&min.x, &min.y, &min.z};
  float* hi[3] = {&max.x, &max.y, &max.z};
  // On each axis, lo gets the smaller of the two minima and hi the larger of the two maxima,
  // written through the pointers into min and max.
  for (int axis = 0; axis < 3; ++axis) {
    const float aMin = a.AxisMin(axis), bMin = b.AxisMin(axis);
    const float aMax = a.AxisMax(axis), bMax = b.AxisMax(axis);
    *lo[axis] = bMin < aMin ? bMin : aMin;
    *hi[axis] = bMax > aMax ? bMax : aMax;
  }
  FromCorners(min, max);
}

void col_Box::Extend(const Vec4& point) {
  // The point becomes a box of zero half extents, which is not empty, so merging it into an empty
  // box gives the point itself.
  col_Box p;
  p.SetCentre(point);
  p.half = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  Merge(*this, p);
}

void col_Box::MakeEmpty() {
  centre = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  // Half extents of -FLT_MAX keep AxisMin at +FLT_MAX and AxisMax at -FLT_MAX.
  half = Vec4{-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f};
}

float col_Box::LargestHalfExtent() const {
  const float xy = half.y > half.x ? half.y : half.x;
  return half.z > xy ? half.z : xy;
}

void col_Box::SetCentre(const Vec4& v) { centre = Vec4{v.x, v.y, v.z, 1.0f}; }

void col_Box::SetHalfExtents(const Vec4& v) { half = Vec4{v.x, v.y, v.z, 1.0f}; }

// With a box from MakeEmpty, the summed half extents are near -FLT_MAX, so no distance passes the
// test.
bool col_Box::Overlaps(const col_Box& a, const col_Box& b) {
  return std::fabs(a.centre.x - b.centre.x) <= a.half.x + b.half.x &&
         std::fabs(a.centre.y - b.centre.y) <= a.half.y + b.half.y &&
         std::fabs(a.centre.z - b.centre.z) <= a.half.z + b.half.z;
}
