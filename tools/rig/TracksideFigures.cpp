#include "tools/rig/TracksideFigures.h"

#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include "core/files/RaceNames.h"
#include "core/maths/Quaternion.h"
#include "core/maths/math_Float.h"

namespace rig {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kRateNumber = 60.0f;  // 30 frames a second
constexpr int kSide = 32;

using Motion = std::function<void(int animation, float t, int part, Quaternion& q, std::array<float, 3>& move)>;

Quaternion Turn(float x, float y, float z, float angle) {
  Quaternion q;
  Quaternion::FromAxisAngle(q, angle, Vec3{x, y, z});
  return q;
}
const Quaternion kNoTurn{1.0f, 0.0f, 0.0f, 0.0f};

std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
         0xffu << 24;
}

// A small texture of up to four colours painted by a function of the texel.
texture::Texture Paint(std::initializer_list<std::uint32_t> colours, const std::function<int(int u, int v)>& paint) {
  texture::Texture t;
  int i = 0;
  for (std::uint32_t c : colours) t.palette[static_cast<std::size_t>(i++)] = c;
  texture::Level l;
  l.width = l.height = kSide;
  for (int v = 0; v < kSide; ++v)
    for (int u = 0; u < kSide; ++u) l.indices.push_back(static_cast<std::uint8_t>(paint(u, v)));
  t.levels.push_back(std::move(l));
  return t;
}

texture::Texture Plain(std::uint32_t colour) {
  return Paint({colour, Rgb(20, 20, 24)}, [](int u, int v) { return u < 2 || v < 2 ? 1 : 0; });
}

// A team's colours: a hue turned round the wheel by the team's number.
std::uint32_t TeamColour(int team, int shade) {
  static const int kColours[11][3] = {{200, 30, 30}, {30, 60, 190}, {230, 200, 40}, {20, 140, 60}, {240, 120, 20},
                                      {120, 40, 160}, {230, 230, 230}, {40, 180, 200}, {90, 90, 96},  {200, 60, 140},
                                      {150, 110, 60}};
  const int* c = kColours[team % 11];
  return Rgb(c[0] * shade / 4, c[1] * shade / 4, c[2] * shade / 4);
}

// The texture with levels - 1 further levels, each every other texel of the one before
// (the cockpit reads helmets with their first two levels dropped).
texture::Texture WithLevels(texture::Texture t, int levels) {
  while (static_cast<int>(t.levels.size()) < levels) {
    const texture::Level& last = t.levels.back();
    texture::Level next;
    next.width = last.width / 2;
    next.height = last.height / 2;
    for (int v = 0; v < next.height; ++v)
      for (int u = 0; u < next.width; ++u)
        next.indices.push_back(last.indices[static_cast<std::size_t>(2 * v * last.width + 2 * u)]);
    t.levels.push_back(std::move(next));
  }
  return t;
}

texture::Texture Striped(std::uint32_t main, std::uint32_t stripe) {
  return Paint({main, stripe}, [](int u, int) { return (u / 4) % 4 == 1 ? 1 : 0; });
}

// ---- Rigid figures ---------------------------------------------------------------------------

struct Part {
  const char* name;
  int parent;           // -1: the root of the set
  float x, y, z;        // bind position relative to the parent, metres
  float hx, hy, hz;     // the box's half sizes; 0: no mesh
  float cx, cy, cz;     // the box's centre relative to the node
  const char* texture;  // the box's texture
};

