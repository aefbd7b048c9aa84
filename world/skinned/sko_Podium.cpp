#include "world/skinned/sko_Podium.h"

#include "core/maths/math_Float.h"
#include "world/skinned/sko_Manager.h"

namespace {

constexpr float kPi = 3.14159265f;

}  // namespace

sko_Podium::sko_Podium(const int* paused) : scn_Renderable(2), m_pPaused(paused) {
  const sko_TrackInfo& info = sko_Manager::Get()->trackInfo;
  for (int i = 0; i < 3; ++i) m_Eye[i] = info.podiumEye[i];
}

void sko_Podium::Place(const float* p0, const float* p1) {
  if (p0 == nullptr || p1 == nullptr) return;
  float d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const float length = Float_Sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (length > 0.0f) {
    for (float& c : d) c /= length;
  }
  for (int i = 0; i < 3; ++i) m_Position[i] = p0[i];
  m_Heading = Float_Atan2(-d[0], d[2]) + kPi;
  m_Target[0] = p0[0];
  m_Target[1] = p0[1] + 1.0f;
  m_Target[2] = p0[2];
}

void sko_Podium::SetFinishers(const int* teams) {
  for (int i = 0; i < 3; ++i) m_Finishers[i] = teams[i];
}

int sko_Podium::GetFade() const {
  const int fade = static_cast<int>((79.0f - m_Frame) * 8.0f - 4.0f);
  return fade > 0 ? fade : 0;
}

void sko_Podium::Draw() {
  if (!m_Enabled) return;
  m_PreviousFrame = m_Frame;
  if (m_pPaused == nullptr || *m_pPaused == 0) {
    double frame = static_cast<double>(m_Frame) + kStep;
    if (frame >= static_cast<double>(kLastFrame)) frame = static_cast<double>(kLastFrame);
    m_Frame = static_cast<float>(frame);
  }
}
