/*
 * Builds the start-light gantry's files and adds them to the disc tree: a box-shaped bar mesh with
 * two hangers, its light list, and four 8-bit textures drawn in code. GantryMeshBytes builds quads
 * with Face and sorts them into a frame group and a panel group. GantryLightBytes turns the model
 * positions from GantryLamps into named lights. Frame, Panel and Glow each fill a palette and one
 * level of indices, and Glow samples a density function at texel centres. AddStartLightFiles is
 * the single entry point that writes all of them.
 */
#include "tools/startlight/StartLightFiles.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tools/texture/TextureWriter.h"

namespace startlight {

namespace {

// Half-extents of the bar along z, y and x. GantryMeshBytes builds the box from plus and minus
// these values, and GantryLamps places the lamps 0.02 in front of the -x face.
constexpr float kHalfLength = 2.6f;
constexpr float kHalfHeight = 0.45f;
constexpr float kHalfDepth = 0.15f;

struct P {
  float x, y, z;
};

// One face (a, b, c, d counter-clockwise seen from outside) as two triangles, stored
// negated, with its outward normal.
void Face(std::vector<mesh::Triangle>& out, P a, P b, P c, P d, P n, int shade) {
  // The normal is negated together with the position, so the two stay consistent after the stored
  // negation.
  const auto v = [&](P p, float u, float t) {
    return mesh::Vertex{-p.x, -p.y, -p.z, shade, shade, shade, 128, u, t, -n.x, -n.y, -n.z};
  };
  // The corners get UVs a (0,0), b (1,0), c (1,1) and d (0,1), so each face shows the whole
  // texture once; both triangles keep the winding a, b, c and share the diagonal a-c.
  out.push_back(mesh::Triangle{{v(a, 0, 0), v(b, 1, 0), v(c, 1, 1)}});
  out.push_back(mesh::Triangle{{v(a, 0, 0), v(c, 1, 1), v(d, 0, 1)}});
}

// One size x size level with every index 0; the palette keeps Texture's zero-initialised entries
// until the caller fills it.
texture::Texture Blank(int size) {
  texture::Texture t;
  texture::Level level;
  level.width = level.height = size;
  level.indices.assign(static_cast<std::size_t>(size * size), 0);
  t.levels.push_back(std::move(level));
  return t;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// A grey ramp (index = brightness), opaque; the frame's rivets are darker dots.
texture::Texture Frame() {
  texture::Texture t = Blank(32);
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t g = static_cast<std::uint32_t>(i);
    // Entry i is grey level i in R, G and B with alpha 0x80; for example, i = 150 gives
    // 0x80969696.
    t.palette[static_cast<std::size_t>(i)] = g | g << 8 | g << 16 | 0x80u << 24;
  }
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Rivets are 2 x 2 dots at columns 3-4 of every 8 and rows 3-4 of every 16, which gives
      // eight rivets on the 32 x 32 texture; no rivet row falls in the edge rows 0-1 or 30-31.
      const bool rivet = (x % 8 == 3 || x % 8 == 4) && (y % 16 == 3 || y % 16 == 4);
      const bool edge = y < 2 || y > 29;
      t.levels[0].indices[static_cast<std::size_t>(y * 32 + x)] = static_cast<std::uint8_t>(rivet ? 70 : edge ? 200 : 150);
    }
  return t;
}

texture::Texture Panel() {
  texture::Texture t = Frame();
  // This keeps Frame's layout and palette but darkens every index: 150 becomes 25, 200 becomes 33
  // and 70 becomes 11.
  for (std::uint8_t& i : t.levels[0].indices) i = static_cast<std::uint8_t>(i / 6);
  return t;
}

// Index = density; alpha i / 2 over a colour that brightens with it.
texture::Texture Glow(int size, std::uint32_t rgb, float (*density)(float s, float t)) {
  texture::Texture t = Blank(size);
  for (int i = 0; i < 256; ++i) {
    std::uint32_t colour = 0;
    // Each byte of rgb is scaled by i / 255, multiplying before dividing. For 0x2020ff at i = 128,
    // R 0xff becomes 128 and G and B 0x20 become 16, with alpha 64, so the entry is 0x40101080.
    for (int c = 0; c < 3; ++c) colour |= ((rgb >> (8 * c) & 0xffu) * static_cast<std::uint32_t>(i) / 255u) << (8 * c);
    t.palette[static_cast<std::size_t>(i)] = colour | static_cast<std::uint32_t>(i / 2) << 24;
  }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Sampling at texel centres keeps s and v strictly inside (0, 1); for size 64 they run from
      // 0.0078 to 0.992.
      const float s = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      // Both density functions clamp to 0..1, so the rounded index always stays within 0..255.
      t.levels[0].indices[static_cast<std::size_t>(y * size + x)] = static_cast<std::uint8_t>(std::lround(density(s, v) * 255.0f));
    }
  return t;
}

float LampGlow(float s, float t) {
  const float dx = s * 2.0f - 1.0f, dy = t * 2.0f - 1.0f;
  // Here d is the distance from the centre in half-texture units, and the result is 1.5 g squared,
  // clamped. At d = 0.5, g = 0.5 gives 0.375, which is index 96; at the centre the value clamps to
  // 1, and corners with d > 1 give 0.
  const float g = Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
  return Clamp01(g * g * 1.5f);
}

