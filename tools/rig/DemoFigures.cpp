#include "tools/rig/DemoFigures.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "core/maths/Quaternion.h"
#include "core/maths/math_Float.h"

namespace rig {

namespace {

constexpr int kRing = 8;             // vertices round a ring
constexpr int kFrames = 96;          // frames of each figure animation
constexpr float kRateNumber = 60.0f; // 30 frames a second
constexpr float kTwoPi = 6.2831853f;

// ---- Mesh building ---------------------------------------------------------------------

struct Influence {
  int node;
  float weight;
};

struct Ring {
  float y, cx, cz, rx, rz;
  std::vector<Influence> w;
};

class MeshBuilder {
 public:
  // inward: the normal is stored pointing into the shape (the skin's convention).
  int Position(float x, float y, float z, float nx, float ny, float nz, std::vector<Influence> w) {
    const float length = (inward ? -1.0f : 1.0f) * Float_Sqrt((nx * nx + ny * ny) + nz * nz);
    mesh.normals.push_back({nx / length, ny / length, nz / length});
    mesh.positions.push_back({x, y, z, static_cast<std::int32_t>(mesh.positions.size())});
    weights.push_back(std::move(w));
    return static_cast<int>(mesh.positions.size()) - 1;
  }
  int Vertex(int position, float u, float v) {
    mesh.vertices.push_back({position, u, v});
    return static_cast<int>(mesh.vertices.size()) - 1;
  }
  void Polygon(std::initializer_list<int> vertices, int texture) {
    MeshPolygon p{static_cast<int>(vertices.size()), {0, 0, 0, 0, 0}, texture};
    std::copy(vertices.begin(), vertices.end(), p.vertices.begin());
    mesh.polygons.push_back(p);
  }

  // A tube of rings (in planes of constant y), each ring kRing positions and kRing + 1
  // vertex records (the seam's position twice), joined by quads in strip order; caps
  // close its first and last ring when asked.
  void Tube(const std::vector<Ring>& rings, int texture, bool capFirst, bool capLast) {
    std::vector<std::vector<int>> v(rings.size());
    for (std::size_t i = 0; i < rings.size(); ++i) {
      const Ring& r = rings[i];
      const float tv = static_cast<float>(i) / static_cast<float>(rings.size() - 1);
      int first = -1;
      for (int k = 0; k < kRing; ++k) {
        const float a = kTwoPi * static_cast<float>(k) / kRing;
        const float c = Float_Cos(a), s = Float_Sin(a);
        const int p = Position(r.cx + r.rx * c, r.y, r.cz + r.rz * s, c * r.rz, 0.0f, s * r.rx, r.w);
        if (k == 0) first = p;
        v[i].push_back(Vertex(p, static_cast<float>(k) / kRing, tv));
      }
      v[i].push_back(Vertex(first, 1.0f, tv));
    }
    for (std::size_t i = 0; i + 1 < rings.size(); ++i)
      for (int k = 0; k < kRing; ++k) Polygon({v[i][k], v[i + 1][k], v[i][k + 1], v[i + 1][k + 1]}, texture);
    auto cap = [&](std::size_t i, std::size_t inner, float tv) {
      const Ring& r = rings[i];
      const float out = r.y > rings[inner].y ? 1.0f : -1.0f;
      const int centre = Vertex(Position(r.cx, r.y + out * 0.3f * std::min(r.rx, r.rz), r.cz, 0.0f, out, 0.0f, r.w),
                                0.5f, tv);
      for (int k = 0; k < kRing; ++k) Polygon({centre, v[i][k], v[i][k + 1]}, texture);
    };
    if (capFirst) cap(0, 1, 0.0f);
    if (capLast) cap(rings.size() - 1, rings.size() - 2, 1.0f);
  }

