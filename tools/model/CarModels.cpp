#include "tools/model/CarModels.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/files/RaceNames.h"
#include "tools/model/Loft.h"
#include "tools/texture/TextureWriter.h"

namespace model {

namespace {

// Every car and chrome picture is 128 texels square and is turned into a texture with four levels.
constexpr int kTextureSide = 128;
constexpr int kTextureLevels = 4;

// Where the livery's regions lie (texture coordinates): the body paint for v below
// 0.75 (a stripe along the top at u near 0 and 1, the floor darker at u near 0.5), the
// accent band from 0.75 to 0.875, white above.
constexpr float kAccentV = 0.81f;

// Every car part's textures, in this order: the chrome trim's (first, so that the
// chrome passes redraw the trim), the livery, the carbon.
constexpr int kChrome = 0, kLivery = 1, kCarbon = 2;

// The list's order gives the indices kChrome, kLivery and kCarbon used by the part builders. A
// part built without carbon, such as the nose cone, may use only the first two.
std::vector<std::string> PartTextures(const std::string& leaf, bool carbon) {
  std::vector<std::string> t = {leaf + "_chrome", leaf + "_livery"};
  if (carbon) t.push_back(leaf + "_carbon");
  return t;
}
constexpr float kPrimaryU = 0.33f, kPrimaryV = 0.12f;

// Strips everything up to the last backslash, so "a\b\c" gives "c". A stem without a backslash is
// returned whole.
std::string Leaf(const std::string& stem) {
  const std::size_t slash = stem.find_last_of('\\');
  return slash == std::string::npos ? stem : stem.substr(slash + 1);
}

// Packs red into the low byte, then green and blue, with alpha 0xff in the top byte. Channels are
// expected in the range 0-255.
std::uint32_t Rgba(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
         0xff000000u;
}

// Scales each channel by percent/100 with integer division, caps it at 255 and keeps alpha opaque.
// For example, Shade(Rgba(200, 30, 30), 45) gives (90, 13, 13); percentages above 100 brighten.
std::uint32_t Shade(std::uint32_t c, int percent) {
  auto ch = [&](int shift) { return static_cast<int>((c >> shift) & 0xff) * percent / 100; };
  return Rgba(ch(0) > 255 ? 255 : ch(0), ch(8) > 255 ? 255 : ch(8), ch(16) > 255 ? 255 : ch(16));
}

// u and v are sampled at texel centres. Rows 112-127 are white, rows 96-111 the accent band, and
// the rows below are paint. Within the paint, columns 0-8 and 119-127 carry the secondary stripe
// and columns 9-10 and 117-118 the dark edge line. The floor takes columns 51-76, and the patches
// at columns 26-37 and 90-101 turn accent for rows 32-69.
host::image::Image LiveryPicture(const CarColours& c) {
  host::image::Image img;
  img.width = img.height = kTextureSide;
  img.rgba.resize(static_cast<std::size_t>(kTextureSide * kTextureSide));
  for (int y = 0; y < kTextureSide; ++y) {
    for (int x = 0; x < kTextureSide; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kTextureSide, v = (static_cast<float>(y) + 0.5f) / kTextureSide;
      std::uint32_t colour = c.primary;
      if (v >= 0.875f) {
        colour = Rgba(240, 240, 240);
      } else if (v >= 0.75f) {
        colour = c.accent;
      } else {
        const float top = u < 0.5f ? u : 1.0f - u;  // distance round from the top line
        if (top < 0.07f) colour = c.secondary;
        else if (u > 0.40f && u < 0.60f) colour = Shade(c.primary, 45);  // the floor
        else if ((u > 0.20f && u < 0.30f) || (u > 0.70f && u < 0.80f))
          colour = v > 0.25f && v < 0.55f ? c.accent : Shade(c.primary, 85);
        // A thin dark line on the paint's edge gives the levels something to filter.
        if (top >= 0.07f && top < 0.085f) colour = Shade(c.secondary, 60);
      }
      img.rgba[static_cast<std::size_t>(y * kTextureSide + x)] = colour;
    }
  }
  return img;
}

// A checkerboard of 4-texel squares: an odd (x/4 + y/4) picks the lighter grey, so texel (4, 0) is
// light and (0, 0) is dark.
host::image::Image CarbonPicture() {
  host::image::Image img;
  img.width = img.height = kTextureSide;
  img.rgba.resize(static_cast<std::size_t>(kTextureSide * kTextureSide));
  for (int y = 0; y < kTextureSide; ++y)
    for (int x = 0; x < kTextureSide; ++x)
      img.rgba[static_cast<std::size_t>(y * kTextureSide + x)] =
          ((x / 4 + y / 4) % 2) ? Rgba(46, 46, 50) : Rgba(28, 28, 32);
  return img;
}

// The sky above the horizon (blue, paler towards it), the ground below (grey), a
// bright band at the horizon: what the car's paint reflects.
host::image::Image EnvMapPicture() {
  host::image::Image img;
  img.width = img.height = kTextureSide;
  img.rgba.resize(static_cast<std::size_t>(kTextureSide * kTextureSide));
  for (int y = 0; y < kTextureSide; ++y) {
    for (int x = 0; x < kTextureSide; ++x) {
      std::uint32_t colour;
      // Rows 0-59 are sky, brightening as t runs from 0 to 98; y 30 gives t 50 and the colour
      // (110, 160, 225). Rows 60-67 are the horizon band, and rows 68-127 are ground darkening one
      // step per row, down to (51, 46, 36) at the bottom.
      if (y < 60) {
        const int t = y * 100 / 60;
        colour = Rgba(60 + t, 110 + t, 200 + t / 2);
        // Soft clouds: a fixed pattern of brighter cells.
        if (((x * 7 + y * 13) / 23) % 5 == 0 && y > 12) colour = Shade(colour, 118);
      } else if (y < 68) {
        colour = Rgba(235, 235, 225);
      } else {
        const int t = (y - 68) * 60 / 60;
        colour = Rgba(110 - t, 105 - t, 95 - t);
      }
      img.rgba[static_cast<std::size_t>(y * kTextureSide + x)] = colour;
    }
  }
  return img;
}

// The chrome trim: polished metal showing a pale sky over a dark ground.
host::image::Image ChromePicture() {
  host::image::Image img;
  img.width = img.height = kTextureSide;
  img.rgba.resize(static_cast<std::size_t>(kTextureSide * kTextureSide));
  for (int y = 0; y < kTextureSide; ++y) {
    for (int x = 0; x < kTextureSide; ++x) {
      std::uint32_t colour;
      // Rows 0-55 brighten from (150, 165, 190) to (205, 220, 217), rows 56-63 are a near-white
      // line, and the rows below darken by one step every two rows.
      if (y < 56) colour = Rgba(150 + y, 165 + y, 190 + y / 2);
      else if (y < 64) colour = Rgba(250, 250, 245);
      else colour = Rgba(90 - (y - 64) / 2, 88 - (y - 64) / 2, 84 - (y - 64) / 2);
      img.rgba[static_cast<std::size_t>(y * kTextureSide + x)] = colour;
    }
  }
  return img;
}

// A soft white highlight in the middle on black.
host::image::Image SpecularPicture() {
  host::image::Image img;
  img.width = img.height = kTextureSide;
  img.rgba.resize(static_cast<std::size_t>(kTextureSide * kTextureSide));
  for (int y = 0; y < kTextureSide; ++y) {
    for (int x = 0; x < kTextureSide; ++x) {
      // Distance is measured from the image's centre in units of 40 texels. f = (1 - d^2)^3 falls
      // to 0 at 40 texels out; at 20 texels it is 0.75^3, about 0.42, which is level 107.
      const double dx = (x + 0.5 - 64.0) / 40.0, dy = (y + 0.5 - 64.0) / 40.0;
      double f = 1.0 - (dx * dx + dy * dy);
      if (f < 0.0) f = 0.0;
      f = f * f * f;
      const int level = static_cast<int>(f * 255.0);
      img.rgba[static_cast<std::size_t>(y * kTextureSide + x)] = Rgba(level, level, level);
    }
  }
  return img;
}

// ---- Geometry -------------------------------------------------------------------------

std::vector<Station> Pick(const std::vector<Station>& all, const std::vector<int>& which) {
  // Copies the stations at the given indices, in the given order. Every index must lie inside all.
  std::vector<Station> out;
  for (int i : which) out.push_back(all[static_cast<std::size_t>(i)]);
  return out;
}

const std::vector<Station>& Monocoque() {
  static const std::vector<Station> s = {
      {-2.05f, 0.16f, 0.12f, 0.40f}, {-1.70f, 0.24f, 0.10f, 0.55f}, {-1.20f, 0.30f, 0.08f, 0.78f},
      {-0.60f, 0.30f, 0.08f, 0.95f}, {-0.20f, 0.34f, 0.08f, 0.80f}, {0.30f, 0.34f, 0.08f, 0.66f},
      {0.80f, 0.28f, 0.10f, 0.58f},  {1.25f, 0.22f, 0.12f, 0.50f},
  };
  return s;
}

const std::vector<Station>& Sidepod() {
  static const std::vector<Station> s = {
      {-1.30f, 0.05f, 0.12f, 0.30f}, {-0.90f, 0.16f, 0.08f, 0.42f}, {-0.20f, 0.20f, 0.08f, 0.48f},
      {0.35f, 0.20f, 0.08f, 0.48f},  {0.55f, 0.14f, 0.10f, 0.44f},
  };
  return s;
}

const std::vector<Station>& Nose() {
  // The first station repeats the monocoque's last one, so the nose cone meets the body's front
  // exactly.
  static const std::vector<Station> s = {
      {1.25f, 0.22f, 0.12f, 0.50f}, {1.80f, 0.15f, 0.16f, 0.40f}, {2.30f, 0.09f, 0.18f, 0.30f},
      {2.55f, 0.03f, 0.20f, 0.24f},
  };
  return s;
}

// The rear-view mirrors stand on stalks from the sides of the monocoque, ahead of the
// cockpit, where the driver's eye sees them: x the glass's outer edge, the glass facing
// back at the driver.
constexpr float kMirrorInnerX = 0.31f, kMirrorOuterX = 0.47f;
constexpr float kMirrorBottom = 0.64f, kMirrorTop = 0.71f;
constexpr float kMirrorGlassZ = 0.945f, kMirrorBackZ = 1.0f;

// One mirror (side -1 the driver's left, 1 his right): the chrome housing and stalk,
// and the glass, textured by the render device's default image, into which the car
// view draws what lies behind the car. That picture looks backwards, so a mirror shows
// it reversed left to right: the glass shows its own half of the picture (the left
// glass the half on the picture's right), running from the outer edge inwards, the
// full height of the picture. The coordinates stay half a texel inside the 128 x 32
// image.
void AddMirror(Geometry& g, float side) {
  // inner and outer take the sign of side, so for the left mirror outer (-0.47) is the smaller x.
  // min and max give each box its lower and upper corner either way.
  const float inner = kMirrorInnerX * side, outer = kMirrorOuterX * side;
  const float housingMin[3] = {std::min(inner, outer) - 0.01f, kMirrorBottom - 0.01f, kMirrorGlassZ + 0.005f};
  const float housingMax[3] = {std::max(inner, outer) + 0.01f, kMirrorTop + 0.01f, kMirrorBackZ};
  AddBox(g, housingMin, housingMax, kChrome, 0.3f, 0.3f);
  // The stalk: an arm running out to the housing's inner edge, and a post below it standing on the
  // monocoque, each mirrored by side.
  const float armMin[3] = {side < 0 ? -0.31f : 0.22f, 0.62f, 0.96f}, armMax[3] = {side < 0 ? -0.22f : 0.31f, 0.64f, 0.99f};
  AddBox(g, armMin, armMax, kChrome, 0.6f, 0.6f);
  const float postMin[3] = {side < 0 ? -0.25f : 0.22f, 0.45f, 0.96f}, postMax[3] = {side < 0 ? -0.22f : 0.25f, 0.62f, 0.99f};
  AddBox(g, postMin, postMax, kChrome, 0.6f, 0.6f);

  constexpr float kHalfTexelU = 0.5f / 128.0f, kHalfTexelV = 0.5f / 32.0f;
  // u at the glass's outer edge and at its inner edge.
  const float outerU = side < 0 ? 1.0f - kHalfTexelU : kHalfTexelU;
  const float innerU = 0.5f;
  auto corner = [&](float x, float y, float u, float v) {
    Vertex out;
    out.x = x, out.y = y, out.z = kMirrorGlassZ;
    out.u = u, out.v = v;
    return out;
  };
  // Left to right as the driver sees the glass, wound to face back (-z).
  const float x0 = std::min(inner, outer), x1 = std::max(inner, outer);
  // For the left mirror, x0 = -0.47 takes u just under 1 and x1 = -0.31 takes 0.5, so the glass
  // shows the right half of the picture reversed. For the right mirror, u runs from 0.5 at x 0.31
  // to just over 0 at x 0.47.
  const float u0 = side < 0 ? outerU : innerU, u1 = side < 0 ? innerU : outerU;
  // v runs from just under 1 at the glass's bottom to just over 0 at its top, so the picture
  // stands upright.
  const Vertex a = corner(x0, kMirrorBottom, u0, 1.0f - kHalfTexelV), b = corner(x0, kMirrorTop, u0, kHalfTexelV),
               c = corner(x1, kMirrorTop, u1, kHalfTexelV), d = corner(x1, kMirrorBottom, u1, 1.0f - kHalfTexelV);
  AddFlat(g, a, b, c, kDefaultImage);
  AddFlat(g, a, c, d, kDefaultImage);
  // A mirror is as bright whichever way it faces the sun: the glass is lit as the
  // bodywork's top is, its normals pointing up.
  for (std::size_t k = g.triangles.size() - 2; k < g.triangles.size(); ++k)
    for (Vertex& v : g.triangles[k].v) v.nx = 0.0f, v.ny = 1.0f, v.nz = 0.0f;
}

// level selects side counts and station subsets from four-entry tables, so it must be 0-3;
// CarPartLevel checks this. Level 3 lofts the monocoque through stations 0, 3 and 7 only, and the
// sidepods through 0, 2 and 4.
Geometry Body(const std::string& leaf, int level) {
  Geometry g;
  g.textures = PartTextures(leaf, true);
  static const int kSides[4] = {16, 12, 8, 4};
  static const int kPodSides[4] = {12, 8, 6, 4};
  static const std::vector<std::vector<int>> kTube = {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7},
                                                      {0, 2, 3, 5, 7},          {0, 3, 7}};
  static const std::vector<std::vector<int>> kPod = {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {0, 1, 3, 4}, {0, 2, 4}};
  LoftStyle tube;
  tube.sides = kSides[level];
  tube.roundness = 0.55f;
  tube.texture = kLivery;
  tube.v0 = 0.0f;
  tube.v1 = 0.70f;
  tube.capFirst = true;
  tube.capTexture = kCarbon;
  AddLoft(g, Pick(Monocoque(), kTube[static_cast<std::size_t>(level)]), tube);
  for (float side : {-1.0f, 1.0f}) {
    LoftStyle pod;
    pod.sides = kPodSides[level];
    pod.roundness = 0.35f;
    // The two sidepods are the same loft shifted to x = -0.52 and x = 0.52.
    pod.x = 0.52f * side;
    pod.texture = kLivery;
    pod.v0 = 0.20f;
    pod.v1 = 0.45f;
    pod.capLast = true;  // the radiator inlet
    pod.capTexture = kCarbon;
    AddLoft(g, Pick(Sidepod(), kPod[static_cast<std::size_t>(level)]), pod);
  }
  // Levels 0-2 keep the helmet and the carbon floor; level 3 has only the monocoque and the pods.
  if (level < 3) {
    // The driver's helmet in the cockpit, in the accent band.
    LoftStyle helmet;
    helmet.sides = level == 0 ? 10 : 6;
    helmet.roundness = 1.0f;
    helmet.texture = kLivery;
    helmet.v0 = 0.76f;
    helmet.v1 = 0.86f;
    helmet.capFirst = helmet.capLast = true;
    helmet.capTexture = kLivery;
    helmet.capU = 0.1f;
    helmet.capV = kAccentV;
    AddLoft(g,
            {{-0.05f, 0.06f, 0.64f, 0.70f}, {0.03f, 0.12f, 0.62f, 0.84f}, {0.20f, 0.12f, 0.62f, 0.86f},
             {0.30f, 0.07f, 0.64f, 0.78f}},
            helmet);
    const float floorMin[3] = {-0.72f, 0.03f, -1.40f}, floorMax[3] = {0.72f, 0.06f, 1.00f};
    AddBox(g, floorMin, floorMax, kCarbon, 0.5f, 0.5f);
  }
  // Only levels 0 and 1 add the chrome pieces, so only they have mirrors.
  if (level < 2) {
    // The chrome trim: the exhausts, the mirrors' housings on their stalks and the air
    // intake's rim.
    for (float side : {-1.0f, 1.0f}) {
      LoftStyle pipe;
      pipe.sides = level == 0 ? 8 : 6;
      pipe.roundness = 1.0f;
      pipe.x = 0.13f * side;
      pipe.texture = kChrome;
      pipe.capFirst = true;
      pipe.capTexture = kCarbon;
      AddLoft(g, {{-2.12f, 0.05f, 0.27f, 0.37f}, {-1.80f, 0.05f, 0.27f, 0.37f}}, pipe);
      AddMirror(g, side);
    }
    const float rimMin[3] = {-0.14f, 0.90f, -0.56f}, rimMax[3] = {0.14f, 0.99f, -0.50f};
    AddBox(g, rimMin, rimMax, kChrome, 0.4f, 0.2f);
  }
  return g;
}

// The nose has no carbon texture, so only kChrome and kLivery are valid here. Its closed tip is
// painted at the accent point (0.1, kAccentV), and level 3 drops the middle station.
Geometry NoseCone(const std::string& leaf, int level) {
  Geometry g;
  g.textures = PartTextures(leaf, false);
  static const int kSides[4] = {16, 12, 8, 4};
  LoftStyle nose;
  nose.sides = kSides[level];
  nose.texture = kLivery;
  nose.capTexture = kLivery;
  nose.roundness = 0.7f;
  nose.v0 = 0.62f;
  nose.v1 = 0.84f;
  nose.capLast = true;
  nose.capU = 0.1f;
  nose.capV = kAccentV;
  AddLoft(g, level == 3 ? Pick(Nose(), {0, 2, 3}) : Nose(), nose);
  return g;
}

// The main plane is painted in the accent colour. Levels 0-1 add a flap in the primary colour, and
// levels 0-2 add carbon end plates set flush against the plane's ends at x = -0.85 and x = 0.85.
Geometry FrontWing(const std::string& leaf, int level) {
  Geometry g;
  g.textures = PartTextures(leaf, true);
  const float planeMin[3] = {-0.85f, 0.06f, 2.15f}, planeMax[3] = {0.85f, 0.10f, 2.55f};
  AddBox(g, planeMin, planeMax, kLivery, 0.1f, kAccentV);
  if (level < 2) {
    const float flapMin[3] = {-0.80f, 0.11f, 2.12f}, flapMax[3] = {0.80f, 0.15f, 2.26f};
    AddBox(g, flapMin, flapMax, kLivery, kPrimaryU, kPrimaryV);
  }
  if (level < 3) {
    for (float side : {-1.0f, 1.0f}) {
      const float x0 = side < 0 ? -0.87f : 0.85f;
      const float plateMin[3] = {x0, 0.04f, 2.10f}, plateMax[3] = {x0 + 0.02f, 0.24f, 2.60f};
      AddBox(g, plateMin, plateMax, kCarbon, 0.5f, 0.5f);
    }
  }
  return g;
}

// The upper plane shows the primary colour at every level. Levels 0-1 add a carbon lower plane,
// and levels 0-2 add the accent end plates and the chrome pillar.
Geometry RearWing(const std::string& leaf, int level) {
  Geometry g;
  g.textures = PartTextures(leaf, true);
  const float upperMin[3] = {-0.48f, 0.82f, -2.30f}, upperMax[3] = {0.48f, 0.90f, -2.00f};
  AddBox(g, upperMin, upperMax, kLivery, kPrimaryU, kPrimaryV);
  if (level < 2) {
    const float lowerMin[3] = {-0.48f, 0.62f, -2.15f}, lowerMax[3] = {0.48f, 0.67f, -1.92f};
    AddBox(g, lowerMin, lowerMax, kCarbon, 0.5f, 0.5f);
  }
  if (level < 3) {
    for (float side : {-1.0f, 1.0f}) {
      const float x0 = side < 0 ? -0.51f : 0.48f;
      const float plateMin[3] = {x0, 0.45f, -2.35f}, plateMax[3] = {x0 + 0.03f, 0.95f, -1.85f};
      AddBox(g, plateMin, plateMax, kLivery, 0.1f, kAccentV);
    }
    const float pillarMin[3] = {-0.03f, 0.40f, -2.10f}, pillarMax[3] = {0.03f, 0.82f, -2.02f};
    AddBox(g, pillarMin, pillarMax, kChrome, 0.5f, 0.5f);
  }
  return g;
}

// The model's one section: a flat shadow under it, untextured.
std::vector<std::uint8_t> ShadowSection(float x0, float z0, float x1, float z1) {
  // The rectangle (x0, z0)-(x1, z1) lies 0.01 above the ground, black at alpha 64, split into two
  // triangles along its diagonal. It is compiled as a section rather than as a level part.
  Geometry g;
  Vertex a, b, c, d;
  a.x = x0, a.z = z0, b.x = x1, b.z = z0, c.x = x1, c.z = z1, d.x = x0, d.z = z1;
  for (Vertex* v : {&a, &b, &c, &d}) {
    v->y = 0.01f;
    v->r = v->g = v->b = 0;
    v->a = 64;
  }
  g.triangles.push_back({{a, b, c}, -1});
  g.triangles.push_back({{a, c, d}, -1});
  return CompileSection(g);
}

texture::Texture FromPicture(const host::image::Image& picture) { return texture::Exact(picture, kTextureLevels); }

// ---- Props ------------------------------------------------------------------------------

VifFile ConeFile() {
  // Two levels, with 12 and 6 sides. Each is lofted along z and then turned so that the station at
  // 0.70 becomes the tip, 0.70 above the ground.
  VifFile f;
  f.version = 5;
  f.sections.push_back(ShadowSection(-0.22f, -0.22f, 0.22f, 0.22f));
  for (int level = 0; level < 2; ++level) {
    Geometry g;
    g.textures = {"cone"};
    LoftStyle s;
    s.sides = level == 0 ? 12 : 6;
    s.roundness = 1.0f;
    s.v0 = 0.0f;
    s.v1 = 1.0f;
    s.capFirst = true;
    s.capV = 0.05f;
    // Upright: stations along z are turned to stand on y below.
    AddLoft(g, {{0.0f, 0.20f, -0.20f, 0.20f}, {0.05f, 0.16f, -0.16f, 0.16f}, {0.70f, 0.02f, -0.02f, 0.02f}}, s);
    for (Triangle& t : g.triangles) {
      for (Vertex& v : t.v) {
        // The turn maps (y, z) to (z, -y) for positions and normals alike. Being a rotation, it
        // keeps each triangle's winding.
        const float y = v.y, ny = v.ny;
        v.y = v.z;
        v.z = -y;
        v.ny = v.nz;
        v.nz = -ny;
      }
    }
    f.levels.push_back({{CompilePart(g)}});
  }
  return f;
}

// A single level: three tyres side by side at x -0.62, 0 and 0.62. Each is a loft 0.28 long along
// z, with both caps at the texture point (0.5, 0.9).
VifFile TyreStackFile() {
  VifFile f;
  f.version = 4;
  f.sections.push_back(ShadowSection(-1.0f, -0.3f, 1.0f, 0.3f));
  Geometry g;
  g.textures = {"tyre"};
  for (int i = 0; i < 3; ++i) {
    LoftStyle s;
    s.sides = 10;
    s.roundness = 1.0f;
    s.x = -0.62f + 0.62f * static_cast<float>(i);
    s.capFirst = s.capLast = true;
    s.capU = 0.5f;
    s.capV = 0.9f;
    AddLoft(g, {{-0.14f, 0.30f, 0.0f, 0.60f}, {0.14f, 0.30f, 0.0f, 0.60f}}, s);
  }
  f.levels.push_back({{CompilePart(g)}});
  return f;
}

VifFile HoardingFile() {
  VifFile f;
  f.version = 5;
  f.sections.push_back(ShadowSection(-2.0f, -0.2f, 2.0f, 0.2f));
  for (int level = 0; level < 4; ++level) {
    Geometry g;
    g.textures = {"hoarding"};
    // The board's face, textured across, and its back.
    Vertex a, b, c, d;
    // The face spans x -2 to 2 and y 0.5 to 1.5 at z 0.06. v runs from 1 at the bottom to 0 at the
    // top, so the picture stands upright.
    a.x = -2.0f, a.y = 0.5f, b.x = 2.0f, b.y = 0.5f, c.x = 2.0f, c.y = 1.5f, d.x = -2.0f, d.y = 1.5f;
    a.u = 0.0f, a.v = 1.0f, b.u = 1.0f, b.v = 1.0f, c.u = 1.0f, c.v = 0.0f, d.u = 0.0f, d.v = 0.0f;
    for (Vertex* v : {&a, &b, &c, &d}) v->z = 0.06f;
    AddFlat(g, a, b, c, 0);
    AddFlat(g, a, c, d, 0);
    // Level 3 is the face alone. Levels 0-2 add the back box, and levels 0-1 the two legs at x =
    // -1.6 and x = 1.6.
    if (level < 3) {
      const float backMin[3] = {-2.0f, 0.5f, -0.06f}, backMax[3] = {2.0f, 1.5f, 0.05f};
      AddBox(g, backMin, backMax, 0, 0.5f, 0.97f);
    }
    if (level < 2) {
      for (float x : {-1.6f, 1.6f}) {
        const float legMin[3] = {x - 0.05f, 0.0f, -0.05f}, legMax[3] = {x + 0.05f, 0.5f, 0.05f};
        AddBox(g, legMin, legMax, 0, 0.5f, 0.97f);
      }
    }
    f.levels.push_back({{CompilePart(g)}});
  }
  return f;
}

// Bands band texels wide alternate a and b, starting with a. across makes them vary with x, giving
// vertical stripes; otherwise they vary with y. With band 8, texels 0-7 are a and 8-15 are b.
host::image::Image Stripes(int width, int height, std::uint32_t a, std::uint32_t b, int band, bool across) {
  host::image::Image img;
  img.width = width;
  img.height = height;
  img.rgba.resize(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      img.rgba[static_cast<std::size_t>(y * width + x)] = (((across ? x : y) / band) % 2) ? b : a;
  return img;
}

}  // namespace

std::string CarModelStem(int team) {
  // team must lie in 0 to kTeamCount - 1; anything else throws before the name table is read.
  if (team < 0 || team >= names::kTeamCount) throw std::invalid_argument("no such team");
  return names::kCarModels[team];
}

// These are the two liveries AddCar writes; the second swaps the first two colours.
SwapPair CarSwapTexturesOfStem(const std::string& stem) { return {stem + "_livery", stem + "_livery2"}; }

SwapPair CarSwapTextures(int team) { return CarSwapTexturesOfStem(CarModelStem(team)); }

CarColours TeamColours(int team) {
  // One row per team index, each giving three colours in CarColours' field order.
  static const CarColours kColours[names::kTeamCount] = {
      {Rgba(200, 30, 30), Rgba(250, 250, 250), Rgba(250, 210, 20)},   // arcadia
      {Rgba(30, 60, 180), Rgba(240, 240, 240), Rgba(230, 40, 40)},    // borealis
      {Rgba(20, 130, 70), Rgba(250, 220, 40), Rgba(250, 250, 250)},   // corvane
      {Rgba(230, 120, 20), Rgba(30, 30, 40), Rgba(250, 250, 250)},    // delmaro
      {Rgba(180, 180, 190), Rgba(20, 20, 20), Rgba(40, 200, 220)},    // estrada
      {Rgba(250, 200, 20), Rgba(30, 60, 160), Rgba(250, 250, 250)},   // falkner
      {Rgba(120, 30, 140), Rgba(240, 240, 240), Rgba(250, 180, 30)},  // galdera
      {Rgba(20, 20, 30), Rgba(220, 180, 60), Rgba(200, 30, 30)},      // halvern
      {Rgba(90, 160, 230), Rgba(30, 30, 60), Rgba(250, 250, 250)},    // ironvale
      {Rgba(240, 240, 240), Rgba(20, 120, 60), Rgba(230, 50, 50)},    // juniper
      {Rgba(160, 20, 40), Rgba(30, 30, 30), Rgba(240, 240, 240)},     // kestrel
  };
  if (team < 0 || team >= names::kTeamCount) throw std::invalid_argument("no such team");
  return kColours[team];
}

Geometry CarPartLevel(const std::string& stem, int part, int level) {
  // Both level and part are checked here, so the builders can index their four-entry tables
  // unchecked.
  if (level < 0 || level > 3) throw std::invalid_argument("a car part has levels 0-3");
  // Texture names use only the stem's last path component.
  const std::string leaf = Leaf(stem);
  Geometry g;
  switch (part) {
    case 0: g = Body(leaf, level); break;
    case 1: g = FrontWing(leaf, level); break;
    case 2: g = RearWing(leaf, level); break;
    case 3: g = NoseCone(leaf, level); break;
    default: throw std::invalid_argument("a car has parts 0-3");
  }
  // The shapes above are drawn in body coordinates; each part is stored about its point.
  const float* origin = kCarPartOrigins[static_cast<std::size_t>(part)];
  for (Triangle& t : g.triangles) {
    for (Vertex& v : t.v) {
      v.x -= origin[0];
      v.y -= origin[1];
      v.z -= origin[2];
    }
  }
  return g;
}

VifFile CarPartFile(const std::string& stem, int part) {
  VifFile f;
  f.version = 5;
  // Shadow rectangles per part, given as x0, z0, x1, z1 in body coordinates. The origin's x and z
  // move them into part coordinates.
  static const float kShadow[4][4] = {
      {-0.80f, -2.10f, 0.80f, 1.30f}, {-0.87f, 2.10f, 0.87f, 2.60f}, {-0.51f, -2.35f, 0.51f, -1.85f},
      {-0.22f, 1.25f, 0.22f, 2.55f}};
  // The clamp keeps this lookup in range; an out-of-range part still throws from CarPartLevel
  // below.
  const int p = part < 0 || part > 3 ? 0 : part;
  const float* s = kShadow[p];
  const float* origin = kCarPartOrigins[p];
  f.sections.push_back(ShadowSection(s[0] - origin[0], s[1] - origin[2], s[2] - origin[0], s[3] - origin[2]));
  // Four levels, with 0 the most detailed, each compiled from CarPartLevel's geometry.
  for (int level = 0; level < 4; ++level) f.levels.push_back({{CompilePart(CarPartLevel(stem, part, level))}});
  return f;
}

void AddCar(iso::Tree& tree, const std::string& stem, const CarColours& colours) {
  // Part files are named as the stem plus the part's suffix from kCarParts, in part order 0-3.
  for (int part = 0; part < 4; ++part)
    tree.AddFile(stem + kCarParts[static_cast<std::size_t>(part)] + ".vif", VifFileBytes(CarPartFile(stem, part)));
  texture::AddDump(tree, stem + "_livery", FromPicture(LiveryPicture(colours)));
  // The second livery swaps primary and secondary, giving the second texture of
  // CarSwapTexturesOfStem's pair.
  texture::AddDump(tree, stem + "_livery2",
                   FromPicture(LiveryPicture({colours.secondary, colours.primary, colours.accent})));
  // These function-local statics are built once, on the first call, and the same textures are then
  // dumped under every car's names.
  static const texture::Texture carbon = FromPicture(CarbonPicture());
  static const texture::Texture chrome = FromPicture(ChromePicture());
  texture::AddDump(tree, stem + "_carbon", carbon);
  texture::AddDump(tree, stem + "_chrome", chrome);
}

void AddChromeTextures(iso::Tree& tree) {
  texture::AddDump(tree, kEnvMapTexture, FromPicture(EnvMapPicture()));
  texture::AddDump(tree, kSpecularTexture, FromPicture(SpecularPicture()));
}

void AddProps(iso::Tree& tree) {
  tree.AddFile(std::string(kProps[0]) + ".vif", VifFileBytes(ConeFile()));
  tree.AddFile(std::string(kProps[1]) + ".vif", VifFileBytes(TyreStackFile()));
  tree.AddFile(std::string(kProps[2]) + ".vif", VifFileBytes(HoardingFile()));
  // The 32-texel prop pictures use three levels; the 128-by-64 hoarding uses four.
  texture::AddDump(tree, "props\\cone",
                   texture::Exact(Stripes(32, 32, Rgba(250, 110, 20), Rgba(245, 245, 245), 8, false), 3));
  texture::AddDump(tree, "props\\tyre",
                   texture::Exact(Stripes(32, 32, Rgba(22, 22, 24), Rgba(60, 60, 64), 4, true), 3));
  texture::AddDump(tree, "props\\hoarding",
                   texture::Exact(Stripes(128, 64, Rgba(20, 70, 160), Rgba(245, 245, 245), 16, true), 4));
}

// Colours for the car written under kDefaultCarStem, which lies outside the team table.
CarColours DefaultCarColours() { return {Rgba(235, 235, 235), Rgba(40, 40, 48), Rgba(200, 30, 30)}; }

void AddDemoModels(iso::Tree& tree) {
  // Every team's car is added first, then the default car; both CarModelStem and TeamColours
  // accept each of these indices.
  for (int team = 0; team < names::kTeamCount; ++team) AddCar(tree, CarModelStem(team), TeamColours(team));
  AddCar(tree, kDefaultCarStem, DefaultCarColours());
  AddChromeTextures(tree);
  AddProps(tree);
}

}  // namespace model
