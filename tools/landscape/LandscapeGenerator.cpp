#include "tools/landscape/LandscapeGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

#include "core/files/RaceNames.h"
#include "tools/circuit/CircuitMaths.h"
#include "tools/wad/PackWriter.h"

namespace landscape {

namespace {

// ---------------------------------------------------------------------------------------
// Textures (file slots from 0; the reader places them from VRAM slot 8)

enum TextureIndex : int {
  kTarmac,
  kKerb,
  kGrass,
  kGravel,
  kTerrain,
  kStand,
  kPitBuilding,
  kTree,
  kHills,
  kBarrier,
  kConcrete,
  kTextureCount
};
constexpr const char* kTextureNames[kTextureCount] = {"tarmac", "kerb",  "grass", "gravel", "terrain",
                                                      "stand",  "pits",  "tree",  "hills",  "barrier", "concrete"};
constexpr int kTextureSide = 64;
constexpr int kTextureLevels = 4;

// A hash of integers to [0, 1): the textures' and the scenery's noise.
double Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(a) * 0xBF58476D1CE4E5B9ull);
  h ^= static_cast<std::uint64_t>(b) * 0x94D049BB133111EBull;
  h ^= static_cast<std::uint64_t>(c) * 0xD6E8FEB86659FD93ull;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return static_cast<double>(h >> 11) / 9007199254740992.0;
}

std::uint32_t Rgba(int r, int g, int b, int a = 255) {
  const auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  return c(r) | c(g) << 8 | c(b) << 16 | c(a) << 24;
}

// A colour with a little noise of each texel.
std::uint32_t Noisy(int t, int x, int y, int r, int g, int b, int amount) {
  const int n = static_cast<int>(Hash(static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(x),
                                      static_cast<std::uint32_t>(y)) *
                                 (2 * amount + 1)) -
                amount;
  return Rgba(r + n, g + n, b + n);
}

host::image::Image Picture(int t) {
  host::image::Image img;
  img.width = img.height = kTextureSide;
  img.rgba.resize(static_cast<std::size_t>(kTextureSide * kTextureSide));
  for (int y = 0; y < kTextureSide; ++y) {
    for (int x = 0; x < kTextureSide; ++x) {
      std::uint32_t c = 0;
      switch (t) {
        case kTarmac: c = Noisy(t, x, y, 92, 92, 96, 10); break;
        case kKerb: c = ((x / 16 + y / 16) % 2) ? Rgba(230, 230, 230) : Rgba(200, 30, 30); break;
        case kGrass: c = Noisy(t, x, y, 70, 130, 50, 14); break;
        case kGravel: c = Noisy(t, x, y, 190, 170, 130, 18); break;
        case kTerrain: c = Noisy(t, x, y, 95, 120, 60, 20); break;
        case kStand: {
          // Rows of seats under a grey structure.
          const bool seat = (y % 8) < 5 && (x % 4) != 0;
          const int hue = (x / 4 + y / 8) % 3;
          c = seat ? (hue == 0 ? Rgba(40, 70, 170) : hue == 1 ? Rgba(200, 200, 210) : Rgba(180, 40, 40))
                   : Rgba(110, 110, 115);
          break;
        }
        case kPitBuilding: {
          // A white wall with a dark garage door in each half.
          const bool door = (x % 32) >= 4 && (x % 32) < 28 && y >= 24;
          c = door ? Rgba(45, 45, 55) : (y < 6 ? Rgba(30, 60, 140) : Noisy(t, x, y, 225, 225, 220, 6));
          break;
        }
        case kTree: {
          // A round crown over a trunk; outside them transparent.
          const double dx = (x - 31.5) / 28.0, dy = (y - 26.0) / 26.0;
          const bool crown = dx * dx + dy * dy < 1.0 - 0.25 * Hash(t, static_cast<std::uint32_t>(x / 4),
                                                                     static_cast<std::uint32_t>(y / 4));
          const bool trunk = x >= 28 && x < 36 && y >= 44;
          c = crown ? Noisy(t, x, y, 40, 95, 35, 18) : trunk ? Rgba(90, 60, 35) : Rgba(0, 0, 0, 0);
          break;
        }
        case kHills: {
          // A skyline of hills; the sky above is transparent.
          const double u = x / static_cast<double>(kTextureSide);
          const double ridge = 22.0 + 10.0 * circuit::Sin(2.0 * circuit::kPi * u) +
                               5.0 * circuit::Sin(6.0 * circuit::kPi * u + 1.0);
          c = y >= ridge ? Noisy(t, x, y, 80 - y / 2, 105 - y / 3, 95, 8) : Rgba(0, 0, 0, 0);
          break;
        }
        case kBarrier: c = ((x / 8) % 2) ? Rgba(235, 235, 235) : Rgba(30, 80, 190); break;
        case kConcrete: c = Noisy(t, x, y, 160, 158, 150, 8); break;
        default: break;
      }
      img.rgba[static_cast<std::size_t>(y * kTextureSide + x)] = c;
    }
  }
  return img;
}