  // Rigid positions (one node, weight 1) first, then the blended ones; returns the
  // number of rigid positions and fills each node's weights.
  int SortAndWeigh(std::vector<SkinWeights>& nodes) {
    const std::size_t n = mesh.positions.size();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    auto rigid = [this](std::size_t i) { return weights[i].size() == 1 && weights[i][0].weight == 1.0f; };
    std::stable_partition(order.begin(), order.end(), rigid);
    std::vector<std::int32_t> newIndex(n);
    for (std::size_t i = 0; i < n; ++i) newIndex[order[i]] = static_cast<std::int32_t>(i);
    Mesh sorted = mesh;
    for (std::size_t i = 0; i < n; ++i) {
      sorted.positions[i] = mesh.positions[order[i]];
      sorted.positions[i].normal = static_cast<std::int32_t>(i);
      sorted.normals[i] = mesh.normals[order[i]];
    }
    for (MeshVertex& vx : sorted.vertices) vx.position = newIndex[static_cast<std::size_t>(vx.position)];
    const int first = static_cast<int>(std::count_if(order.begin(), order.end(), rigid));
    for (std::size_t i = 0; i < n; ++i) {
      for (const Influence& in : weights[order[i]]) {
        nodes[static_cast<std::size_t>(in.node)].entries.push_back({static_cast<std::int32_t>(i), in.weight});
      }
    }
    for (SkinWeights& w : nodes) w.first = first;
    mesh = std::move(sorted);
    return first;
  }

  Mesh mesh;
  std::vector<std::vector<Influence>> weights;
  bool inward = false;
};

// ---- The figure ------------------------------------------------------------------------

enum FigureNode {
  kHips, kSpine, kChest, kNeck, kHead, kLUpperArm, kLForearm, kRUpperArm, kRForearm,
  kLThigh, kLShin, kLFoot, kRThigh, kRShin, kRFoot, kFigureNodes
};

struct Joint {
  const char* name;
  int parent;  // -1: the set's root
  float x, y, z;
};

const Joint kJoints[kFigureNodes] = {
    {"hips", -1, 0.0f, 1.00f, 0.0f},       {"spine", kHips, 0.0f, 1.15f, 0.0f},
    {"chest", kSpine, 0.0f, 1.35f, 0.0f},  {"neck", kChest, 0.0f, 1.58f, 0.0f},
    {"head", kNeck, 0.0f, 1.66f, 0.0f},    {"luparm", kChest, 0.20f, 1.50f, 0.0f},
    {"lforearm", kLUpperArm, 0.22f, 1.23f, 0.0f}, {"ruparm", kChest, -0.20f, 1.50f, 0.0f},
    {"rforearm", kRUpperArm, -0.22f, 1.23f, 0.0f}, {"lthigh", kHips, 0.09f, 0.94f, 0.0f},
    {"lshin", kLThigh, 0.09f, 0.52f, 0.0f}, {"lfoot", kLShin, 0.09f, 0.09f, 0.0f},
    {"rthigh", kHips, -0.09f, 0.94f, 0.0f}, {"rshin", kRThigh, -0.09f, 0.52f, 0.0f},
    {"rfoot", kRShin, -0.09f, 0.09f, 0.0f},
};

std::vector<Influence> Only(int node) { return {{node, 1.0f}}; }
std::vector<Influence> Half(int a, int b) { return {{a, 0.5f}, {b, 0.5f}}; }

enum FigureTexture { kBody, kLimbs, kHeadTexture, kBoots };

Mesh FigureSkin(std::vector<SkinWeights>& weights) {
  MeshBuilder b;
  // Skinning writes negated normals into the packets (the model library's convention
  // for everything of a skinned model), so a skin's normals are stored pointing inward
  // and reach the lit program pointing out, as a rigid mesh's do.
  b.inward = true;
  // Torso from the hips to the neck.
  b.Tube({{0.90f, 0, 0, 0.15f, 0.10f, Only(kHips)},
          {1.05f, 0, 0, 0.15f, 0.10f, Half(kHips, kSpine)},
          {1.18f, 0, 0, 0.14f, 0.095f, Only(kSpine)},
          {1.30f, 0, 0, 0.15f, 0.10f, Half(kSpine, kChest)},
          {1.44f, 0, 0, 0.18f, 0.11f, Only(kChest)},
          {1.54f, 0, 0, 0.17f, 0.09f, Only(kChest)},
          {1.59f, 0, 0, 0.05f, 0.05f, Half(kChest, kNeck)}},
         kBody, true, false);
  // Neck and head.
  b.Tube({{1.59f, 0, 0, 0.05f, 0.05f, Only(kNeck)},
          {1.66f, 0, 0.01f, 0.06f, 0.06f, Half(kNeck, kHead)},
          {1.71f, 0, 0.01f, 0.095f, 0.10f, Only(kHead)},
          {1.78f, 0, 0.01f, 0.11f, 0.115f, Only(kHead)},
          {1.86f, 0, 0.0f, 0.10f, 0.105f, Only(kHead)},
          {1.92f, 0, 0.0f, 0.06f, 0.065f, Only(kHead)}},
         kHeadTexture, false, true);
  // Arms from the shoulders to the wrists, hands closing them.
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? 1.0f : -1.0f;
    const int upper = side == 0 ? kLUpperArm : kRUpperArm, fore = side == 0 ? kLForearm : kRForearm;
    b.Tube({{1.52f, s * 0.20f, 0, 0.06f, 0.06f, Half(kChest, upper)},
            {1.37f, s * 0.21f, 0, 0.055f, 0.055f, Only(upper)},
            {1.23f, s * 0.22f, 0, 0.05f, 0.05f, Half(upper, fore)},
            {1.09f, s * 0.225f, 0, 0.045f, 0.045f, Only(fore)},
            {0.98f, s * 0.23f, 0, 0.04f, 0.04f, Only(fore)},
            {0.91f, s * 0.23f, 0, 0.045f, 0.03f, Only(fore)}},
           kLimbs, false, true);
  }
  // Legs from the hips to the ankles, boots below.
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? 1.0f : -1.0f;
    const int thigh = side == 0 ? kLThigh : kRThigh, shin = side == 0 ? kLShin : kRShin,
              foot = side == 0 ? kLFoot : kRFoot;
    b.Tube({{0.96f, s * 0.09f, 0, 0.08f, 0.08f, Half(kHips, thigh)},
            {0.75f, s * 0.09f, 0, 0.07f, 0.07f, Only(thigh)},
            {0.52f, s * 0.09f, 0, 0.06f, 0.06f, Half(thigh, shin)},
            {0.30f, s * 0.09f, 0, 0.055f, 0.055f, Only(shin)},
            {0.12f, s * 0.09f, 0, 0.045f, 0.045f, Half(shin, foot)}},
           kLimbs, false, false);
    b.Tube({{0.12f, s * 0.09f, 0.01f, 0.05f, 0.06f, Only(foot)},
            {0.06f, s * 0.09f, 0.05f, 0.055f, 0.12f, Only(foot)},
            {0.0f, s * 0.09f, 0.05f, 0.055f, 0.12f, Only(foot)}},
           kBoots, false, true);
  }
  b.mesh.textures = {"body", "limbs", "head", "boots"};
  weights.assign(kFigureNodes, SkinWeights{});
  b.SortAndWeigh(weights);
  return b.mesh;
}

