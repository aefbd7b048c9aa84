/*
 * Sets an axis from a parsed number and formats it; "steer 0.5" with scale 2 gives 1.0.
 */
#include "core/input/inp_AxisControl.h"

#include <cstdio>
#include <cstdlib>

namespace {

char s_Text[32];

}  // namespace

const char* inp_AxisControl::Describe() {
  std::snprintf(s_Text, sizeof s_Text, "%f", static_cast<double>(m_Value));
  return s_Text;
}

int inp_AxisControl::Set(int argc, char** argv) {
  if (argc == 2) m_Value = static_cast<float>(std::strtod(argv[1], nullptr)) * m_Scale;
  return 0;
}