const std::vector<texture::Texture>& Pictures() {
  static const std::vector<texture::Texture> pictures = [] {
    std::vector<texture::Texture> out;
    for (int t = 0; t < kTextureCount; ++t) out.push_back(texture::QuantiseWithLevels(Picture(t), kTextureLevels));
    return out;
  }();
  return pictures;
}

// ---------------------------------------------------------------------------------------
// Geometry

struct P3 {
  double x, y, z;
};
P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator*(P3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }

model::Vertex V(P3 p, double u, double v, int shade = 128) {
  model::Vertex out;
  out.x = static_cast<float>(p.x);
  out.y = static_cast<float>(p.y);
  out.z = static_cast<float>(p.z);
  out.u = static_cast<float>(u);
  out.v = static_cast<float>(v);
  out.r = out.g = out.b = static_cast<std::uint8_t>(std::clamp(shade, 0, 255));
  out.a = 128;
  return out;
}

// A quad a, b, c, d (in order round it) as two triangles.
void Quad(std::vector<model::Triangle>& out, int texture, const model::Vertex& a, const model::Vertex& b,
          const model::Vertex& c, const model::Vertex& d) {
  out.push_back({{a, b, c}, texture});
  out.push_back({{a, c, d}, texture});
}

// A long face from the bottom edge a0-a1 to the top edge b0-b1, its texture repeated
// repeats times along it, in pieces of at most two repeats (a triangle's texture
// coordinates span little).
void Face(std::vector<model::Triangle>& out, int texture, P3 a0, P3 a1, P3 b0, P3 b1, double repeats, int shade = 128) {
  const int pieces = std::max(1, static_cast<int>(std::ceil(repeats / 2.0)));
  for (int k = 0; k < pieces; ++k) {
    const double t0 = static_cast<double>(k) / pieces, t1 = static_cast<double>(k + 1) / pieces;
    const double u0 = repeats * t0 - 2.0 * k, u1 = repeats * t1 - 2.0 * k;
    Quad(out, texture, V(a0 + (a1 - a0) * t0, u0, 1, shade), V(a0 + (a1 - a0) * t1, u1, 1, shade),
         V(b0 + (b1 - b0) * t1, u1, 0, shade), V(b0 + (b1 - b0) * t0, u0, 0, shade));
  }
}

// The surface's cross-sections: stations of columns from the outer wall to the inner.
struct Station {
  std::vector<P3> columns;
  std::vector<int> kinds;  // one per cell across
  P3 centre;
  double half;  // half the distance between the walls
};

constexpr int kSurfaceKerb = 9, kSurfaceGrass = 17, kSurfaceGravel = 25;

int TextureOfKind(int kind) {
  switch (kind) {
    case kSurfaceKerb: return kKerb;
    case kSurfaceGrass: return kGrass;
    case kSurfaceGravel: return kGravel;
    default: return kTarmac;  // tarmac, the pit lane's entry and exit
  }
}

// The surface as stations. The generator writes it station by station, each a row of
// columns, two triangles a cell; the kinds are read from the first triangle of each cell.
std::vector<Station> Stations(const track::Surface& surface) {
  constexpr int kColumns = 14;
  const std::size_t m = surface.vertices.size() / kColumns;
  if (m < 3 || surface.vertices.size() != m * kColumns || surface.triangles.size() != m * (kColumns - 1) * 2)
    throw std::invalid_argument("landscape: the surface is not a ribbon of 14-column cross-sections");
  std::vector<Station> out(m);
  for (std::size_t k = 0; k < m; ++k) {
    Station& s = out[k];
    for (int j = 0; j < kColumns; ++j) {
      const track::SurfaceVertex& v = surface.vertices[k * kColumns + static_cast<std::size_t>(j)];
      s.columns.push_back({v.x, v.y, v.z});
    }
    for (int j = 0; j + 1 < kColumns; ++j)
      s.kinds.push_back(surface.triangles[(k * (kColumns - 1) + static_cast<std::size_t>(j)) * 2].kind);
    s.centre = (s.columns.front() + s.columns.back()) * 0.5;
    const P3 d = s.columns.back() - s.columns.front();
    s.half = 0.5 * std::sqrt(d.x * d.x + d.z * d.z);
  }
  return out;
}