void AddBox(Mesh& m, const Part& p, int texture) {
  const float w = p.hx, h = p.hy, d = p.hz;
  struct Face {
    float n[3];
    float c[4][3];
  };
  const Face faces[6] = {
      {{0, 1, 0}, {{-w, h, -d}, {-w, h, d}, {w, h, -d}, {w, h, d}}},
      {{0, 0, 1}, {{-w, h, d}, {-w, -h, d}, {w, h, d}, {w, -h, d}}},
      {{0, 0, -1}, {{w, h, -d}, {w, -h, -d}, {-w, h, -d}, {-w, -h, -d}}},
      {{1, 0, 0}, {{w, h, d}, {w, -h, d}, {w, h, -d}, {w, -h, -d}}},
      {{-1, 0, 0}, {{-w, h, -d}, {-w, -h, -d}, {-w, h, d}, {-w, -h, d}}},
      {{0, -1, 0}, {{-w, -h, d}, {-w, -h, -d}, {w, -h, d}, {w, -h, -d}}},
  };
  for (const Face& f : faces) {
    MeshPolygon poly{4, {0, 0, 0, 0, 0}, texture};
    for (int k = 0; k < 4; ++k) {
      const auto index = static_cast<std::int32_t>(m.positions.size());
      m.positions.push_back({f.c[k][0] + p.cx, f.c[k][1] + p.cy, f.c[k][2] + p.cz, index});
      m.normals.push_back({f.n[0], f.n[1], f.n[2]});
      m.vertices.push_back({index, k >= 2 ? 0.0f : 1.0f, k % 2 ? 1.0f : 0.0f});
      poly.vertices[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(m.vertices.size()) - 1;
    }
    m.polygons.push_back(poly);
  }
}

// A figure of boxes on nodes, loaded at scale, with one animation per entry of frames.
// The model library puts the animation set's own root above the file's first node, so
// the file's root moves too when animateRoot is set (its part number is -1).
Figure Rigid(const std::string& folder, float scale, const std::vector<Part>& parts, const std::vector<int>& frames,
             const Motion& motion, bool animateRoot = false) {
  Figure f;
  f.folder = folder;
  Node root;
  root.keyword = "ROOTNULL";
  root.name = "root";
  f.nodes.push_back(root);
  for (const Part& p : parts) {
    Node n;
    n.name = p.name;
    n.parent = p.parent < 0 ? "root" : parts[static_cast<std::size_t>(p.parent)].name;
    n.transX = -p.x / scale;
    n.transY = p.y / scale;
    n.transZ = p.z / scale;
    if (p.hx > 0.0f && p.texture != nullptr) {
      n.mesh = p.name;
      Mesh mesh;
      AddBox(mesh, p, 0);
      mesh.textures = {p.texture};
      f.meshes.push_back({p.name, mesh});
    }
    f.nodes.push_back(n);
  }
  if (frames.empty()) return f;
  for (std::size_t a = 0; a < frames.size(); ++a) f.set.push_back({folder + std::to_string(a), kRateNumber});
  for (std::size_t a = 0; a < frames.size(); ++a) {
    std::vector<std::vector<Key>> anim;
    const int count = frames[a];
    for (int fr = 0; fr < count; ++fr) {
      const float t = count > 1 ? static_cast<float>(fr) / static_cast<float>(count - 1) : 0.0f;
      std::vector<Key> keys;
      for (std::size_t k = 0; k < f.nodes.size(); ++k) {
        const Node& n = f.nodes[k];
        std::array<float, 3> move{0.0f, 0.0f, 0.0f};
        Quaternion q = kNoTurn;
        if ((k > 0 || animateRoot) && motion) motion(static_cast<int>(a), t, static_cast<int>(k) - 1, q, move);
        keys.push_back({{-ReadBack(n.transX) * scale + move[0], ReadBack(n.transY) * scale + move[1],
                         ReadBack(n.transZ) * scale + move[2]},
                        {q.w, q.x, q.y, q.z}});
      }
      anim.push_back(std::move(keys));
    }
    f.animations.push_back(std::move(anim));
  }
  return f;
}

float Bump(float t) { return Float_Sin(kPi * t); }

constexpr float kCrewScale = 0.10000002f;
constexpr float kPodiumScale = 0.10500001f;
constexpr float kCockpitScale = 0.014285717f;
constexpr float kHelmetScale = 0.027142862f;

// ---- The mechanic ------------------------------------------------------------------------------

enum Joint { kHips, kSpine, kChest, kNeck, kHead, kLUpper, kLFore, kRUpper, kRFore, kLThigh, kLShin, kLFoot,
             kRThigh, kRShin, kRFoot, kJoints };

// Frames of each of the 22 mechanic animations (the wheel gun's, 14, runs longest).
int MechanicFrames(int a) { return a == 14 ? 48 : a == 17 || a == 19 ? 36 : 30; }

}  // namespace