// Rotations of the column-vector convention: a quaternion per axis and angle, and the
// product that applies r first, then q.
Quaternion Turn(float x, float y, float z, float angle) {
  Quaternion q;
  Quaternion::FromAxisAngle(q, angle, Vec3{x, y, z});
  return q;
}
Quaternion Then(Quaternion q, const Quaternion& r) {
  Quaternion::Multiply(q, r);
  return q;
}
Quaternion Rx(float a) { return Turn(1, 0, 0, a); }
Quaternion Ry(float a) { return Turn(0, 1, 0, a); }
Quaternion Rz(float a) { return Turn(0, 0, 1, a); }
const Quaternion kNoTurn{1.0f, 0.0f, 0.0f, 0.0f};

// The nodes' bind translations as the game computes them from the description.
std::array<float, 3> BindTranslation(const Node& n) {
  const float s = DefaultScale();
  return {-ReadBack(n.transX) * s, ReadBack(n.transY) * s, ReadBack(n.transZ) * s};
}

using Pose = std::array<Quaternion, kFigureNodes>;

// step: where the figure stands, carried by the hips of every frame (the ceremony places
// all three figures at the podium's spot, and each animation stands on its own step).
std::vector<std::vector<Key>> Motion(const std::vector<Node>& nodes, Pose (*pose)(float p, float* bob),
                                     std::array<float, 3> step) {
  std::vector<std::vector<Key>> frames;
  for (int f = 0; f < kFrames; ++f) {
    const float p = kTwoPi * static_cast<float>(f) / kFrames;
    float bob = 0.0f;
    const Pose q = pose(p, &bob);
    std::vector<Key> keys;
    for (int k = 0; k < kFigureNodes; ++k) {
      std::array<float, 3> t = BindTranslation(nodes[static_cast<std::size_t>(k)]);
      if (k == kHips) {
        t[0] += step[0];
        t[1] += bob + step[1];
        t[2] += step[2];
      }
      keys.push_back({t, {q[k].w, q[k].x, q[k].y, q[k].z}});
    }
    frames.push_back(std::move(keys));
  }
  return frames;
}

