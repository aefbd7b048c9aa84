/*
 * Turns a console argument into the control's one stored float, which Value then maps through the
 * dead zone and Describe prints into a static buffer.
 */
#include "core/input/inp_SplitAxisControl.h"

#include <cstdio>
#include <cstdlib>

namespace {

char s_Text[32];

}  // namespace

const char* inp_SplitAxisControl::Describe() {
  std::snprintf(s_Text, sizeof s_Text, "%f", static_cast<double>(m_Value));
  return s_Text;
}

int inp_SplitAxisControl::Set(int argc, char** argv) {
  if (argc != 2) return 0;
  const float x = static_cast<float>(std::strtod(argv[1], nullptr));
  m_Value = x;
  // For x = 500 and positive scale 2, the stored value is 500 * 0.001 * 2 = 1.0; x = 0 stores 0.
  if (x > 0.0f) m_Value = x * 0.001f * m_PositiveScale;
  else if (x < 0.0f) m_Value = x * -0.001f * m_NegativeScale;
  return 0;
}

float inp_SplitAxisControl::Value() const {
  const float v = m_Value, d = m_DeadZone, p = m_PositiveScale, n = m_NegativeScale;
  // With d = 0.1 and p = 1, v = 0.55 gives 1 * 0.45 / 0.9 = 0.5.
  if (v > d) return p * (v - d) / (p - d);
  if (v < -d) return n * (v + d) / (n + d);
  return 0.0f;
}