// The beams: s 0.5-1, t 0-0.5 a cone, brightest along s = 0.75 near the lamp (t = 0.5);
// t 0.5-1 the pool on the ground around (0.5, 0.55).
float Beam(float s, float t) {
  if (t < 0.5f) {
    if (s < 0.5f) return 0.0f;
    // The variable along runs from 0 at t = 0 to 1 at t = 0.5. The cone's half-width shrinks from
    // 0.25 down to 0.08 towards the lamp while brightness rises from 0.25 to 1. For example, s =
    // 0.75 and t = 0.25 give 0.625, which is index 159.
    const float along = t / 0.5f;
    const float across = Clamp01(1.0f - std::fabs(s - 0.75f) / (0.08f + 0.17f * (1.0f - along)));
    return Clamp01(across * (0.25f + 0.75f * along));
  }
  // The pool is an ellipse with radii 0.45 and 0.42 around (0.5, 0.55), peaking at 0.8, which is
  // index 204.
  const float dx = (s - 0.5f) / 0.45f, dy = (t - 0.55f) / 0.42f;
  const float pool = Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
  return Clamp01(pool * 0.8f);
}

}  // namespace

std::vector<Lamp> GantryLamps() {
  std::vector<Lamp> lamps;
  for (int g = 0; g < 5; ++g)
    for (int row = 0; row < 2; ++row)
      lamps.push_back(Lamp{6 + 10 * g + row, -kHalfDepth - 0.02f, row == 0 ? 0.2f : -0.2f, 2.0f - static_cast<float>(g)});
  return lamps;
}

std::vector<std::uint8_t> GantryMeshBytes() {
  const float x0 = -kHalfDepth, x1 = kHalfDepth, y0 = -kHalfHeight, y1 = kHalfHeight, z0 = -kHalfLength, z1 = kHalfLength;
  std::vector<mesh::Triangle> frame, panel;
  // The face towards the camera (-x) is the dark panel; the rest the frame.
  Face(panel, {x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {-1, 0, 0}, 128);
  // These faces follow Face's counter-clockwise-from-outside order. The bottom face is shaded 110
  // and the two ends 120, darker than the sides and top at 128.
  Face(frame, {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {1, 0, 0}, 128);
  Face(frame, {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, {0, 1, 0}, 128);
  Face(frame, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, {x0, y0, z0}, {0, -1, 0}, 110);
  Face(frame, {x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {0, 0, -1}, 120);
  Face(frame, {x1, y0, z1}, {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {0, 0, 1}, 120);
  // Two hangers from the bar up to the pivot's height and above it.
  for (float z : {-1.9f, 1.9f}) {
    // Each hanger is 0.12 wide in z and 0.08 thick in x and rises from the bar's top (y 0.45) to
    // 1.4; only its -x and +x sides are built.
    const float a = z - 0.06f, b = z + 0.06f, top = 1.4f;
    Face(frame, {-0.04f, y1, b}, {-0.04f, y1, a}, {-0.04f, top, a}, {-0.04f, top, b}, {-1, 0, 0}, 128);
    Face(frame, {0.04f, y1, a}, {0.04f, y1, b}, {0.04f, top, b}, {0.04f, top, a}, {1, 0, 0}, 128);
  }
  // The frame's triangles go with texture 0 (gantry.tga) and the panel's with texture 1
  // (panel.tga).
  return mesh::MeshFileBytes({"gantry.tga", "panel.tga"}, {{0, frame}, {1, panel}});
}

std::vector<std::uint8_t> GantryLightBytes() {
  std::vector<mesh::Light> lights;
  for (const Lamp& l : GantryLamps()) {
    char name[32];
    // %02d pads the number, so lamp 6 is named "startlight06".
    std::snprintf(name, sizeof name, "startlight%02d", l.number);
    // x and y are negated while z is kept, giving the (-p.x, -p.y, p.z) form that the game reads
    // back as (x, y, -z).
    lights.push_back({name, -l.x, -l.y, l.z, {}});
  }
  return mesh::LightFileBytes(lights);
}

void AddStartLightFiles(iso::Tree& tree) {
  tree.AddFile("startlight\\startlightorig.msh", GantryMeshBytes());
  tree.AddFile("startlight\\startlight.lts", GantryLightBytes());
  // AddDump appends ".dmp", which is where the mesh's "gantry.tga" and "panel.tga" names are
  // loaded from.
  texture::AddDump(tree, "startlight\\gantry", Frame());
  texture::AddDump(tree, "startlight\\panel", Panel());
  // R is the low byte, so 0x2020ff tints the lamp glow red and 0xd0f0ff gives the beams a
  // near-white with more red than blue.
  texture::AddDump(tree, "startlight\\startlightflare", Glow(64, 0x2020ff, LampGlow));
  texture::AddDump(tree, "startlight\\lightflare", Glow(64, 0xd0f0ff, Beam));
}

}  // namespace startlight
