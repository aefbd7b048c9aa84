// A spot light: the point light's fall-off with distance, times a cone: full strength
// inside the inner cone angle, fading linearly to nothing at the outer one, around its
// working direction from its working position.
#pragma once

#include "render/light/light_Base.h"

class light_SoftImageSpot : public light_Base {
 public:
  // The direction is normalised; the working direction and position are the ones
  // given. Cone angles in degrees.
  light_SoftImageSpot(const char* name, const float colour[4], const float direction[3], const float position[3],
                      float inner, float outer, float innerAngle, float outerAngle);
  // The values of other; working direction (1, 0, 0) and position (0, 0, 0). Joins the
  // global list.
  light_SoftImageSpot(const light_SoftImageSpot& other);
  // Reads a spot body (name, colour, direction, position, radii, cone angles); null
  // when the stream ends first.
  static light_SoftImageSpot* Read(io_Stream* stream);

  // Stores the direction normalised.
  void SetDirection(float x, float y, float z);

  void Shade(Vec4& accumulated, const Vec4& p, const Vec4& n, const Vec4& material) const override;
  light_Base* Clone() const override { return new light_SoftImageSpot(*this); }
  bool Affects(const Vec4& position, float radius) const override;

  float m_Direction[3] = {1.0f, 0.0f, 0.0f};
  float m_WorkingDirection[3] = {1.0f, 0.0f, 0.0f};
  float m_WorkingPosition[3] = {0.0f, 0.0f, 0.0f};
  float m_Inner = 0.0f;
  float m_Outer = 0.0f;
  float m_OuterSquared = 0.0f;
  float m_CosInner = 0.0f;
  float m_CosOuter = 0.0f;
  float m_InverseRange = 0.0f;  // 1 / (outer - inner)
  float m_InverseCone = 0.0f;   // 1 / (cos inner - cos outer)

 protected:
  const char* UnnamedText() const override { return "<unnamed light_SoftImageSpot>"; }

 private:
  light_SoftImageSpot() : light_Base(kSpot) {}
  void Derive(float innerAngle, float outerAngle);
};
