/*
 * Separating-axis test between two oriented boxes, worked in a's frame: R holds the dot products
 * of the two boxes' axes, Q their absolute values padded by 1e-6, and T the centre offset
 * projected on a's axes.
 */
#include "server/physics/col_OrientedBox.h"

#include <cmath>

int col_OrientedBox::Separates(const col_OrientedBox& a, const col_OrientedBox& b) {
  const float* A[3] = {a.axes.m[0], a.axes.m[1], a.axes.m[2]};
  const float* B[3] = {b.axes.m[0], b.axes.m[1], b.axes.m[2]};
  const float* ea = a.half;
  const float* eb = b.half;
  float R[3][3];
  float Q[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // R[i][j] is a's axis i dotted with b's axis j, that is, b's axis j expressed in a's frame.
      R[i][j] = A[i][0] * B[j][0] + A[i][1] * B[j][1] + A[i][2] * B[j][2];
      Q[i][j] = std::fabs(R[i][j]) + 1e-6f;
    }
  }
  const float d[3] = {b.centre.x - a.centre.x, b.centre.y - a.centre.y, b.centre.z - a.centre.z};
  float T[3];
  for (int i = 0; i < 3; ++i) T[i] = d[0] * A[i][0] + d[1] * A[i][1] + d[2] * A[i][2];

  // One of a's axes (i), or one of b's (j), as a candidate separating axis.
  auto aAxis = [&](int i) {
    // The centre offset on a's axis i against a's half extent plus b's half extents projected
    // through Q.
    return std::fabs(T[i]) > ea[i] + eb[0] * Q[i][0] + eb[1] * Q[i][1] + eb[2] * Q[i][2];
  };
  auto bAxis = [&](int j) {
    // T projected onto b's axis j, against b's half extent plus a's half extents projected through
    // Q.
    return std::fabs(T[0] * R[0][j] + T[1] * R[1][j] + T[2] * R[2][j]) >
           eb[j] + ea[0] * Q[0][j] + ea[1] * Q[1][j] + ea[2] * Q[2][j];
  };
  if (aAxis(0)) return 1;
  if (bAxis(0)) return 2;
  if (aAxis(1)) return 3;
  if (aAxis(2)) return 4;
  if (bAxis(1)) return 5;
  if (bAxis(2)) return 6;
  int number = 7;
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    // number runs on across both loops, from 7 for a0 x b0 to 15 for a2 x b2.
    for (int j = 0; j < 3; ++j, ++number) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      const float distance = std::fabs(T[i2] * R[i1][j] - T[i1] * R[i2][j]);
      const float radius = ea[i1] * Q[i2][j] + ea[i2] * Q[i1][j] + eb[j1] * Q[i][j2] + eb[j2] * Q[i][j1];
      if (distance > radius) return number;
    }
  }
  return 0;
}
