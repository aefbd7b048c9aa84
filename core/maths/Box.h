// Axis-aligned boxes and corner sets.
#pragma once

#include "core/maths/Vector.h"

// Two corners, min then max, followed by the eight corner points in the order
// (min.x, min.y, min.z), (min.x, max.y, min.z), (max.x, max.y, min.z),
// (max.x, min.y, min.z), then the same four with max.z.
struct Box {
  Vec3 min, max;
  Vec3 corners[8];
};

// min = max = (0, 0, 0), then Box_Extend: the box always contains the origin, even
// when every point lies on one side of it.
void Box_FromPoints(Box& box, const Vec3* points, int count);
// Grows min and max to take in count packed points, then rewrites the eight corners.
void Box_Extend(Box& box, const Vec3* points, int count);
float Box_GetWidth(const Box& box);  // max.x - min.x
float Box_GetDepth(const Box& box);  // max.z - min.z
void Box_GetCentre(Vec3& out, const Box& box);

// Eight points as vector-unit quadwords; every w is 1 from the moment the set is made.
struct CornerSet {
  Vec4 points[8];

  CornerSet();
};

// Fills the set with the corners of the box [x0, x1] x [y0, y1] x [z0, z1], in the
// corner order of Box.
void CornerSet_FromExtents(CornerSet& set, float x0, float x1, float y0, float y1, float z0, float z1);