class Builder {
 public:
  // The scenery is built in the plan's own frame (the straight from the origin along
  // +z) and then laid on the ground as the circuit is.
  Builder(const circuit::Circuit& circuit, int index)
      : m_Laid(circuit), m_Circuit(circuit::InPlan(circuit)), m_Index(index) {
    m_Stations = Stations(m_Circuit.surface);
    // The road's vertices go back to the surface's own bits, which turning and moving
    // a copy back would round.
    for (std::size_t i = 0; i < m_Circuit.surface.vertices.size(); ++i) {
      const track::SurfaceVertex& v = m_Circuit.surface.vertices[i];
      m_OnGround.emplace(std::make_tuple(v.x, v.y, v.z), m_Laid.surface.vertices[i]);
    }
    m_Min = {1e30, 0, 1e30};
    m_Max = {-1e30, 0, -1e30};
    for (const Station& s : m_Stations) {
      for (const P3& p : s.columns) {
        m_Min.x = std::min(m_Min.x, p.x), m_Min.z = std::min(m_Min.z, p.z);
        m_Max.x = std::max(m_Max.x, p.x), m_Max.z = std::max(m_Max.z, p.z);
      }
    }
    BucketStations();
  }

  Landscape Build() {
    Landscape out;
    const std::string& t = m_Circuit.name;
    for (int i = 0; i < kTextureCount; ++i)
      out.textures.push_back({t + "_" + kTextureNames[i], i, Pictures()[static_cast<std::size_t>(i)]});
    Road(out.trees[3]);
    PitBuilding(out.trees[3]);
    Stands(out.trees[3]);
    Terrain(out.trees[2], 60.0, 0.0);
    Terrain(out.trees[1], 180.0, -0.6);
    Trees(out.trees[4]);
    Barriers(out.trees[5]);
    Backdrop(out.trees[0]);
    out.lights = Lights();
    out.lightsInline = m_Index % 2 == 0 && m_Index != kSingleFileCircuit;
    Lay(out);
    return out;
  }

 private:
  // ---- Road --------------------------------------------------------------------------
  void Road(std::vector<Leaf>& tree) {
    std::map<std::pair<int, int>, Leaf> cells;
    const std::size_t m = m_Stations.size();
    for (std::size_t k = 0; k < m; ++k) {
      const Station& a = m_Stations[k];
      const Station& b = m_Stations[(k + 1) % m];
      const int cells1 = static_cast<int>(a.kinds.size());
      for (int j = 0; j < cells1;) {
        int e = j + 1;
        while (e < cells1 && a.kinds[static_cast<std::size_t>(e)] == a.kinds[static_cast<std::size_t>(j)]) ++e;
        const int texture = TextureOfKind(a.kinds[static_cast<std::size_t>(j)]);
        const double scale = texture == kKerb ? 0.5 : 0.1;
        const auto uv = [scale](const P3& p, double* u, double* v) {
          *u = p.x * scale;
          *v = p.z * scale;
        };
        const P3 p0 = a.columns[static_cast<std::size_t>(j)], p1 = a.columns[static_cast<std::size_t>(e)];
        const P3 q0 = b.columns[static_cast<std::size_t>(j)], q1 = b.columns[static_cast<std::size_t>(e)];
        double u[4], v[4];
        uv(p0, &u[0], &v[0]);
        uv(p1, &u[1], &v[1]);
        uv(q1, &u[2], &v[2]);
        uv(q0, &u[3], &v[3]);
        const P3 mid = (p0 + q1) * 0.5;
        Leaf& leaf = cells[Cell(mid, 100.0)];
        Quad(leaf.triangles, texture, V(p0, u[0], v[0]), V(p1, u[1], v[1]), V(q1, u[2], v[2]), V(q0, u[3], v[3]));
        j = e;
      }
    }
    for (auto& [cell, leaf] : cells) tree.push_back(std::move(leaf));
  }

  // ---- Buildings ---------------------------------------------------------------------
  // A box on the ground at y, spanning x0..x1 and z0..z1, height h; the face towards
  // facing (-1: x0's side, +1: x1's) carries the front texture, the rest plain.
  void Box(Leaf& leaf, double x0, double x1, double z0, double z1, double y, double h, int front, int facing) {
    const auto at = [y](double x, double height, double z) { return P3{x, y + height, z}; };
    const double fx = facing < 0 ? x0 : x1, bx = facing < 0 ? x1 : x0;
    const double len = (z1 - z0) / 16.0;
    Face(leaf.triangles, front, at(fx, 0, z0), at(fx, 0, z1), at(fx, h, z0), at(fx, h, z1), len);
    Quad(leaf.triangles, kConcrete, V(at(bx, 0, z0), 0, 0, 100), V(at(bx, h, z0), 0, 1, 100), V(at(bx, h, z1), 2, 1, 100),
         V(at(bx, 0, z1), 2, 0, 100));
    Quad(leaf.triangles, kConcrete, V(at(x0, h, z0), 0, 0, 150), V(at(x1, h, z0), 1, 0, 150), V(at(x1, h, z1), 1, 4, 150),
         V(at(x0, h, z1), 0, 4, 150));
    for (const double z : {z0, z1}) {
      Quad(leaf.triangles, kConcrete, V(at(x0, 0, z), 0, 0, 110), V(at(x1, 0, z), 1, 0, 110), V(at(x1, h, z), 1, 1, 110),
           V(at(x0, h, z), 0, 1, 110));
    }
  }