Pose Stand() {
  Pose q;
  q.fill(kNoTurn);
  return q;
}

// Knees bend as the hips bob down by d.
void Bounce(Pose& q, float bend) {
  q[kLThigh] = q[kRThigh] = Rx(-bend);
  q[kLShin] = q[kRShin] = Rx(2.0f * bend);
  q[kLFoot] = q[kRFoot] = Rx(-bend);
}

// Both arms high, waving, the figure bouncing.
Pose Cheer(float p, float* bob) {
  Pose q = Stand();
  const float beat = 0.5f + 0.5f * Float_Sin(4.0f * p);
  q[kLUpperArm] = Rz(2.6f + 0.25f * Float_Sin(4.0f * p));
  q[kLForearm] = Rz(0.35f * Float_Sin(4.0f * p + 1.0f));
  q[kRUpperArm] = Rz(-2.6f + 0.25f * Float_Sin(4.0f * p));
  q[kRForearm] = Rz(-0.35f * Float_Sin(4.0f * p + 1.0f));
  q[kChest] = Rx(0.08f * Float_Sin(2.0f * p));
  q[kHead] = Rx(-0.2f + 0.1f * Float_Sin(4.0f * p));
  Bounce(q, 0.2f * beat);
  *bob = -0.04f * beat;
  return q;
}

// Arms forward, hands meeting and parting.
Pose Clap(float p, float* bob) {
  Pose q = Stand();
  const float in = 0.3f + 0.14f * Float_Sin(12.0f * p);
  q[kLUpperArm] = Then(Ry(-in), Rx(-1.0f));
  q[kLForearm] = Rx(-1.0f);
  q[kRUpperArm] = Then(Ry(in), Rx(-1.0f));
  q[kRForearm] = Rx(-1.0f);
  q[kHead] = Ry(0.25f * Float_Sin(2.0f * p));
  q[kSpine] = Ry(0.1f * Float_Sin(2.0f * p));
  *bob = 0.0f;
  return q;
}

// The right arm raised, its forearm waving; the body turns a little.
Pose Wave(float p, float* bob) {
  Pose q = Stand();
  q[kRUpperArm] = Rz(-2.3f);
  q[kRForearm] = Rz(-0.4f - 0.5f * Float_Sin(6.0f * p));
  q[kLUpperArm] = Rz(0.12f + 0.05f * Float_Sin(2.0f * p));
  q[kLForearm] = Rx(-0.3f);
  q[kChest] = Ry(0.15f * Float_Sin(2.0f * p));
  q[kHead] = Ry(0.25f * Float_Sin(2.0f * p + 0.5f));
  Bounce(q, 0.05f + 0.05f * Float_Sin(2.0f * p));
  *bob = -0.01f - 0.01f * Float_Sin(2.0f * p);
  return q;
}

// ---- Textures --------------------------------------------------------------------------

constexpr int kTextureSide = 64;

std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
         0xffu << 24;
}

texture::Texture Painted(std::initializer_list<std::uint32_t> colours, const std::function<int(int u, int v)>& paint) {
  texture::Texture t;
  int i = 0;
  for (std::uint32_t c : colours) t.palette[static_cast<std::size_t>(i++)] = c;
  texture::Level l;
  l.width = l.height = kTextureSide;
  for (int v = 0; v < kTextureSide; ++v)
    for (int u = 0; u < kTextureSide; ++u) l.indices.push_back(static_cast<std::uint8_t>(paint(u, v)));
  t.levels.push_back(std::move(l));
  return t;
}

