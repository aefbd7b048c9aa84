/*
 * Builds the ten world-space planes of a camera. Each plane gets a pair of box-corner numbers
 * chosen by the signs of its normal. The sphere test checks the six planes of the visible volume,
 * and the box test reduces a box to spheres around its corners.
 */
#include "render/queue/gfx_Frustum.h"

#include "core/maths/math_Float.h"

namespace {

// Corners by the signs of the normal's x, y, z (positive only when greater than 0).
constexpr s32 kCorners[8][2] = {
    {0, 6},  // - - -
    {4, 2},  // - - +
    {3, 5},  // - + -
    {7, 1},  // - + +
    {1, 7},  // + - -
    {5, 3},  // + - +
    {2, 4},  // + + -
    {6, 0},  // + + +
};

Vec4 Direction(const Matrix44& m, float x, float y, float z) {
  Vec4 out;
  Matrix44::TransformDirection(m, out, Vec4{x, y, z, 0.0f});
  return out;
}

}  // namespace

void gfx_Frustum::Build(gfx_Frustum& frustum, const Matrix44& m, float nearDistance, float farDistance, float f) {
  // The wider angle for planes 3, 5, 7 and 9: f = 0.5 rad gives atan(8 x 0.546), about 1.35 rad.
  const float wide = Float_Atan(8.0f * Float_Tan(f));
  const float cf = Float_Cos(f), sf = Float_Sin(f);
  const float cw = Float_Cos(wide), sw = Float_Sin(wide);
  // Camera-space normals; planes 0 and 1 pass through the near and far points on the
  // view axis, the others through the eye.
  const float normals[kPlaneCount][3] = {
      {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, -cf, -sf}, {0.0f, -cw, -sw}, {0.0f, cf, -sf},
      {0.0f, cw, -sw},     {-cf, 0.0f, -sf},   {-cw, 0.0f, -sw}, {cf, 0.0f, -sf},  {cw, 0.0f, -sw},
  };
  // The eye is row 3 of the camera matrix.
  const Vec4 eye = Matrix44::GetRow(m, 3);
  for (int k = 0; k < kPlaneCount; ++k) {
    const Vec4 n = Direction(m, normals[k][0], normals[k][1], normals[k][2]);
    Vec4 point = eye;
    if (k < 2) {
      // The point lies nearDistance or farDistance along the camera's third axis from the eye.
      const Vec4 along = Direction(m, 0.0f, 0.0f, k == 0 ? nearDistance : farDistance);
      point = Vec4{along.x + eye.x, along.y + eye.y, along.z + eye.z, 1.0f};
    }
    // Chooses d so that the chosen point satisfies n · point + d = 0.
    const float d = -((n.x * point.x + n.y * point.y) + n.z * point.z);
    gfx_FrustumPlane& p = frustum.planes[k];
    p.plane = Vec4{n.x, n.y, n.z, d};
    // A zero component counts as not positive. For example, normal (0.6, -0.8, 0) gives index 4,
    // corners 1 and 7, the corners least and farthest along it.
    const int signs = (n.x > 0.0f ? 4 : 0) | (n.y > 0.0f ? 2 : 0) | (n.z > 0.0f ? 1 : 0);
    p.firstCorner = kCorners[signs][0];
    p.secondCorner = kCorners[signs][1];
    p.reserved[0] = p.reserved[1] = 0;
  }
}

int gfx_Frustum::SphereVisible(const gfx_Frustum& frustum, const Vec3& c, float r) {
  static constexpr int kVisiblePlanes[6] = {0, 1, 2, 4, 6, 8};
  for (int k : kVisiblePlanes) {
    const Vec4& p = frustum.planes[k].plane;
    // The sum is a distance only when the normal has unit length. For example, a centre at
    // distance 3 with radius 2 gives 1 > 0, so the sphere is culled.
    if (((p.x * c.x + p.y * c.y) + p.z * c.z) + p.w - r > 0.0f) return 0;
  }
  return 1;
}

int gfx_Frustum::BoxVisible(const gfx_Frustum& frustum, const Box& box) {
  Vec3 c;
  Box_GetCentre(c, box);
  for (const Vec3& q : box.corners) {
    const float dx = c.x - q.x, dy = c.y - q.y, dz = c.z - q.z;
    // The radius is the corner's distance to the centre; the first corner whose sphere passes all
    // six planes returns 1.
    if (SphereVisible(frustum, q, Float_Sqrt((dx * dx + dy * dy) + dz * dz))) return 1;
  }
  return 0;
}