  // The surface's x beyond which the scenery beside the straight stands, on one side
  // (-1 outer, +1 inner), for z in z0..z1.
  double EdgeX(int side, double z0, double z1) const {
    double edge = side < 0 ? 1e30 : -1e30;
    for (const Station& s : m_Stations) {
      if (std::fabs(s.centre.x) > 40.0) continue;  // the straight's cross-sections only
      for (const P3& p : s.columns) {
        if (p.z < z0 || p.z > z1) continue;
        if (side < 0 && p.x < 0) edge = std::min(edge, p.x);
        if (side > 0 && p.x > 0) edge = std::max(edge, p.x);
      }
    }
    return edge;
  }

  void PitBuilding(std::vector<Leaf>& tree) {
    const std::vector<track::Position>& pits = m_Circuit.pits;
    double z0 = 1e30, z1 = -1e30, y = 0.0;
    for (const track::Position& p : pits) {
      z0 = std::min(z0, static_cast<double>(p.z));
      z1 = std::max(z1, static_cast<double>(p.z));
      y = p.y;
    }
    z0 -= 8.0;
    z1 += 8.0;
    const double front = EdgeX(-1, z0, z1) - 1.0;
    m_PitsX = front;
    m_PitsZ0 = z0;
    m_PitsZ1 = z1;
    Leaf leaf;
    Box(leaf, front - 14.0, front, z0, z1, y - 0.5, 9.0, kPitBuilding, +1);
    tree.push_back(std::move(leaf));
  }

  // A grandstand along the direction t (unit, level) from base point b, its seats
  // rising away from the track on the side away (unit, level).
  void Stand(std::vector<Leaf>& tree, P3 b, P3 t, P3 away, double length, double depth, double height) {
    Leaf leaf;
    const P3 a0 = b - t * (0.5 * length), a1 = b + t * (0.5 * length);
    const P3 up{0, 1, 0};
    const P3 f0 = a0 + up * 1.5, f1 = a1 + up * 1.5;
    const P3 r0 = a0 + away * depth + up * height, r1 = a1 + away * depth + up * height;
    const P3 g0 = a0 + away * depth, g1 = a1 + away * depth;
    const double rows = length / 8.0;
    Face(leaf.triangles, kStand, f0, f1, r0, r1, rows);
    Quad(leaf.triangles, kConcrete, V(g0, 0, 0, 90), V(r0, 0, 1, 90), V(r1, 4, 1, 90), V(g1, 4, 0, 90));
    Quad(leaf.triangles, kConcrete, V(a0, 0, 0, 110), V(a1, 4, 0, 110), V(f1, 4, 0.2, 110), V(f0, 0, 0.2, 110));
    for (const auto& [ground, front, rear, top] :
         {std::array<P3, 4>{a0, f0, g0, r0}, std::array<P3, 4>{a1, f1, g1, r1}}) {
      Quad(leaf.triangles, kConcrete, V(ground, 0, 0, 100), V(front, 0, 0.2, 100), V(top, 1, 1, 100),
           V(rear, 1, 0, 100));
    }
    m_Footprints.push_back({b, length * 0.5 + depth + 5.0});
    tree.push_back(std::move(leaf));
  }

  void Stands(std::vector<Leaf>& tree) {
    // The main grandstand faces the pits across the straight, centred on the start line.
    const circuit::Curve* racing = m_Circuit.Find("racingline");
    const circuit::Point& start = racing->points[static_cast<std::size_t>(m_Circuit.startFinishPoint)];
    const double edge = EdgeX(+1, start.z - 60.0, start.z + 60.0);
    Stand(tree, {edge + 3.0, start.y - 0.3, start.z}, {0, 0, 1}, {1, 0, 0}, 100.0, 16.0, 12.0);
    // Two more beside the track, on the outer side, where nothing else lies near.
    const std::size_t m = m_Stations.size();
    int placed = 0;
    for (int step = 0; step < 40 && placed < 2; ++step) {
      const std::size_t k = (m * static_cast<std::size_t>(30 + step * 3) / 160 + (placed ? m / 3 : 0)) % m;
      const Station& s = m_Stations[k];
      const Station& n = m_Stations[(k + 1) % m];
      P3 t = n.centre - s.centre;
      const double tl = std::sqrt(t.x * t.x + t.z * t.z);
      if (tl <= 0.0) continue;
      t = {t.x / tl, 0, t.z / tl};
      const P3 outer = s.columns.front();
      P3 away = outer - s.centre;
      const double al = std::sqrt(away.x * away.x + away.z * away.z);
      away = {away.x / al, 0, away.z / al};
      const P3 base = outer + away * 6.0;
      // Clear of every part of the surface and of the other buildings.
      bool clear = Clearance(base + away * 8.0) > 45.0;
      for (const auto& [centre, radius] : m_Footprints) clear = clear && Distance2(centre, base) > (radius + 60.0) * (radius + 60.0);
      if (base.z > m_PitsZ0 - 40.0 && base.z < m_PitsZ1 + 40.0 && base.x < 40.0) clear = false;
      if (!clear) continue;
      Stand(tree, {base.x, s.centre.y - 0.3, base.z}, t, away, 60.0, 12.0, 9.0);
      ++placed;
    }
  }