// The 3 x 5 digits 1, 2 and 3 of the step textures, one row per string.
const char* const kDigits[3][5] = {{".#.", "##.", ".#.", ".#.", "###"},
                                   {"##.", "..#", ".#.", "#..", "###"},
                                   {"##.", "..#", "##.", "..#", "##."}};

texture::Texture StepTexture(int step) {
  const std::uint32_t face[3] = {Rgb(224, 182, 48), Rgb(190, 192, 200), Rgb(176, 110, 60)};
  return Painted({face[step], Rgb(40, 40, 48), Rgb(250, 250, 250)}, [step](int u, int v) {
    if (v < 4 || v >= 60) return 2;  // white trim
    // The digit, 3 x 5 cells of 8 texels in the middle of the face.
    const int cx = (u - 20) / 8, cy = (v - 12) / 8;
    if (u >= 20 && v >= 12 && cx < 3 && cy < 5 && kDigits[step][cy][cx] == '#') return 1;
    return 0;
  });
}

}  // namespace

float DefaultScale() { return std::bit_cast<float>(0x3DCCCCCFu); }

Figure PodiumSkinFigure() {
  Figure f;
  f.folder = "podiumskin";
  for (int k = 0; k < kFigureNodes; ++k) {
    const Joint& j = kJoints[k];
    Node n;
    n.keyword = k == 0 ? "ROOTNULL" : "GENERIC";
    n.name = j.name;
    n.parent = j.parent < 0 ? "NULL" : kJoints[j.parent].name;
    n.skin = "skin";
    const float px = j.parent < 0 ? 0.0f : kJoints[j.parent].x, py = j.parent < 0 ? 0.0f : kJoints[j.parent].y,
                pz = j.parent < 0 ? 0.0f : kJoints[j.parent].z;
    n.transX = -(j.x - px) * 10.0f;
    n.transY = (j.y - py) * 10.0f;
    n.transZ = (j.z - pz) * 10.0f;
    f.nodes.push_back(n);
  }
  f.meshes.push_back({"skin", FigureSkin(f.weights)});
  f.set = {{"cheer", kRateNumber}, {"clap", kRateNumber}, {"wave", kRateNumber}};
  // The winner on the middle step, the second on the step at +x, the third at -x.
  f.animations = {Motion(f.nodes, Cheer, {0.0f, 0.6f, 0.0f}), Motion(f.nodes, Clap, {1.0f, 0.4f, 0.0f}),
                  Motion(f.nodes, Wave, {-1.0f, 0.25f, 0.0f})};
  f.textures.push_back({"body", Painted({Rgb(196, 28, 30), Rgb(240, 240, 240), Rgb(30, 30, 36), Rgb(150, 20, 24)},
                                        [](int u, int v) {
                                          if (v >= 16 && v < 20) return 2;                 // the belt
                                          if (u >= 14 && u < 18) return 1;                 // front stripe
                                          if (u >= 46 && u < 50) return 1;                 // back stripe
                                          return (u / 8 + v / 8) % 2 ? 3 : 0;              // weave
                                        })});
  f.textures.push_back({"limbs", Painted({Rgb(196, 28, 30), Rgb(240, 240, 240), Rgb(24, 24, 28)},
                                         [](int u, int v) {
                                           if (v >= 56) return 2;                           // gloves
                                           return u >= 30 && u < 34 ? 1 : 0;                // side stripe
                                         })});
  f.textures.push_back({"head", Painted({Rgb(228, 184, 150), Rgb(40, 28, 22), Rgb(250, 250, 250), Rgb(60, 30, 20)},
                                        [](int u, int v) {
                                          if (v >= 40) return 3;                            // hair
                                          const bool eyeRow = v >= 24 && v < 30;
                                          if (eyeRow && ((u >= 10 && u < 14) || (u >= 18 && u < 22))) return 1;
                                          return 0;
                                        })});
  f.textures.push_back({"boots", Painted({Rgb(20, 20, 24), Rgb(120, 120, 130)},
                                         [](int, int v) { return v >= 48 ? 1 : 0; })});
  return f;
}

