/*
 * Builds, copies and reads spot lights, precomputes their fall-off terms, and shades and culls
 * with them. Derive turns the radii and cone angles into the squared reach, reciprocal ranges and
 * cone cosines that Shade uses, so it must run after m_Inner and m_Outer are set. Shade works from
 * the working position and direction, while Affects tests the stored position.
 */
#include "render/light/light_SoftImageSpot.h"

#include <cstring>

#include "core/maths/math_Float.h"
#include "render/light/light_List.h"

namespace {
constexpr float kRadiansPerDegree = 0.017453294f;
}

light_SoftImageSpot::light_SoftImageSpot(const char* name, const float colour[4], const float direction[3],
                                         const float position[3], float inner, float outer, float innerAngle,
                                         float outerAngle)
    : light_Base(kSpot, name) {
  SetColour(colour[0], colour[1], colour[2], colour[3]);
  SetPosition(position[0], position[1], position[2]);
  SetDirection(direction[0], direction[1], direction[2]);
  std::memcpy(m_WorkingDirection, m_Direction, sizeof m_Direction);
  std::memcpy(m_WorkingPosition, m_Position, sizeof m_Position);
  m_Inner = inner;
  m_Outer = outer;
  Derive(innerAngle, outerAngle);
}

light_SoftImageSpot::light_SoftImageSpot(const light_SoftImageSpot& other) : light_Base(other) {
  std::memcpy(m_Direction, other.m_Direction, sizeof m_Direction);
  m_Inner = other.m_Inner;
  m_Outer = other.m_Outer;
  m_OuterSquared = other.m_OuterSquared;
  m_CosInner = other.m_CosInner;
  m_CosOuter = other.m_CosOuter;
  m_InverseRange = other.m_InverseRange;
  m_InverseCone = other.m_InverseCone;
  light_List::Get()->Add(this);
}

light_SoftImageSpot* light_SoftImageSpot::Read(io_Stream* stream) {
  light_SoftImageSpot* light = new light_SoftImageSpot;
  float rest[4];
  if (light->ReadCommon(stream) && ReadFloats(stream, light->m_Direction, 3) &&
      ReadFloats(stream, light->m_Position, 3) && ReadFloats(stream, rest, 4)) {
    light->m_Inner = rest[0];
    light->m_Outer = rest[1];
    light->Derive(rest[2], rest[3]);
    return light;
  }
  delete light;
  return nullptr;
}

void light_SoftImageSpot::Derive(float innerAngle, float outerAngle) {
  m_OuterSquared = m_Outer * m_Outer;
  m_InverseRange = 1.0f / (m_Outer - m_Inner);
  // Example: cone angles of 30 and 45 degrees give m_CosInner ≈ 0.866 and m_CosOuter ≈ 0.707, so
  // m_InverseCone ≈ 6.29.
  m_CosInner = Math_Cos(innerAngle * kRadiansPerDegree);
  m_CosOuter = Math_Cos(outerAngle * kRadiansPerDegree);
  m_InverseCone = 1.0f / (m_CosInner - m_CosOuter);
}

void light_SoftImageSpot::SetDirection(float x, float y, float z) {
  Vec3 d{x, y, z};
  Vec3::Normalise(d);
  m_Direction[0] = d.x, m_Direction[1] = d.y, m_Direction[2] = d.z;
}

void light_SoftImageSpot::Shade(Vec4& accumulated, const Vec4& p, const Vec4& n, const Vec4& material) const {
  const float d[3] = {m_WorkingPosition[0] - p.x, m_WorkingPosition[1] - p.y, m_WorkingPosition[2] - p.z};
  const float squared = (d[0] * d[0] + d[1] * d[1]) + d[2] * d[2];
  // Beyond the outer radius nothing is added; comparing squared distances avoids a square root for
  // the test.
  if (squared > m_OuterSquared) return;
  const float s = (n.x * d[0] + n.y * d[1]) + n.z * d[2];
  // s is the normal dotted with the unnormalised vector towards the light; surfaces turned away
  // add nothing.
  if (s <= 0.0f) return;
  const float dist = Math_Sqrt(squared);
  const float inverse = Math_RecipSqrt(squared);
  // Distance fall-off is 1 inside m_Inner and falls linearly to 0 at m_Outer: with inner 2, outer
  // 10 and dist 6, a = 1 - 4/8 = 0.5.
  const float a = dist <= m_Inner ? 1.0f : 1.0f - (dist - m_Inner) * m_InverseRange;
  if (a <= 0.0f) return;
  // The cosine between the spot's axis and the ray from the light to p.
  const float c = -((d[0] * inverse * m_WorkingDirection[0] + d[1] * inverse * m_WorkingDirection[1]) +
                    d[2] * inverse * m_WorkingDirection[2]);
  // At or outside the outer cone nothing is added. Between the cones the term falls linearly in
  // cosine: c = 0.8 with the 30/45 degree values gives 1 - 0.066 * 6.29 ≈ 0.58.
  if (c <= m_CosOuter) return;
  const float cone = c > m_CosInner ? 1.0f : 1.0f - (m_CosInner - c) * m_InverseCone;
  // s * inverse is the cosine between the normal and the direction to the light.
  const float factor = ((s * inverse) * a) * cone;
  accumulated.x += m_Colour[0] * material.x * factor;
  accumulated.y += m_Colour[1] * material.y * factor;
  accumulated.z += m_Colour[2] * material.z * factor;
  accumulated.w += m_Colour[3] * material.w * factor;
}

// A sphere test against the stored position, not the working one: true when the centres are closer
// than radius + m_Outer.
bool light_SoftImageSpot::Affects(const Vec4& position, float radius) const {
  const float d[3] = {m_Position[0] - position.x, m_Position[1] - position.y, m_Position[2] - position.z};
  const float reach = radius + m_Outer;
  return (d[0] * d[0] + d[1] * d[1]) + d[2] * d[2] < reach * reach;
}