  // ---- Terrain -----------------------------------------------------------------------
  static double Distance2(const P3& a, const P3& b) {
    const double dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
  }

  // The distance from the point to the surface's nearest edge (negative inside it), and
  // that cross-section's height: the nearest of the cross-sections, found through a grid
  // of cells that is searched in rings outwards until no nearer one can lie further out.
  double Clearance(const P3& p, double* height = nullptr) const {
    const int ci = static_cast<int>(std::floor((p.z - m_Min.z) / kBucket));
    const int cj = static_cast<int>(std::floor((p.x - m_Min.x) / kBucket));
    double best = 1e300;
    double y = 0.0;
    for (int ring = 0;; ++ring) {
      for (int i = ci - ring; i <= ci + ring; ++i) {
        for (int j = cj - ring; j <= cj + ring; ++j) {
          if (std::max(std::abs(i - ci), std::abs(j - cj)) != ring) continue;
          if (i < 0 || j < 0 || i >= m_BucketRows || j >= m_BucketColumns) continue;
          for (const std::size_t k : m_Buckets[static_cast<std::size_t>(i * m_BucketColumns + j)]) {
            const Station& s = m_Stations[k];
            const double d = std::sqrt(Distance2(p, s.centre)) - s.half;
            if (d < best || (d == best && s.centre.y < y)) {
              best = d;
              y = s.centre.y;
            }
          }
        }
      }
      // Cells of the next ring lie at least ring cells away.
      const bool beyond = ci + ring < 0 || cj + ring < 0 || ci - ring >= m_BucketRows || cj - ring >= m_BucketColumns;
      if (best + m_MaxHalf <= ring * kBucket || (beyond && ring > m_BucketRows + m_BucketColumns)) break;
      if (ring > 4 * (m_BucketRows + m_BucketColumns)) break;
    }
    if (height) *height = y;
    return best;
  }

  void BucketStations() {
    m_BucketRows = static_cast<int>(std::floor((m_Max.z - m_Min.z) / kBucket)) + 1;
    m_BucketColumns = static_cast<int>(std::floor((m_Max.x - m_Min.x) / kBucket)) + 1;
    m_Buckets.assign(static_cast<std::size_t>(m_BucketRows * m_BucketColumns), {});
    for (std::size_t k = 0; k < m_Stations.size(); ++k) {
      const Station& s = m_Stations[k];
      const int i = std::clamp(static_cast<int>(std::floor((s.centre.z - m_Min.z) / kBucket)), 0, m_BucketRows - 1);
      const int j = std::clamp(static_cast<int>(std::floor((s.centre.x - m_Min.x) / kBucket)), 0, m_BucketColumns - 1);
      m_Buckets[static_cast<std::size_t>(i * m_BucketColumns + j)].push_back(k);
      m_MaxHalf = std::max(m_MaxHalf, s.half);
    }
  }

  // The ground's height from a clearance and the height beside it: under the surface
  // inside it, level beside it, rising further out.
  static double GroundOf(double d, double base) {
    if (d < 0.0) return base - 1.5;
    return base - 0.4 + 40.0 * circuit::SmoothStep((d - 20.0) / 450.0);
  }
  double Ground(const P3& p) const {
    double base = 0.0;
    const double d = Clearance(p, &base);
    return GroundOf(d, base);
  }