Figure PodiumStandFigure() {
  Figure f;
  f.folder = "podium";
  Node stand;
  stand.keyword = "ROOTNULL";
  stand.name = "stand";
  f.nodes.push_back(stand);
  // Steps: the winner's in the middle, the second's at +x and the third's at -x, so that
  // seen from the front (+z) the second stands on the left (the game's view shows world
  // -x on the right when it looks along -z); each a box standing on y = 0.
  const float heights[3] = {0.6f, 0.4f, 0.25f};
  const float offsets[3] = {0.0f, 1.0f, -1.0f};
  for (int s = 0; s < 3; ++s) {
    Node n;
    n.name = "step" + std::to_string(s + 1);
    n.parent = "stand";
    n.mesh = n.name;
    n.transX = -offsets[s] * 10.0f;
    f.nodes.push_back(n);

    MeshBuilder b;
    const float w = 0.5f, d = 0.5f, h = heights[s];
    // Six faces, each its own four positions with the face's normal.
    struct Face {
      float n[3];
      float c[4][3];
    };
    const Face faces[6] = {
        {{0, 1, 0}, {{-w, h, -d}, {-w, h, d}, {w, h, -d}, {w, h, d}}},
        {{0, 0, 1}, {{-w, h, d}, {-w, 0, d}, {w, h, d}, {w, 0, d}}},
        {{0, 0, -1}, {{w, h, -d}, {w, 0, -d}, {-w, h, -d}, {-w, 0, -d}}},
        {{1, 0, 0}, {{w, h, d}, {w, 0, d}, {w, h, -d}, {w, 0, -d}}},
        {{-1, 0, 0}, {{-w, h, -d}, {-w, 0, -d}, {-w, h, d}, {-w, 0, d}}},
        {{0, -1, 0}, {{-w, 0, d}, {-w, 0, -d}, {w, 0, d}, {w, 0, -d}}},
    };
    for (const Face& face : faces) {
      int v[4];
      for (int k = 0; k < 4; ++k) {
        const int p = b.Position(face.c[k][0], face.c[k][1], face.c[k][2], face.n[0], face.n[1], face.n[2],
                                 Only(0));
        // Corners 0 and 1 are a face's left as the game's view shows it from outside.
        v[k] = b.Vertex(p, k >= 2 ? 0.0f : 1.0f, k % 2 ? 1.0f : 0.0f);
      }
      b.Polygon({v[0], v[1], v[2], v[3]}, 0);
    }
    b.mesh.textures = {n.name};
    f.meshes.push_back({n.name, b.mesh});
    f.textures.push_back({n.name, StepTexture(s)});
  }
  return f;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> FigureFiles(const Figure& f,
                                                                          const std::string& textureFolder,
                                                                          bool textWeights) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  const std::string dir = "skins\\" + f.folder + "\\";
  auto text = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  files.push_back({dir + "model.mod", text(ModelFileText(f.folder, f.nodes))});
  for (const auto& [name, mesh] : f.meshes) files.push_back({dir + name + ".bin", MeshFileBytes(mesh)});
  for (std::size_t i = 0; i < f.weights.size(); ++i) {
    if (f.weights[i].entries.empty()) continue;
    if (textWeights)
      files.push_back({dir + "node" + std::to_string(i) + ".skn", text(SkinText(f.weights[i]))});
    else
      files.push_back({dir + "node" + std::to_string(i) + "sk.bin", SkinBinaryBytes(f.weights[i])});
  }
  if (!f.set.empty()) {
    files.push_back({dir + "animation.def", text(AnimationDefText(f.folder, f.nodes))});
    files.push_back({dir + "animation.set", text(AnimationSetText(f.set))});
    for (std::size_t i = 0; i < f.set.size(); ++i)
      files.push_back({dir + f.set[i].name + ".bin", KeyframeFileBytes(f.animations[i])});
  }
  for (const auto& [name, t] : f.textures)
    files.push_back({"skins\\Textures\\" + textureFolder + name + ".dmp", texture::DumpBytes(t)});
  return files;
}

void AddDemoSkins(wad::PackWriter& pack) {
  for (const Figure& f : {PodiumSkinFigure(), PodiumStandFigure()}) {
    for (auto& [name, data] : FigureFiles(f, "podium\\")) pack.Add(name, std::move(data));
  }
}

}  // namespace rig
