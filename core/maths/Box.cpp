/*
 * Builds axis-aligned boxes from point lists and fills corner sets from extents. Both go through
 * SetCorners, so Box corners and CornerSet points share one order. Box_Extend is the only place
 * that grows min and max and rewrites the corners; Box_FromPoints seeds both with the origin and
 * then calls it.
 */
#include "core/maths/Box.h"

namespace {
void SetCorners(Vec3 corners[8], float x0, float x1, float y0, float y1, float z0, float z1) {
  corners[0] = Vec3{x0, y0, z0};
  corners[1] = Vec3{x0, y1, z0};
  corners[2] = Vec3{x1, y1, z0};
  corners[3] = Vec3{x1, y0, z0};
  corners[4] = Vec3{x0, y0, z1};
  corners[5] = Vec3{x0, y1, z1};
  corners[6] = Vec3{x1, y1, z1};
  corners[7] = Vec3{x1, y0, z1};
}
}  // namespace

void Box_FromPoints(Box& box, const Vec3* points, int count) {
  box.min = Vec3{0.0f, 0.0f, 0.0f};
  box.max = Vec3{0.0f, 0.0f, 0.0f};
  Box_Extend(box, points, count);
}

void Box_Extend(Box& box, const Vec3* points, int count) {
  // With a count of 0, min and max stay as they were, but the corners are still rewritten from
  // them.
  for (int n = 0; n < count; ++n) {
    const Vec3& p = points[n];
    if (p.x < box.min.x) box.min.x = p.x;
    if (p.y < box.min.y) box.min.y = p.y;
    if (p.z < box.min.z) box.min.z = p.z;
    if (p.x > box.max.x) box.max.x = p.x;
    if (p.y > box.max.y) box.max.y = p.y;
    if (p.z > box.max.z) box.max.z = p.z;
  }
  // The corners are rewritten once after the loop, from the final extents.
  SetCorners(box.corners, box.min.x, box.max.x, box.min.y, box.max.y, box.min.z, box.max.z);
}

float Box_GetWidth(const Box& box) { return box.max.x - box.min.x; }

float Box_GetDepth(const Box& box) { return box.max.z - box.min.z; }

void Box_GetCentre(Vec3& out, const Box& box) {
  // For min (0, 0, 0) and max (4, 2, 6) the centre is (2, 1, 3).
  out = Vec3{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f};
}

CornerSet::CornerSet() {
  // w is set to 1 here, and CornerSet_FromExtents writes only x, y and z, so the points keep w =
  // 1.
  for (Vec4& p : points) p = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
}

// Each call overwrites all eight points, so there is no need to clear the set first.
void CornerSet_FromExtents(CornerSet& set, float x0, float x1, float y0, float y1, float z0, float z1) {
  Vec3 corners[8];
  SetCorners(corners, x0, x1, y0, y1, z0, z1);
  for (int n = 0; n < 8; ++n) {
    set.points[n].x = corners[n].x;
    set.points[n].y = corners[n].y;
    set.points[n].z = corners[n].z;
  }
}