  void Terrain(std::vector<Leaf>& tree, double cell, double drop) {
    const double margin = 480.0;
    const double x0 = std::floor((m_Min.x - margin) / cell) * cell, z0 = std::floor((m_Min.z - margin) / cell) * cell;
    const int nx = static_cast<int>(std::ceil((m_Max.x + margin - x0) / cell));
    const int nz = static_cast<int>(std::ceil((m_Max.z + margin - z0) / cell));
    std::vector<double> height(static_cast<std::size_t>((nx + 1) * (nz + 1)));
    std::vector<double> clear(height.size());
    for (int i = 0; i <= nz; ++i) {
      for (int j = 0; j <= nx; ++j) {
        const P3 p{x0 + j * cell, 0, z0 + i * cell};
        const std::size_t at = static_cast<std::size_t>(i * (nx + 1) + j);
        double base = 0.0;
        clear[at] = Clearance(p, &base);
        height[at] = GroundOf(clear[at], base) + drop;
      }
    }
    std::map<std::pair<int, int>, Leaf> blocks;
    for (int i = 0; i < nz; ++i) {
      for (int j = 0; j < nx; ++j) {
        const std::size_t a = static_cast<std::size_t>(i * (nx + 1) + j), b = a + 1,
                          c = a + static_cast<std::size_t>(nx + 1) + 1, d = a + static_cast<std::size_t>(nx + 1);
        // A cell wholly under the surface is left out.
        if (clear[a] < 0 && clear[b] < 0 && clear[c] < 0 && clear[d] < 0) continue;
        const auto vertex = [&](std::size_t at, int dj, int di) {
          const P3 p{x0 + (j + dj) * cell, height[at], z0 + (i + di) * cell};
          const int shade = 112 + static_cast<int>(Hash(7, static_cast<std::uint32_t>(i + di),
                                                        static_cast<std::uint32_t>(j + dj)) * 32.0);
          return V(p, p.x / 24.0, p.z / 24.0, shade);
        };
        Leaf& leaf = blocks[{i / 3, j / 3}];
        Quad(leaf.triangles, kTerrain, vertex(a, 0, 0), vertex(d, 0, 1), vertex(c, 1, 1), vertex(b, 1, 0));
      }
    }
    for (auto& [block, leaf] : blocks) tree.push_back(std::move(leaf));
  }

  // ---- Trees -------------------------------------------------------------------------
  void Trees(std::vector<Leaf>& tree) {
    std::map<std::pair<int, int>, Leaf> cells;
    const std::size_t m = m_Stations.size();
    for (std::size_t k = 0; k < m; k += 3) {
      const Station& s = m_Stations[k];
      for (int side = 0; side < 2; ++side) {
        const std::uint32_t key = static_cast<std::uint32_t>(k * 2 + static_cast<std::size_t>(side));
        if (Hash(11, key, static_cast<std::uint32_t>(m_Index)) > 0.45) continue;
        const P3 edge = side ? s.columns.back() : s.columns.front();
        P3 out = edge - s.centre;
        const double ol = std::sqrt(out.x * out.x + out.z * out.z);
        if (ol <= 0.0) continue;
        out = {out.x / ol, 0, out.z / ol};
        const double distance = 20.0 + 110.0 * Hash(12, key, static_cast<std::uint32_t>(m_Index));
        const P3 at = edge + out * distance;
        if (Clearance(at) < 15.0) continue;
        bool free = !(at.z > m_PitsZ0 - 20.0 && at.z < m_PitsZ1 + 20.0 && at.x < m_PitsX + 5.0 && at.x > m_PitsX - 40.0);
        for (const auto& [centre, radius] : m_Footprints) free = free && Distance2(centre, at) > radius * radius;
        if (!free) continue;
        const double h = 8.0 + 5.0 * Hash(13, key, 0), w = 0.35 * h;
        const P3 base{at.x, Ground(at) - 0.3, at.z};
        Leaf& leaf = cells[Cell(base, 90.0)];
        leaf.sorted = true;
        for (const P3 across : {P3{w, 0, 0}, P3{0, 0, w}}) {
          Quad(leaf.triangles, kTree, V(base - across, 0, 1), V(base + across, 1, 1),
               V(base + across + P3{0, h, 0}, 1, 0), V(base - across + P3{0, h, 0}, 0, 0));
        }
      }
    }
    // A row along the main straight's inner side, behind the grandstand's line.
    const double inner = EdgeX(+1, 0.0, m_Straight);
    for (double z = 20.0; z < m_Straight - 20.0; z += 24.0) {
      const P3 at{inner + 36.0 + 6.0 * Hash(14, static_cast<std::uint32_t>(z), 0), 0, z};
      bool free = true;
      for (const auto& [centre, radius] : m_Footprints) free = free && Distance2(centre, at) > radius * radius;
      if (!free || Clearance(at) < 15.0) continue;
      const double h = 9.0 + 4.0 * Hash(15, static_cast<std::uint32_t>(z), 0), w = 0.35 * h;
      const P3 base{at.x, Ground(at) - 0.3, at.z};
      Leaf& leaf = cells[Cell(base, 90.0)];
      leaf.sorted = true;
      for (const P3 across : {P3{w, 0, 0}, P3{0, 0, w}}) {
        Quad(leaf.triangles, kTree, V(base - across, 0, 1), V(base + across, 1, 1),
             V(base + across + P3{0, h, 0}, 1, 0), V(base - across + P3{0, h, 0}, 0, 0));
      }
    }
    for (auto& [cell, leaf] : cells) tree.push_back(std::move(leaf));
  }

