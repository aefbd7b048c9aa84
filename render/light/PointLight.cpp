/*
 * Builds point lights from values, from a copy or from a light-file body, and shades with them.
 * Derive caches the squared outer radius and the fade's inverse span, which Shade and Affects
 * read, so every path that sets the radii calls it afterwards. Shade measures from the working
 * position, Affects from the given one.
 */
#include "render/light/PointLight.h"

#include <cstring>

#include "core/maths/math_Float.h"
#include "render/light/light_List.h"

PointLight::PointLight(const char* name, const float colour[4], const float position[3], float inner, float outer)
    : light_Base(kPoint, name) {
  SetColour(colour[0], colour[1], colour[2], colour[3]);
  SetPosition(position[0], position[1], position[2]);
  // The working position starts as the given position; copies and lights read from a file keep (0,
  // 0, 0) until code sets it.
  std::memcpy(m_WorkingPosition, m_Position, sizeof m_Position);
  m_Inner = inner;
  m_Outer = outer;
  Derive();
}

PointLight::PointLight(const PointLight& other) : light_Base(other) {
  m_Inner = other.m_Inner;
  m_Outer = other.m_Outer;
  Derive();
  light_List::Get()->Add(this);
}

PointLight* PointLight::Read(io_Stream* stream) {
  PointLight* light = new PointLight;
  float radii[2];
  // Position, then inner and outer radius, follow the common start; any short read deletes the
  // half-built light.
  if (light->ReadCommon(stream) && ReadFloats(stream, light->m_Position, 3) && ReadFloats(stream, radii, 2)) {
    light->m_Inner = radii[0];
    light->m_Outer = radii[1];
    light->Derive();
    return light;
  }
  delete light;
  return nullptr;
}

void PointLight::Derive() {
  m_OuterSquared = m_Outer * m_Outer;
  m_InverseRange = 1.0f / (m_Outer - m_Inner);
}

void PointLight::Shade(Vec4& accumulated, const Vec4& p, const Vec4& n, const Vec4& material) const {
  const float d[3] = {m_WorkingPosition[0] - p.x, m_WorkingPosition[1] - p.y, m_WorkingPosition[2] - p.z};
  const float squared = (d[0] * d[0] + d[1] * d[1]) + d[2] * d[2];
  if (squared > m_OuterSquared) return;
  const float s = (n.x * d[0] + n.y * d[1]) + n.z * d[2];
  if (s <= 0.0f) return;
  const float dist = Math_Sqrt(squared);
  const float inverse = Math_RecipSqrt(squared);
  // Linear fade between the radii: inner 2, outer 6 and distance 4 give 1 - (4 - 2) x 0.25 = 0.5.
  const float a = dist <= m_Inner ? 1.0f : 1.0f - (dist - m_Inner) * m_InverseRange;
  if (a <= 0.0f) return;
  // s x inverse is the cosine between the normal and the light's direction when n has unit length.
  const float factor = (s * inverse) * a;
  accumulated.x += m_Colour[0] * material.x * factor;
  accumulated.y += m_Colour[1] * material.y * factor;
  accumulated.z += m_Colour[2] * material.z * factor;
  accumulated.w += m_Colour[3] * material.w * factor;
}

bool PointLight::Affects(const Vec4& position, float radius) const {
  const float d[3] = {m_Position[0] - position.x, m_Position[1] - position.y, m_Position[2] - position.z};
  const float reach = radius + m_Outer;
  return (d[0] * d[0] + d[1] * d[1]) + d[2] * d[2] < reach * reach;
}
