// A world-aligned bounding box: the extent of one simulated body (a car or a detached
// piece) on the three world axes, which the sweep-and-prune broadphase sorts
// (col_SweepAndPrune). Centre and half extents are vector-unit quadwords with w = 1.
//
// The box spans centre - half to centre + half on each axis. A box with negative half
// extents is empty: MakeEmpty gives centre 0 and half extents -FLT_MAX, so its minimum
// on every axis is +FLT_MAX and its maximum -FLT_MAX, and merging any box into it gives
// that box.
#pragma once

#include "core/maths/Vector.h"

struct col_Box {
  Vec4 centre{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 half{0.0f, 0.0f, 0.0f, 1.0f};

  // half = (max - min) * 0.5, centre = min + half, on x, y and z; both w = 1.
  void FromCorners(const Vec4& min, const Vec4& max);
  // centre[axis] - half[axis] and centre[axis] + half[axis]; axis 0, 1, 2 for x, y, z.
  float AxisMin(int axis) const;
  float AxisMax(int axis) const;
  // this = the smallest box holding a and b (through their minima and maxima).
  void Merge(const col_Box& a, const col_Box& b);
  void MergeInto(const col_Box& other) { Merge(*this, other); }
  // this = the smallest box holding this and the point.
  void Extend(const Vec4& point);
  void MakeEmpty();
  float LargestHalfExtent() const;
  // x, y, z of the vector, w = 1.
  void SetCentre(const Vec4& v);
  void SetHalfExtents(const Vec4& v);

  // Whether the boxes overlap on all three axes; touching counts (the test is
  // |a.centre - b.centre| <= a.half + b.half on each axis).
  static bool Overlaps(const col_Box& a, const col_Box& b);
};