Figure MechanicFigure() {
  Figure f = PodiumSkinFigure();
  f.folder = "pitguyfast";
  // The overalls take the crew's two team textures.
  const char* names[4] = {"pitguy1", "pitguy2", "head", "boots"};
  for (std::size_t i = 0; i < 4; ++i) f.meshes[0].second.textures[i] = names[i];
  f.textures.clear();
  f.set.clear();
  f.animations.clear();
  const float s = kCrewScale;
  for (int a = 0; a < 22; ++a) {
    f.set.push_back({"crew" + std::to_string(a), kRateNumber});
    std::vector<std::vector<Key>> anim;
    const int count = MechanicFrames(a);
    for (int fr = 0; fr < count; ++fr) {
      const float t = static_cast<float>(fr) / static_cast<float>(count - 1);
      const float bend = (a % 3 == 0 ? 0.6f : a % 3 == 1 ? 0.3f : 0.1f) * Bump(t);
      const float reach = 0.4f + 0.06f * static_cast<float>(a % 7) + 0.5f * Bump(t);
      std::array<Quaternion, kJoints> q;
      q.fill(kNoTurn);
      q[kLUpper] = Turn(1, 0, 0, -reach);
      q[kRUpper] = Turn(1, 0, 0, -reach);
      q[kLFore] = Turn(1, 0, 0, -0.4f * Bump(t));
      q[kRFore] = Turn(1, 0, 0, -0.4f * Bump(t));
      q[kSpine] = Turn(1, 0, 0, 0.5f * bend);
      q[kLThigh] = q[kRThigh] = Turn(1, 0, 0, -bend);
      q[kLShin] = q[kRShin] = Turn(1, 0, 0, 2.0f * bend);
      q[kLFoot] = q[kRFoot] = Turn(1, 0, 0, -bend);
      if (a == 17 || a == 19) q[kRUpper] = Turn(0, 0, 1, -0.3f - 1.2f * (a == 19 ? t : 0.0f));
      std::vector<Key> keys;
      for (int k = 0; k < kJoints; ++k) {
        const Node& n = f.nodes[static_cast<std::size_t>(k)];
        std::array<float, 3> tr{-ReadBack(n.transX) * s, ReadBack(n.transY) * s, ReadBack(n.transZ) * s};
        if (k == kHips) tr[1] -= 0.25f * bend;
        keys.push_back({tr, {q[k].w, q[k].x, q[k].y, q[k].z}});
      }
      anim.push_back(std::move(keys));
    }
    f.animations.push_back(std::move(anim));
  }
  return f;
}

Figure DummyFigure(const char* name, int depth) {
  // The carrying node: the file's root, which sits under the set's root (depth 1), or
  // its child "carrier" (depth 2).
  std::vector<Part> parts;
  if (depth == 2) parts.push_back({"carrier", -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr});
  const bool car = std::string(name) == "car";
  const bool nose = depth == 2;
  const int carrier = depth == 2 ? 0 : -1;
  return Rigid(
      name, kCrewScale, parts, {30, 60},
      [car, nose, carrier](int a, float t, int part, Quaternion&, std::array<float, 3>& m) {
        if (part != carrier) return;
        if (car) {
          if (a == 1) m[1] += 0.12f * Bump(t);  // the jacks lift the car and set it down
        } else if (nose) {
          // 0: the new nose comes in from the front; 1: the old one goes out to the front.
          m[2] += a == 0 ? 1.2f * (1.0f - t) : 1.2f * t;
        } else if (a == 1) {
          m[0] += 0.7f * Bump(t);  // the wheel comes off and the other goes on
        }
      },
      depth == 1);
}

