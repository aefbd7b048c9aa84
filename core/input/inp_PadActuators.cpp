/*
 * Keeps three six-byte tables for the pad library: the actuator alignment, the motor values, and a
 * zero table never written after construction, which Send passes when suppressing.
 */
#include "core/input/inp_PadActuators.h"

#include <cstring>

#include "platform/pad/libpad.h"

inp_PadActuators::inp_PadActuators() {
  std::memset(m_Align, 0xFF, sizeof m_Align);
  std::memset(m_Motor, 0, sizeof m_Motor);
  std::memset(m_Zero, 0, sizeof m_Zero);
}

int inp_PadActuators::Align(int port, int slot) {
  const int actuators = scePadInfoAct(port, slot, -1, 0);
  if (actuators <= 0) return kNoActuators;
  // With two actuators the table becomes 0, 1 and four 0xFF; a refused set leaves it filled for
  // the next try.
  for (int i = 0; i < 6; ++i) m_Align[i] = i < actuators ? static_cast<u8>(i) : 0xFF;
  return scePadSetActAlign(port, slot, m_Align) == 1 ? kAccepted : kRefused;
}

int inp_PadActuators::SetMotor(int motor, int value) {
  if (motor == 0 || motor == 1) m_Motor[motor] = static_cast<u8>(value);
  return 1;
}

void inp_PadActuators::Send(int port, int slot, int suppress) const {
  scePadSetActDirect(port, slot, suppress ? m_Zero : m_Motor);
}

void inp_PadActuators::Stop(int port, int slot) {
  m_Motor[0] = m_Motor[1] = 0;
  Send(port, slot, 0);
}
