// The ten planes of a view frustum, in world space, with the box corners that the box
// test reads for each plane.
//
// A point q is on a plane's outer side when a q.x + b q.y + c q.z + d > 0. Planes 0
// (near), 1 (far), 2, 4, 6 and 8 (the sides, half-angle f) bound the visible volume;
// planes 3, 5, 7 and 9 (the sides of the much wider angle atan(8 tan f)) bound the
// region in which geometry may be drawn without clipping. Corner numbers name the
// corners of an axis-aligned box: 0 (max x, max y, max z), 1 (min, max, max),
// 2 (min, min, max), 3 (max, min, max), 4 (max, max, min), 5 (min, max, min),
// 6 (min, min, min), 7 (max, min, min). The first corner lies least far along the
// plane's normal (outside: the whole box is), the second farthest (inside: the whole
// box is).
#pragma once

#include "core/maths/Box.h"
#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"

struct alignas(16) gfx_FrustumPlane {
  Vec4 plane;  // a, b, c, d
  s32 firstCorner;
  s32 secondCorner;
  s32 reserved[2];
};

struct alignas(16) gfx_Frustum {
  static constexpr int kPlaneCount = 10;
  gfx_FrustumPlane planes[kPlaneCount];

  // The planes of the camera matrix (rows 0-2 the camera's axes in world space, row 2
  // the viewing direction, row 3 the eye), near and far distances and half-angle fov.
  static void Build(gfx_Frustum& frustum, const Matrix44& matrix, float nearDistance, float farDistance, float fov);
  // 0 when the sphere lies wholly outside one of planes 0, 1, 2, 4, 6, 8; else 1.
  static int SphereVisible(const gfx_Frustum& frustum, const Vec3& centre, float radius);
  // 1 when a sphere around some corner, of the box's half-diagonal, is visible.
  static int BoxVisible(const gfx_Frustum& frustum, const Box& box);
};
