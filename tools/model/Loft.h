// Geometry made in code for the model lists: lofted tubes (a rounded cross-section
// swept along z through stations of changing size), boxes, and the arithmetic they
// need. Everything is plain IEEE arithmetic (the circle's points come from a fixed
// series, not the C library), so the same code writes the same bytes everywhere.
#pragma once

#include <vector>

#include "tools/model/ModelList.h"

namespace model {

// cos and sin of 2 pi k / n, from a fixed series.
void CirclePoint(int k, int n, double* c, double* s);

// One station of a tube: at z, half width w, from height bottom to top.
struct Station {
  float z, w, bottom, top;
};

struct LoftStyle {
  int sides = 12;          // points around each cross-section (4 or more)
  float roundness = 0.5f;  // 1 an ellipse, towards 0 a box
  float x = 0.0f;          // the tube's centre line
  int texture = 0;
  // Texture coordinates: u runs once round the section from u0 to u1 (starting at the
  // top), v along z from v0 at the first station to v1 at the last.
  float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f;
  bool capFirst = false, capLast = false;
  int capTexture = 0;
  float capU = 0.5f, capV = 0.5f;  // a cap's texture coordinate (all its corners)
};

// Appends the tube's triangles (outward facing, smooth normals) to the geometry.
void AddLoft(Geometry& g, const std::vector<Station>& stations, const LoftStyle& style);

// Appends an axis-aligned box from (x0, y0, z0) to (x1, y1, z1), flat shaded, every
// corner at texture coordinate (u, v).
void AddBox(Geometry& g, const float min[3], const float max[3], int texture, float u, float v);

// Appends one flat triangle with its face normal.
void AddFlat(Geometry& g, const Vertex& a, const Vertex& b, const Vertex& c, int texture);

}  // namespace model
