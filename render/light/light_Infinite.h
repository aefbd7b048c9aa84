// A light at infinity (the sun): it lights every surface turned towards it, by the
// cosine between the surface's normal and the reverse of its working direction.
#pragma once

#include "render/light/light_Base.h"

class light_Infinite : public light_Base {
 public:
  // The direction is normalised; the working direction is the same.
  light_Infinite(const char* name, const float colour[4], const float direction[3]);
  // The values of other; working direction (1, 0, 0). Joins the global list.
  light_Infinite(const light_Infinite& other);
  // Reads an infinite body (name, colour, direction as stored); null when the stream
  // ends first.
  static light_Infinite* Read(io_Stream* stream);

  // Stores the direction normalised.
  void SetDirection(float x, float y, float z);

  void Shade(Vec4& accumulated, const Vec4& p, const Vec4& n, const Vec4& material) const override;
  light_Base* Clone() const override { return new light_Infinite(*this); }
  bool Affects(const Vec4& position, float radius) const override { return true; }

  float m_Direction[3] = {1.0f, 0.0f, 0.0f};
  float m_WorkingDirection[3] = {1.0f, 0.0f, 0.0f};

 protected:
  const char* UnnamedText() const override { return "<unnamed light_Infinite>"; }

 private:
  light_Infinite() : light_Base(kInfinite) {}
};
