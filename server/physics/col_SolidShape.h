// A solid shape: the collision geometry of a car body or of one of its detachable pieces,
// a list of points with the box that bounds them. The physics uses the points as the
// body's contact points and sizes the body's boxes from the bounds.
//
// File (".sld"), little-endian: a header word (not used), the minimum corner x, y, z and
// the maximum corner x, y, z (floats), the point count N, then N points x, y, z (floats).
// Points are kept with w = 1. The bounds are taken as they stand, not recomputed.
#pragma once

#include <vector>

#include "core/maths/Vector.h"

class io_Stream;

class col_SolidShape {
 public:
  // The default shape: a cube of half size 0.3 with its eight corners as points, in
  // the order (-,-,-), (-,-,+), (-,+,-), (-,+,+), (+,-,-), (+,-,+), (+,+,-), (+,+,+).
  col_SolidShape();

  // Reads the file from an open stream (the caller keeps it). A file too short for its
  // header or its N points is refused with a message naming label: false, and the shape
  // keeps what it had.
  bool Read(io_Stream* stream, const char* label);

  int PointCount() const { return static_cast<int>(m_Points.size()); }
  const Vec4& Point(int i) const { return m_Points[static_cast<std::size_t>(i)]; }
  const std::vector<Vec4>& Points() const { return m_Points; }
  const Vec4& Minimum() const { return m_Minimum; }
  const Vec4& Maximum() const { return m_Maximum; }

 private:
  std::vector<Vec4> m_Points;
  Vec4 m_Minimum;
  Vec4 m_Maximum;
};
