/*
 * Builds geometry with reproducible arithmetic: CirclePoint supplies section angles from a fixed
 * series, AddLoft sweeps a rounded section through the stations into smooth-shaded quads with
 * optional end caps, and AddBox builds six faces from AddFlat's flat-shaded triangles. All of them
 * append to the caller's Geometry and never clear it.
 */
#include "tools/model/Loft.h"

#include <cmath>

namespace model {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The Taylor series of cos (or sin) on [-pi, pi]: plain arithmetic, the same bits on
// every machine.
double Series(double x, bool cosine) {
  double term = cosine ? 1.0 : x;
  double sum = term;
  int k = cosine ? 0 : 1;
  // The loop always runs all thirty terms instead of stopping once a term is small, so every input
  // goes through the same operations.
  for (int i = 0; i < 30; ++i) {
    term *= -x * x / static_cast<double>((k + 1) * (k + 2));
    k += 2;
    sum += term;
  }
  return sum;
}

struct P3 {
  float x, y, z;
};
P3 Sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 Cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 Unit(P3 a) {
  const float l = std::sqrt(Dot(a, a));
  // A zero-length vector, as from a degenerate triangle, falls back to straight up instead of
  // dividing by zero.
  return l > 0.0f ? P3{a.x / l, a.y / l, a.z / l} : P3{0.0f, 1.0f, 0.0f};
}

Vertex MakeVertex(P3 p, P3 n, float u, float v) {
  Vertex out;
  out.x = p.x, out.y = p.y, out.z = p.z;
  out.nx = n.x, out.ny = n.y, out.nz = n.z;
  out.u = u, out.v = v;
  return out;
}

}  // namespace

void CirclePoint(int k, int n, double* c, double* s) {
  // k is wrapped into 0..n-1 (k = -1, n = 12 gives 11), and an angle past pi is moved down by 2 pi
  // so the series only sees [-pi, pi]: k = 9 of 12 gives 1.5 pi, then -0.5 pi.
  double a = 2.0 * kPi * static_cast<double>(((k % n) + n) % n) / static_cast<double>(n);
  if (a > kPi) a -= 2.0 * kPi;
  *c = Series(a, true);
  *s = Series(a, false);
}