  // ---- Barriers ----------------------------------------------------------------------
  void Barriers(std::vector<Leaf>& tree) {
    std::map<std::pair<int, int>, Leaf> cells;
    const std::size_t m = m_Stations.size();
    for (std::size_t k = 0; k < m; k += 4) {
      const Station& a = m_Stations[k];
      const Station& b = m_Stations[std::min(k + 4, m) % m];
      for (int side = 0; side < 2; ++side) {
        const P3 p = side ? a.columns.back() : a.columns.front();
        const P3 q = side ? b.columns.back() : b.columns.front();
        // Not across the garages' fronts.
        if (!side && p.z > m_PitsZ0 - 4.0 && p.z < m_PitsZ1 + 4.0 && p.x < m_PitsX + 6.0) continue;
        const P3 up{0, 1.1, 0};
        const double len = std::sqrt(Distance2(p, q)) / 4.0;
        Leaf& leaf = cells[Cell(p, 120.0)];
        Quad(leaf.triangles, kBarrier, V(p, 0, 1), V(q, len, 1), V(q + up, len, 0), V(p + up, 0, 0));
      }
    }
    for (auto& [cell, leaf] : cells) tree.push_back(std::move(leaf));
  }

  // ---- Backdrop ----------------------------------------------------------------------
  // The ring of hills is written relative to the camera (the game draws root 0 through a
  // matrix that carries the camera's x and z): it stands kRadius from wherever the
  // camera is, its heights those of the ground. It is not laid on the ground with the
  // rest (Lay leaves root 0 alone).
  void Backdrop(std::vector<Leaf>& tree) {
    constexpr int kSegments = 48, kPerLeaf = 6;
    constexpr double kRadius = 2200.0;
    const P3 centre{0, 0, 0};
    for (int first = 0; first < kSegments; first += kPerLeaf) {
      Leaf leaf;
      for (int s = first; s < first + kPerLeaf; ++s) {
        const double a0 = 2.0 * circuit::kPi * s / kSegments, a1 = 2.0 * circuit::kPi * (s + 1) / kSegments;
        const P3 p0 = centre + P3{kRadius * circuit::Sin(a0), -30.0, kRadius * circuit::Cos(a0)};
        const P3 p1 = centre + P3{kRadius * circuit::Sin(a1), -30.0, kRadius * circuit::Cos(a1)};
        const P3 up{0, 330.0, 0};
        const double u0 = s / 4.0, u1 = (s + 1) / 4.0;
        Quad(leaf.triangles, kHills, V(p0, u0, 1), V(p1, u1, 1), V(p1 + up, u1, 0), V(p0 + up, u0, 0));
      }
      tree.push_back(std::move(leaf));
    }
  }

  // Turns and moves the scenery built in the plan's frame as the circuit's plan is laid
  // on the ground (all but the backdrop, which is the camera's); the sun keeps its
  // direction.
  void Lay(Landscape& out) const {
    const float c = m_Laid.turn != 0 ? 0.0f : 1.0f, s = m_Laid.turn != 0 ? 1.0f : 0.0f;
    const float dx = static_cast<float>(m_Laid.originX), dz = static_cast<float>(m_Laid.originZ);
    auto turn = [c, s](float& x, float& z) {
      const float px = x, pz = z;
      x = px * c + pz * s;
      z = pz * c - px * s;
    };
    for (std::size_t root = 1; root < out.trees.size(); ++root) {
      for (Leaf& leaf : out.trees[root]) {
        for (model::Triangle& t : leaf.triangles) {
          for (model::Vertex& v : t.v) {
            const auto ground = m_OnGround.find(std::make_tuple(v.x, v.y, v.z));
            if (ground != m_OnGround.end()) {
              v.x = ground->second.x;
              v.z = ground->second.z;
            } else {
              turn(v.x, v.z);
              v.x += dx;
              v.z += dz;
            }
            turn(v.nx, v.nz);
          }
        }
      }
    }
    for (model::Light& light : out.lights) {
      if (light.kind != model::Light::kSpot && light.kind != model::Light::kPoint) continue;
      turn(light.position[0], light.position[2]);
      light.position[0] += dx;
      light.position[2] += dz;
      turn(light.direction[0], light.direction[2]);
    }
  }

