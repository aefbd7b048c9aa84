// A point light: full strength within the inner radius, fading linearly to nothing at
// the outer radius, on surfaces turned towards its working position.
#pragma once

#include "render/light/light_Base.h"

class PointLight : public light_Base {
 public:
  // The working position is the position given.
  PointLight(const char* name, const float colour[4], const float position[3], float inner, float outer);
  // The values of other; working position (0, 0, 0). Joins the global list.
  PointLight(const PointLight& other);
  // Reads a point body (name, colour, position, inner and outer radius); null when the
  // stream ends first.
  static PointLight* Read(io_Stream* stream);

  void Shade(Vec4& accumulated, const Vec4& p, const Vec4& n, const Vec4& material) const override;
  light_Base* Clone() const override { return new PointLight(*this); }
  // Whether the squared distance to position is below (radius + outer radius)^2.
  bool Affects(const Vec4& position, float radius) const override;

  float m_Inner = 0.0f;
  float m_Outer = 0.0f;
  float m_OuterSquared = 0.0f;
  float m_InverseRange = 0.0f;  // 1 / (outer - inner)
  float m_WorkingPosition[3] = {0.0f, 0.0f, 0.0f};

 protected:
  const char* UnnamedText() const override { return "<unnamed PointLight>"; }

 private:
  PointLight() : light_Base(kPoint) {}
  void Derive();
};
