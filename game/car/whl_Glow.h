// The hot-rim glow of a wheel: a textured quad beside the hub in the wheel's steered
// (not spinning) frame, which fades after it is switched on.
#pragma once

#include <cstdint>

#include "core/maths/Matrix44.h"

struct whl_Glow {
  // The quad's side: x = -0.1 for the left-hand wheels (kinds 0, 3, 4, 7), +0.1 else.
  explicit whl_Glow(int tyreKind);

  // The four corners in the glow's frame, (y, z) = (-,-), (-,+), (+,-), (+,+), with their
  // texture coordinates (0,0), (1,0), (0,1), (1,1).
  Vec4 corners[4];
  Matrix44 matrix = Matrix44::kIdentity;
  std::uint32_t vertexColours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  std::uint32_t colour = 0xFFFFFFFFu;  // RGBA bytes, red lowest
  int active = 0;
  float time = 0.0f;
};
