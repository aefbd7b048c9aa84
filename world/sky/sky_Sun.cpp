#include "world/sky/sky_Sun.h"

#include <cmath>
#include <cstring>

#include "core/maths/math_Float.h"

namespace {

sky_Sun* s_pSun = nullptr;

void Normalise3(float* v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0.0f) {
    const float inverse = 1.0f / length;
    v[0] *= inverse;
    v[1] *= inverse;
    v[2] *= inverse;
  }
}

}  // namespace

sky_Sun* sky_Sun::Get() {
  if (!s_pSun) s_pSun = new sky_Sun;
  return s_pSun;
}

void sky_Sun::Destroy() {
  delete s_pSun;
  s_pSun = nullptr;
}

void sky_Sun::ForgetMachine() { s_pSun = nullptr; }

sky_Sun::sky_Sun()
    : m_Raised{0.0f, 0.0f, 1.0f, 1.0f}, m_Light{0.0f, 0.0f, -1.0f, 1.0f}, m_True{0.0f, 2.0f, 1.0f, 1.0f} {}

void sky_Sun::Setup(const float* d) {
  m_True[0] = d[0];
  m_True[1] = -d[1];
  m_True[2] = d[2];
  m_True[3] = d[3];
  Normalise3(m_True);
  m_Raised[0] = d[0];
  m_Raised[1] = -2.0f * d[1];
  m_Raised[2] = d[2];
  m_Raised[3] = d[3];
  Normalise3(m_Raised);
  m_Light[0] = -m_Raised[0];
  m_Light[1] = -m_Raised[1];
  m_Light[2] = -m_Raised[2];
  m_Light[3] = 1.0f;
}

void sky_Sun::GetState(float* out) const {
  std::memcpy(out, m_Raised, sizeof m_Raised);
  std::memcpy(out + 4, m_True, sizeof m_True);
  std::memcpy(out + 8, m_Light, sizeof m_Light);
}

void sky_Sun::SetState(const float* in) {
  std::memcpy(m_Raised, in, sizeof m_Raised);
  std::memcpy(m_True, in + 4, sizeof m_True);
  std::memcpy(m_Light, in + 8, sizeof m_Light);
}

int sky_Sun::GlowFixed(const float* forward) const {
  float c[3] = {forward[0], 0.0f, forward[2]};
  float s[3] = {m_Raised[0], 0.0f, m_Raised[2]};
  Normalise3(c);
  Normalise3(s);
  const float dot = c[0] * s[0] + c[2] * s[2];
  float k = ((dot > 0.707f ? dot : 0.707f) - 0.707f) * 1.4144272f;
  if (k > 1.0f) k = 1.0f;
  return static_cast<int>(100.0f * k);
}

float sky_Sun::GlowAngle(const float* forward) {
  const float z = forward[2] < -1.0f ? -1.0f : forward[2] > 1.0f ? 1.0f : forward[2];
  return Float_Acos(z);
}