Figure PropFigure(const char* name) {
  const std::string n = name;
  if (n == "trollyf" || n == "trollyb")
    return Rigid(n, kCrewScale, {{"trolley", -1, 0, 0.1f, 0, 0.25f, 0.1f, 0.6f, 0, 0, 0, "trolley"}}, {30, 30, 30, 30},
                 [](int a, float t, int, Quaternion& q, std::array<float, 3>& m) {
                   m[2] = a == 1 ? 0.5f * t : a == 3 ? 0.5f * (1.0f - t) : a == 2 ? 0.5f : 0.0f;
                   if (a == 2) q = Turn(1, 0, 0, -0.15f * Bump(t));
                 });
  if (n == "fuelrig")
    return Rigid(n, kCrewScale,
                 {{"rig", -1, 0, 0.6f, 0, 0.2f, 0.6f, 0.2f, 0, 0, 0, "fuelrig"},
                  {"hose", 0, 0, 0.4f, 0.2f, 0.05f, 0.05f, 0.5f, 0, 0, 0.5f, "hose"}},
                 {30, 30, 30}, [](int a, float t, int part, Quaternion& q, std::array<float, 3>&) {
                   if (part == 1) q = Turn(0, 1, 0, a == 1 ? 0.4f * Bump(t) : 0.0f);
                 });
  if (n == "pitdrill")
    return Rigid(n, kCrewScale, {{"drill", -1, 0, 0.6f, 0.3f, 0.05f, 0.08f, 0.2f, 0, 0, 0, "drill"}}, {30, 30},
                 [](int, float t, int, Quaternion& q, std::array<float, 3>&) { q = Turn(0, 0, 1, 0.3f * Bump(t)); });
  if (n == "lollipop")
    return Rigid(n, kCrewScale,
                 {{"stick", -1, 0, 0.9f, 0.4f, 0.02f, 0.6f, 0.02f, 0, 0, 0, "stick"},
                  {"sign", 0, 0, 0.6f, 0, 0.25f, 0.25f, 0.02f, 0, 0, 0, "lollipop"}},
                 {30, 30, 36}, [](int a, float t, int part, Quaternion& q, std::array<float, 3>&) {
                   if (part == 0 && a == 2) q = Turn(1, 0, 0, -1.4f * t);  // the lollipop rises
                 });
  return Rigid(n, kCrewScale, {{"box", -1, 0, 0.2f, 0, 0.2f, 0.2f, 0.2f, 0, 0, 0, "prop"}}, {30}, nullptr);
}

namespace {

void AddFigure(wad::PackWriter& pack, const Figure& f, const std::string& textureFolder) {
  for (auto& [name, data] : FigureFiles(f, textureFolder)) pack.Add(name, std::move(data));
}

void AddTexture(wad::PackWriter& pack, const std::string& path, const texture::Texture& t) {
  pack.Add("skins\\Textures\\" + path + ".dmp", texture::DumpBytes(t));
}

std::string Team(int slot) { return names::kTeams[slot - 1]; }

}  // namespace

void AddPitCrewFigures(wad::PackWriter& pack) {
  AddFigure(pack, MechanicFigure(), "");
  for (const char* prop : {"trollyf", "trollyb", "fuelrig", "pitdrill", "lollipop"}) {
    Figure f = PropFigure(prop);
    f.textures.clear();
    AddFigure(pack, f, "");
  }
  for (const char* t : {"trolley", "fuelrig", "hose", "drill", "stick", "lollipop", "prop"})
    AddTexture(pack, t, Plain(Rgb(200, 200, 40)));
  AddFigure(pack, DummyFigure("wheel1", 1), "");
  AddFigure(pack, DummyFigure("wheel2", 1), "");
  AddFigure(pack, DummyFigure("car", 1), "");
  AddFigure(pack, DummyFigure("nosecone", 2), "");
  // The mechanics' textures: the model team's folder holds what the meshes select, and
  // every team has its own pair; the face and boots are shared.
  for (int slot = 1; slot <= names::kTeamCount; ++slot) {
    AddTexture(pack, Team(slot) + "\\pitguy1", Striped(TeamColour(slot - 1, 4), Rgb(240, 240, 240)));
    AddTexture(pack, Team(slot) + "\\pitguy2", Plain(TeamColour(slot - 1, 3)));
  }
  AddTexture(pack, Team(1) + "\\head", Paint({Rgb(228, 184, 150), Rgb(30, 30, 30)}, [](int, int v) { return v > 20; }));
  AddTexture(pack, Team(1) + "\\boots", Plain(Rgb(20, 20, 24)));
}

