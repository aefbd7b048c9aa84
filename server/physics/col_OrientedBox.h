// An oriented box for the separating-axis overlap test: rows 0 to 2 of the matrix are
// the box's axes in world coordinates, with its centre and half extents.
#pragma once

#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"

struct col_OrientedBox {
  Matrix44 axes;  // rows 0..2: the box's unit axes in world coordinates; row 3 unused
  Vec4 centre;
  float half[3];

  // 0 when the two boxes overlap; otherwise the number (1 to 15) of the first axis that
  // separates them, tried in this order: a's axis 0, b's axis 0, a's axes 1 and 2, b's
  // axes 1 and 2, then the nine cross products a_i x b_j (i major). Near-parallel axis
  // pairs have 1e-6 added to each |a_i . b_j|, so they never make a zero axis look like a
  // separating one.
  static int Separates(const col_OrientedBox& a, const col_OrientedBox& b);
};