void AddLoft(Geometry& g, const std::vector<Station>& stations, const LoftStyle& style) {
  const int n = style.sides;
  const int m = static_cast<int>(stations.size());
  // Section points, k = 0 at the top, going round towards +x.
  std::vector<std::vector<P3>> p(static_cast<std::size_t>(m), std::vector<P3>(static_cast<std::size_t>(n)));
  std::vector<P3> centre(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i) {
    const Station& st = stations[static_cast<std::size_t>(i)];
    const float h = (st.top - st.bottom) * 0.5f, yc = (st.top + st.bottom) * 0.5f;
    centre[static_cast<std::size_t>(i)] = {style.x, yc, st.z};
    for (int k = 0; k < n; ++k) {
      double c, s;
      CirclePoint(k, n, &c, &s);
      // Between an ellipse (roundness 1) and a rounded box (0): |cos|^0.5 and |sin|^0.5.
      const double bx = (s < 0 ? -1.0 : 1.0) * std::sqrt(std::fabs(s));
      const double by = (c < 0 ? -1.0 : 1.0) * std::sqrt(std::fabs(c));
      const double r = style.roundness;
      const double ex = s * r + bx * (1.0 - r), ey = c * r + by * (1.0 - r);
      p[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = {
          style.x + st.w * static_cast<float>(ex), yc + h * static_cast<float>(ey), st.z};
    }
  }
  auto at = [&](int i, int k) -> P3 {
    // Out-of-range stations clamp to the ends, so the first and last stations take a one-sided
    // difference along z.
    i = i < 0 ? 0 : i >= m ? m - 1 : i;
    return p[static_cast<std::size_t>(i)][static_cast<std::size_t>(((k % n) + n) % n)];
  };
  auto normal = [&](int i, int k) -> P3 {
    const P3 round = Sub(at(i, k + 1), at(i, k - 1));
    P3 along = Sub(at(i + 1, k), at(i - 1, k));
    // One station, or two at the same z, gives no direction along the tube, so +z is assumed.
    if (Dot(along, along) == 0.0f) along = {0.0f, 0.0f, 1.0f};
    P3 nn = Unit(Cross(round, along));
    const P3 out = Sub(at(i, k), centre[static_cast<std::size_t>(i < 0 ? 0 : i >= m ? m - 1 : i)]);
    // The cross product's sign depends on the sampling order, so the normal is flipped to point
    // away from the station's centre line.
    if (Dot(nn, out) < 0.0f) nn = {-nn.x, -nn.y, -nn.z};
    return nn;
  };
  auto vertex = [&](int i, int k) {
    // u uses k unwrapped, so the seam column k = n gets u1 while k = 0 gets u0: the same positions
    // with different texture coordinates.
    const float u = style.u0 + (style.u1 - style.u0) * static_cast<float>(k) / static_cast<float>(n);
    // With one station, v stays at v0 instead of dividing by zero.
    const float v = m > 1 ? style.v0 + (style.v1 - style.v0) * static_cast<float>(i) / static_cast<float>(m - 1)
                          : style.v0;
    return MakeVertex(at(i, k), normal(i, k), u, v);
  };
  // Each pair of neighbouring stations adds n quads of two triangles; fewer than two stations add
  // no sides.
  for (int i = 0; i + 1 < m; ++i) {
    for (int k = 0; k < n; ++k) {
      const Vertex a = vertex(i, k), b = vertex(i, k + 1), c = vertex(i + 1, k + 1), d = vertex(i + 1, k);
      g.triangles.push_back({{a, b, c}, style.texture});
      g.triangles.push_back({{a, c, d}, style.texture});
    }
  }
  // A cap is a fan of n triangles from the station's centre, sharing one normal along z and one
  // texture coordinate.
  auto cap = [&](int i, float nz) {
    const P3 nrm{0.0f, 0.0f, nz};
    const Vertex mid = MakeVertex(centre[static_cast<std::size_t>(i)], nrm, style.capU, style.capV);
    for (int k = 0; k < n; ++k) {
      const Vertex a = MakeVertex(at(i, k), nrm, style.capU, style.capV);
      const Vertex b = MakeVertex(at(i, k + 1), nrm, style.capU, style.capV);
      g.triangles.push_back({{mid, a, b}, style.capTexture});
    }
  };
  if (style.capFirst) cap(0, -1.0f);
  if (style.capLast) cap(m - 1, 1.0f);
}

void AddFlat(Geometry& g, const Vertex& a, const Vertex& b, const Vertex& c, int texture) {
  // The normal is (b - a) x (c - a), so it follows the corners' order, and any normals passed in
  // are overwritten.
  const P3 n = Unit(Cross(Sub({b.x, b.y, b.z}, {a.x, a.y, a.z}), Sub({c.x, c.y, c.z}, {a.x, a.y, a.z})));
  Triangle t{{a, b, c}, texture};
  for (Vertex& v : t.v) v.nx = n.x, v.ny = n.y, v.nz = n.z;
  g.triangles.push_back(t);
}

void AddBox(Geometry& g, const float min[3], const float max[3], int texture, float u, float v) {
  const float x[2] = {min[0], max[0]}, y[2] = {min[1], max[1]}, z[2] = {min[2], max[2]};
  auto corner = [&](int i, int j, int k) {
    Vertex out;
    out.x = x[i], out.y = y[j], out.z = z[k];
    out.u = u, out.v = v;
    return out;
  };
  // Each face as two triangles, wound so that the face normal points outward.
  const int faces[6][4][3] = {
      {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},  // -z
      {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},  // +z
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},  // -x
      {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},  // +x
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},  // -y
      {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},  // +y
  };
  for (const auto& f : faces) {
    const Vertex a = corner(f[0][0], f[0][1], f[0][2]), b = corner(f[1][0], f[1][1], f[1][2]),
                 c = corner(f[2][0], f[2][1], f[2][2]), d = corner(f[3][0], f[3][1], f[3][2]);
    AddFlat(g, a, b, c, texture);
    AddFlat(g, a, c, d, texture);
  }
}

}  // namespace model
