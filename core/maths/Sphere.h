// A bounding sphere: centre, radius and the squared radius kept beside it for tests
// against squared distances.
#pragma once

#include "core/maths/Vector.h"

struct Sphere {
  Vec3 centre;
  float radius;
  float radiusSquared;
};
static_assert(sizeof(Sphere) == 20, "a sphere is five floats");