void AddTracksideFigures(wad::PackWriter& pack) {
  AddPitCrewFigures(pack);
  // The podium: the hat, three trophies with their cups named "trophy", the figures'
  // reference textures and each team's hat, limbs, body and boots.
  AddFigure(pack, Rigid("hat", kPodiumScale, {{"hat", -1, 0, 0.12f, 0, 0.12f, 0.05f, 0.12f, 0, 0, 0, "hat"}}, {}, nullptr),
            "podium\\");
  for (int i = 1; i <= 3; ++i) {
    const float size = 0.08f + 0.02f * static_cast<float>(3 - i);
    Figure f = Rigid("trophy" + std::to_string(i), kPodiumScale,
                     {{"base", -1, 0.3f * static_cast<float>(i - 2), 0.0f, 0.3f, 0.05f, 0.05f, 0.05f, 0, 0, 0, "hat"},
                      {"trophy", 0, 0, 0.1f, 0, size, size * 1.5f, size, 0, 0, 0, "hat"}},
                     {90}, [](int, float t, int part, Quaternion&, std::array<float, 3>& m) {
                       if (part == 0) m[1] = 1.2f * t;  // raised to the crowd
                     });
    AddFigure(pack, f, "podium\\");
  }
  // The figures' own limbs, body and head textures come with the podium figure.
  AddTexture(pack, "podium\\hat", Plain(Rgb(200, 200, 200)));
  AddTexture(pack, "podium\\envmap", Paint({Rgb(250, 240, 180), Rgb(160, 120, 40)}, [](int u, int v) { return (u + v) % 16 < 8; }));
  for (int slot = 1; slot <= names::kTeamCount; ++slot) {
    const std::string t = "podium\\" + Team(slot);
    AddTexture(pack, t + "_hat", Plain(TeamColour(slot - 1, 4)));
    AddTexture(pack, t + "_limbs", Striped(TeamColour(slot - 1, 4), Rgb(240, 240, 240)));
    AddTexture(pack, t + "_body", Striped(TeamColour(slot - 1, 3), TeamColour(slot - 1, 4)));
    AddTexture(pack, t + "_boots", Plain(Rgb(20, 20, 24)));
  }
  // The crowd flag's pole: the node "crowdflag" at the hand, its axis up the pole.
  AddFigure(pack,
            Rigid("flag", kCrewScale,
                  {{"pole", -1, 0, 1.0f, 0, 0.03f, 2.5f, 0.03f, 0, 2.5f, 0, "pole"},
                   {"crowdflag", 0, 0, 0.0f, 0, 0, 0, 0, 0, 0, 0, nullptr}},
                  {60}, [](int, float t, int part, Quaternion& q, std::array<float, 3>&) {
                    const float swing = 0.35f * Float_Sin(2.0f * kPi * t);
                    if (part == 0) q = Turn(0, 0, 1, swing);
                    if (part == 1) q = Turn(0, 0, 1, kPi / 2.0f);
                  }),
            "");
  AddTexture(pack, "pole", Plain(Rgb(120, 120, 120)));
  static const std::uint32_t kFlagColours[8][2] = {
      {Rgb(200, 20, 20), Rgb(250, 250, 250)}, {Rgb(20, 60, 200), Rgb(250, 250, 250)}, {Rgb(250, 210, 20), Rgb(20, 20, 20)},
      {Rgb(20, 150, 40), Rgb(250, 250, 250)}, {Rgb(250, 250, 250), Rgb(200, 20, 20)}, {Rgb(240, 110, 20), Rgb(20, 20, 20)},
      {Rgb(20, 20, 20), Rgb(250, 210, 20)},   {Rgb(120, 40, 160), Rgb(250, 250, 250)}};
  for (int i = 0; i < 8; ++i)
    AddTexture(pack, "flags\\flag" + std::to_string(i + 1),
               Paint({kFlagColours[i][0], kFlagColours[i][1]}, [i](int u, int v) { return i % 2 ? (u / 11) % 2 : (v / 11) % 2; }));
  // The driver, seen from his eye at about (0, 0.45, 0.55) of the body: the arms from
  // the shoulders to a wheel 0.5 ahead, sweeping from full left (frame 0) to full right
  // (39).
  Figure arms = Rigid("driver", kCockpitScale,
                      {{"shoulders", -1, 0, 0.25f, 0.5f, 0.22f, 0.06f, 0.08f, 0, 0, 0, "arm1"},
                       {"larm", 0, 0.17f, 0.02f, 0.0f, 0.035f, 0.035f, 0.24f, 0, 0, 0.24f, "arm2"},
                       {"rarm", 0, -0.17f, 0.02f, 0.0f, 0.035f, 0.035f, 0.24f, 0, 0, 0.24f, "arm2"},
                       {"lhand", 1, 0, 0.04f, 0.48f, 0.04f, 0.05f, 0.04f, 0, 0, 0, "hand1"},
                       {"rhand", 2, 0, 0.04f, 0.48f, 0.04f, 0.05f, 0.04f, 0, 0, 0, "hand2"}},
                      {40}, [](int, float t, int part, Quaternion& q, std::array<float, 3>&) {
                        const float turn = (t - 0.5f) * 1.2f;
                        if (part == 1) q = Turn(0, 1, 0, -0.25f + turn * 0.4f);
                        if (part == 2) q = Turn(0, 1, 0, 0.25f + turn * 0.4f);
                        if (part == 0) q = Turn(0, 0, 1, -turn * 0.2f);
                      });
  arms.textures.clear();
  AddFigure(pack, arms, "");
  for (int slot = 1; slot <= names::kTeamCount; ++slot) {
    AddTexture(pack, Team(slot) + "\\arm1", Plain(TeamColour(slot - 1, 4)));
    AddTexture(pack, Team(slot) + "\\arm2", Striped(TeamColour(slot - 1, 4), Rgb(240, 240, 240)));
    AddTexture(pack, Team(slot) + "\\hand1", Plain(Rgb(30, 30, 34)));
    AddTexture(pack, Team(slot) + "\\hand2", Plain(Rgb(30, 30, 34)));
    // The team's steering wheel turns from +90 degrees (frame 0) to -90 (frame 39).
    Figure wheel = Rigid("sw" + Team(slot), kCockpitScale,
                         {{"column", -1, 0, 0.3f, 1.05f, 0.03f, 0.03f, 0.08f, 0, 0, 0.08f, "swheel"},
                          {"rim", 0, 0, 0, 0, 0.16f, 0.08f, 0.02f, 0, 0, 0, "swheel"}},
                         {40}, [](int, float t, int part, Quaternion& q, std::array<float, 3>&) {
                           if (part == 1) q = Turn(0, 0, 1, (0.5f - t) * kPi);
                         });
    wheel.textures.clear();
    AddFigure(pack, wheel, "");
  }
  AddTexture(pack, "swheel", Plain(Rgb(40, 40, 44)));
  AddFigure(pack,
            Rigid("cockpit", kCockpitScale,
                  {{"left", -1, 0.32f, 0.25f, 1.1f, 0.04f, 0.1f, 0.6f, 0, 0, 0, "cockpit"},
                   {"right", -1, -0.32f, 0.25f, 1.1f, 0.04f, 0.1f, 0.6f, 0, 0, 0, "cockpit"},
                   {"dash", -1, 0, 0.28f, 1.25f, 0.3f, 0.06f, 0.04f, 0, 0, 0, "cockpit"}},
                  {}, nullptr),
            "");
  AddTexture(pack, "cockpit", Plain(Rgb(50, 50, 56)));
  // The helmet: a shell and its visor "obj1_1", in driver 0's colours (the cockpit
  // loads every other driver's into the same slots).
  const std::string first = std::string("helmets\\") + names::kDrivers[0].name;
  Figure helmet = Rigid("helmet", kHelmetScale,
                        {{"shell", -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
                         {"obj1_1", 0, 0, -0.1f, 0.12f, 0, 0, 0, 0, 0, 0, nullptr}},
                        {}, nullptr);
  const std::string shell = first + "1", visor = first + "2";
  for (const char* node : {"shell", "obj1_1"}) {
    Mesh mesh;
    const bool isShell = std::string(node) == "shell";
    // A cap above the eye line and a chin guard below it: the eye inside sees out
    // between them.
    AddBox(mesh, isShell ? Part{"shell", -1, 0, 0, 0, 0.13f, 0.06f, 0.15f, 0, 0.1f, 0, nullptr}
                         : Part{"obj1_1", 0, 0, 0, 0, 0.12f, 0.04f, 0.03f, 0, 0, 0, nullptr},
           0);
    mesh.textures = {isShell ? shell : visor};
    helmet.meshes.push_back({node, mesh});
  }
  helmet.nodes[1].mesh = "shell";
  helmet.nodes[2].mesh = "obj1_1";
  AddFigure(pack, helmet, "");
  for (int d = 0; d < names::kDriverCount; ++d) {
    const std::uint32_t colour = TeamColour(names::kDrivers[d].team, d % 2 ? 3 : 4);
    for (int i = 0; i < 3; ++i)
      AddTexture(pack, std::string("helmets\\") + names::kDrivers[d].name + std::to_string(i + 1),
                 WithLevels(i == 1 ? Plain(Rgb(20, 20, 30)) : Striped(colour, Rgb(250, 250, 250)), 3));
  }
}

}  // namespace rig
