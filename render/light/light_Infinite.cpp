/*
 * Builds, copies and reads infinite lights and shades with them; the constructors and SetDirection
 * keep m_Direction normalised, while Shade reads only m_WorkingDirection, which the named
 * constructor seeds from the direction.
 */
#include "render/light/light_Infinite.h"

#include <cstring>

#include "render/light/light_List.h"

light_Infinite::light_Infinite(const char* name, const float colour[4], const float direction[3])
    : light_Base(kInfinite, name) {
  SetColour(colour[0], colour[1], colour[2], colour[3]);
  SetDirection(direction[0], direction[1], direction[2]);
  std::memcpy(m_WorkingDirection, m_Direction, sizeof m_Direction);
}

light_Infinite::light_Infinite(const light_Infinite& other) : light_Base(other) {
  std::memcpy(m_Direction, other.m_Direction, sizeof m_Direction);
  light_List::Get()->Add(this);
}

light_Infinite* light_Infinite::Read(io_Stream* stream) {
  light_Infinite* light = new light_Infinite;
  // The direction is stored exactly as read, not normalised, and the working direction keeps its
  // default.
  if (light->ReadCommon(stream) && ReadFloats(stream, light->m_Direction, 3)) return light;
  delete light;
  return nullptr;
}

void light_Infinite::SetDirection(float x, float y, float z) {
  Vec3 d{x, y, z};
  Vec3::Normalise(d);
  m_Direction[0] = d.x, m_Direction[1] = d.y, m_Direction[2] = d.z;
}

void light_Infinite::Shade(Vec4& accumulated, const Vec4& p, const Vec4& n, const Vec4& material) const {
  // s is the cosine between the normal and the working direction. Only surfaces facing against it
  // are lit, scaled by -s: for n = (0, 1, 0) and direction (0, -1, 0), s = -1 and the factor is 1.
  // When s is 0, nothing is added.
  const float s = (n.x * m_WorkingDirection[0] + n.y * m_WorkingDirection[1]) + n.z * m_WorkingDirection[2];
  if (s > 0.0f) return;
  const float factor = -s;
  accumulated.x += m_Colour[0] * material.x * factor;
  accumulated.y += m_Colour[1] * material.y * factor;
  accumulated.z += m_Colour[2] * material.z * factor;
  accumulated.w += m_Colour[3] * material.w * factor;
}
