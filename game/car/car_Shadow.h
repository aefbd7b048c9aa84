// A car's simple shadow or light reflection: a textured quad laid onto the track surface
// every frame. Kind 0 the body shadow, 1 a body part's or a wheel's (its box scaled by
// 1.75), 2 the tail light's reflection on the road. Every shadow is drawn by the one
// car_ShadowRenderer (layer 18), which keeps a list per kind.
//
// The track triangle under the shadow's centre is searched from the shadow's hint, else
// from its linked shadow's (the body shadow, for parts and wheels), else from its linked
// model instance's.
#pragma once

#include <cstdint>

#include "core/maths/Matrix44.h"

class col_TrackSurface;
class LodMeshInstance;

class car_Shadow {
 public:
  // The quad over the box's x and z at height 0, its colour grey 128 with alpha 128;
  // joins the renderer's list of its kind.
  car_Shadow(const Vec4& boxMin, const Vec4& boxMax, LodMeshInstance* linkedInstance, int kind);
  // Leaves its list.
  ~car_Shadow();
  car_Shadow(const car_Shadow&) = delete;
  car_Shadow& operator=(const car_Shadow&) = delete;

  // The given matrix with its translation moved by offset in the matrix's own axes.
  void SetMatrix(const Matrix44& matrix, const Vec4& offset);
  // This shadow's hint and its linked shadow's become -1.
  void ResetHint();
  void SetAlpha(int alpha) { m_Colour = (m_Colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha & 0xFF) << 24); }
  int Alpha() const { return static_cast<int>(m_Colour >> 24); }
  // Lays the quad onto the surface: the corners and centre are placed by the matrix, the
  // triangle under the centre is found (once more from the linked hints when the first
  // search fails) and each corner takes that triangle's height, or the centre's when it
  // lies outside it. The result goes into world corners.
  void Lay(const col_TrackSurface* surface);
  // Whether the shadow is drawn: shown, and not black.
  bool Drawn() const { return m_Shown != 0 && (m_Colour & 0x00FFFFFFu) != 0; }

  int m_Shown = 1;
  Matrix44 m_Matrix = Matrix44::kIdentity;
  Vec4 m_Corners[4];
  Vec4 m_Centre;
  Vec4 m_WorldCentre{};
  Vec4 m_WorldCorners[4] = {};
  int m_TriangleHint = -1;
  int m_Kind;
  std::uint32_t m_Colour = 0x80808080u;  // RGBA bytes, red lowest
  car_Shadow* m_pLinkedShadow = nullptr;
  LodMeshInstance* m_pLinkedInstance;
  // The quad's packet, one copy per frame parity, and where its four positions (three
  // floats each) and colours sit in each copy.
  void* m_pPackets[2] = {};
  float* m_pPositions[2] = {};
  std::uint32_t* m_pColours[2] = {};
};
