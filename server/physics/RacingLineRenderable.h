// The racing-line display: a strip along the racing line, shaded by the speed a car can
// take each corner at. RacingLineRenderable is one such strip in render layer 5
// ("RacingLine"); the display object owns three of them and holds the shading rules.
// The strip's records are kept, but the renderable draws nothing.
#pragma once

#include <vector>

#include "render/scene/scn_Renderable.h"

class crv_Curve;
class gfx_Texture;

// One vertex record of the strip (48 bytes): texture coordinates u, v, then the rest of
// the record.
struct RacingLineVertex {
  float u;
  float v;
  float rest[10];
};
static_assert(sizeof(RacingLineVertex) == 48);

class RacingLineRenderable : public scn_Renderable {
 public:
  RacingLineRenderable();
  // Releases the texture to the texture cache and frees the heap block.
  ~RacingLineRenderable() override;

  // Draws nothing.
  void Draw() override {}

  std::vector<RacingLineVertex>& Vertices() { return m_Vertices; }
  // The strip's texture (released on destruction) and heap block (Mem_Free'd on
  // destruction); either may be null.
  void SetTexture(gfx_Texture* texture) { m_pTexture = texture; }
  void SetBlock(void* block) { m_pBlock = block; }

 private:
  std::vector<RacingLineVertex> m_Vertices;
  gfx_Texture* m_pTexture = nullptr;
  void* m_pBlock = nullptr;
};

class crv_RacingLineDisplay {
 public:
  static constexpr int kStripCount = 3;
  // Points the shading runs ahead of the corner it belongs to.
  static constexpr int kShadeLead = 10;

  // The display, made on first request, with its three strips.
  static crv_RacingLineDisplay* Get();
  // Deletes it (program exit).
  static void Destroy();
  // host: forgets the previous machine's display (its memory went with that machine).
  static void ForgetMachine();

  RacingLineRenderable* Strip(int i) const { return m_pStrips[i]; }

  // The corner radius at point i from its neighbours A = P(i - 1), B = P(i) and
  // C = P(i + 1), the line taken as closed: with the chord c = |C - A| and the sagitta
  // h = |B - (A + C) / 2|, R = h / 2 + c^2 / (8 h).
  static float CornerRadius(const crv_Curve& line, int i);
  // The speed a corner of radius R is taken at: sqrt(38.64 R) x 2.237, at most 250.
  static float CornerSpeed(float radius);
  // The shade of a speed: (1 - v x 0.004) x 0.45 + 0.4, so 0.4 at 250 and 0.85 at rest.
  static float Shade(float speed);
  // The shade of every point of the line, each taken from the point kShadeLead places
  // further on (wrapping), so the colour announces a corner before it.
  static void ComputeShades(const crv_Curve& line, std::vector<float>& shades);
  // The strip's texture coordinates, records in pairs (left and right edge): u = 0 for
  // the first of a pair and 1 for the second; v starts at 0 and moves by 0.1 a pair,
  // turning back whenever it would pass 1 or 0.
  static void LayOutTextureCoordinates(std::vector<RacingLineVertex>& records);

 private:
  crv_RacingLineDisplay();
  ~crv_RacingLineDisplay();

  RacingLineRenderable* m_pStrips[kStripCount] = {};
};
