/*
 * Creates the racing-line display and works out a shade for each point of the line from its
 * geometry. Each point's corner radius comes from its two neighbours on the closed line, is turned
 * into a capped speed and then into a shade, and the shades are moved ahead along the line. The
 * display is made once on request and makes and deletes its three strips with it. Texture
 * coordinates swing v back and forth between 0 and 1, one pair of records at a time.
 */
#include "server/physics/RacingLineRenderable.h"

#include <cmath>

#include "core/memory/mem_Heap.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/gfx_TextureCache.h"
#include "server/physics/crv_Curve.h"

namespace {

crv_RacingLineDisplay* s_pDisplay = nullptr;

float Distance(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

RacingLineRenderable::RacingLineRenderable() : scn_Renderable(LAYER_RACINGLINE) {}

RacingLineRenderable::~RacingLineRenderable() {
  if (m_pTexture != nullptr) gfx_TextureCache::Get()->Release(m_pTexture);
  if (m_pBlock != nullptr) Mem_Free(m_pBlock);
}

crv_RacingLineDisplay::crv_RacingLineDisplay() {
  for (RacingLineRenderable*& strip : m_pStrips) strip = new RacingLineRenderable;
}

crv_RacingLineDisplay::~crv_RacingLineDisplay() {
  for (RacingLineRenderable* strip : m_pStrips) delete strip;
}

crv_RacingLineDisplay* crv_RacingLineDisplay::Get() {
  if (s_pDisplay == nullptr) s_pDisplay = new crv_RacingLineDisplay;
  return s_pDisplay;
}

void crv_RacingLineDisplay::Destroy() {
  delete s_pDisplay;
  s_pDisplay = nullptr;
}

void crv_RacingLineDisplay::ForgetMachine() { s_pDisplay = nullptr; }

float crv_RacingLineDisplay::CornerRadius(const crv_Curve& line, int i) {
  const int n = line.PointCount();
  // Point 0 takes the last point as its predecessor and point n - 1 takes point 0 as its
  // successor, so n must be at least 1.
  const Vec4& a = line.Point(i == 0 ? n - 1 : i - 1);
  const Vec4& b = line.Point(i);
  const Vec4& c = line.Point(i == n - 1 ? 0 : i + 1);
  const float chord = Distance(c.x - a.x, c.y - a.y, c.z - a.z);
  const float h = Distance(b.x - (a.x + c.x) * 0.5f, b.y - (a.y + c.y) * 0.5f, b.z - (a.z + c.z) * 0.5f);
  // mend: on a straight the sagitta is 0 and the radius c^2 / 0; with three points in
  // one place it was 0 / 0, a NaN that no cap removes. A straight's radius is infinite.
  if (!(h > 0.0f)) return INFINITY;
  // Example: a chord of 10 and a sagitta of 1 give 0.5 + 100 / 8 = 13.
  return h * 0.5f + chord * chord / (8.0f * h);
}

float crv_RacingLineDisplay::CornerSpeed(float radius) {
  // An infinite radius, which means a straight, skips the square root and gets the cap. Example: R
  // = 13 gives sqrt(502.32) ≈ 22.41 × 2.237 ≈ 50.1.
  if (!(radius < INFINITY)) return 250.0f;
  const float v = std::sqrt(38.64f * radius) * 2.237f;
  return v < 250.0f ? v : 250.0f;
}

float crv_RacingLineDisplay::Shade(float speed) { return (1.0f - speed * 0.004f) * 0.45f + 0.4f; }

void crv_RacingLineDisplay::ComputeShades(const crv_Curve& line, std::vector<float>& shades) {
  const int n = line.PointCount();
  std::vector<float> computed(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) computed[static_cast<std::size_t>(i)] = Shade(CornerSpeed(CornerRadius(line, i)));
  shades.resize(static_cast<std::size_t>(n));
  // With n = 100, point 95 takes the shade of point 5. With n = 0 neither loop runs and shades
  // ends up empty.
  for (int i = 0; i < n; ++i)
    shades[static_cast<std::size_t>(i)] = computed[static_cast<std::size_t>((i + kShadeLead) % n)];
}

void crv_RacingLineDisplay::LayOutTextureCoordinates(std::vector<RacingLineVertex>& records) {
  float v = 0.0f;
  float step = 0.1f;
  for (std::size_t i = 0; i + 1 < records.size(); i += 2) {
    records[i].u = 0.0f;
    records[i].v = v;
    records[i + 1].u = 1.0f;
    records[i + 1].v = v;
    v += step;
    // Past an end, v goes back two steps and the step changes sign: for example, 1.1 becomes 0.9
    // and the step becomes -0.1. An odd last record is left untouched.
    if (v > 1.0f || v < 0.0f) {
      v -= step + step;
      step = -step;
    }
  }
}
