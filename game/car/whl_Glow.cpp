/*
 * Places the glow square, 0.33 on a side, in the y-z plane at x = ±0.1, the side chosen by the
 * kind's low three bits.
 */
#include "game/car/whl_Glow.h"

whl_Glow::whl_Glow(int tyreKind) {
  const int k = tyreKind & 7;
  const float x = (k == 0 || k == 3 || k == 4 || k == 7) ? -0.1f : 0.1f;
  corners[0] = Vec4{x, -0.165f, -0.165f, 1.0f};
  corners[1] = Vec4{x, -0.165f, 0.165f, 1.0f};
  corners[2] = Vec4{x, 0.165f, -0.165f, 1.0f};
  corners[3] = Vec4{x, 0.165f, 0.165f, 1.0f};
}