  // ---- Lights ------------------------------------------------------------------------
  std::vector<model::Light> Lights() const {
    std::vector<model::Light> lights;
    model::Light ambient;
    ambient.kind = model::Light::kAmbient;
    ambient.name = "ambient";
    ambient.colour = {0.45f, 0.45f, 0.5f, 0.0f};
    lights.push_back(ambient);
    model::Light sun;
    sun.kind = model::Light::kInfinite;
    sun.name = "sun";
    sun.colour = {1.0f, 0.95f, 0.85f, 0.0f};
    sun.direction = {-0.35f, -0.8f, 0.487f};
    lights.push_back(sun);
    // The start lights hang over the start line, across the track, facing the grid: five
    // columns of two lamps, one column for each lamp group, numbered 06/07, 16/17, 26/27,
    // 36/37 and 46/47.
    const circuit::Curve* racing = m_Circuit.Find("racingline");
    const circuit::Point& start = racing->points[static_cast<std::size_t>(m_Circuit.startFinishPoint)];
    for (int i = 0; i < 10; ++i) {
      const int column = i / 2, row = i % 2;
      model::Light spot;
      spot.kind = model::Light::kSpot;
      const int number = 6 + 10 * column + row;
      spot.name = std::string("startlight") + static_cast<char>('0' + number / 10) + static_cast<char>('0' + number % 10);
      spot.colour = {1.0f, 0.08f, 0.05f, 0.0f};
      spot.position = {start.x + static_cast<float>(column - 2), start.y + 6.5f + 0.5f * static_cast<float>(row), start.z};
      spot.direction = {0.0f, -0.447f, -0.894f};
      spot.innerRadius = 5.0f;
      spot.outerRadius = 40.0f;
      spot.innerAngle = 20.0f;
      spot.outerAngle = 35.0f;
      lights.push_back(spot);
    }
    const track::Position& first = m_Circuit.pits.front();
    const track::Position& last = m_Circuit.pits.back();
    const struct {
      const char* name;
      const track::Position* at;
      std::array<float, 4> colour;
    } floods[2] = {{"yellite", &first, {1.0f, 0.85f, 0.2f, 0.0f}}, {"wylit", &last, {1.0f, 1.0f, 0.9f, 0.0f}}};
    for (const auto& f : floods) {
      model::Light spot;
      spot.kind = model::Light::kSpot;
      spot.name = f.name;
      spot.colour = f.colour;
      spot.position = {f.at->x, f.at->y + 8.0f, f.at->z};
      // Down and out over the pit lane towards the track (the beams need a slant).
      spot.direction = {start.x > f.at->x ? 0.6f : -0.6f, -0.8f, 0.0f};
      spot.innerRadius = 4.0f;
      spot.outerRadius = 25.0f;
      spot.innerAngle = 30.0f;
      spot.outerAngle = 50.0f;
      lights.push_back(spot);
    }
    return lights;
  }

  static std::pair<int, int> Cell(const P3& p, double size) {
    return {static_cast<int>(std::floor(p.z / size)), static_cast<int>(std::floor(p.x / size))};
  }

  const circuit::Circuit& m_Laid;
  const circuit::Circuit m_Circuit;  // in the plan's frame
  std::map<std::tuple<float, float, float>, track::SurfaceVertex> m_OnGround;  // plan -> laid
  int m_Index;
  std::vector<Station> m_Stations;
  P3 m_Min{}, m_Max{};
  double m_PitsX = 0.0, m_PitsZ0 = 0.0, m_PitsZ1 = 0.0;
  double m_Straight = m_Circuit.straightLength;
  std::vector<std::pair<P3, double>> m_Footprints;  // the stands' centres and radii
  static constexpr double kBucket = 64.0;
  std::vector<std::vector<std::size_t>> m_Buckets;  // the cross-sections by cell
  int m_BucketRows = 0, m_BucketColumns = 0;
  double m_MaxHalf = 0.0;
};

}  // namespace

Landscape Generate(const circuit::Circuit& circuit, int index) { return Builder(circuit, index).Build(); }

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> LandscapeFiles(const circuit::Circuit& circuit,
                                                                             int index) {
  const Landscape landscape = Generate(circuit, index);
  const Files files = Write(landscape);
  const std::string stem = "tracks\\" + circuit.name + "\\" + circuit.name;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
  if (index == kSingleFileCircuit) {
    out.push_back({stem + ".cod", files.Single()});
  } else {
    out.push_back({stem + ".co1", files.header});
    out.push_back({stem + ".co2", files.blob});
    out.push_back({stem + ".co3", files.textures});
  }
  if (!files.lit.empty()) out.push_back({stem + ".lit", files.lit});
  return out;
}

void AddLandscape(wad::PackWriter& pack, const circuit::Circuit& circuit, int index) {
  // Geometry and pictures hardly compress: stored as they are.
  for (auto& [name, bytes] : LandscapeFiles(circuit, index))
    pack.Add(name, std::move(bytes), wad::PackWriter::Store::Raw);
}

void AddLandscapes(wad::PackWriter& pack, const std::vector<circuit::Circuit>& circuits) {
  for (int i = 0; i < static_cast<int>(circuits.size()); ++i)
    AddLandscape(pack, circuits[static_cast<std::size_t>(i)], i);
}

}  // namespace landscape
