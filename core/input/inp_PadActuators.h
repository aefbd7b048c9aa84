// The vibration motors of a pad, which the analog and digital pads share: the actuator
// alignment the pad library needs before the motors can be driven, and the motor values
// sent to it once a frame.
#pragma once

#include "platform/ee/eetypes.h"

class inp_PadActuators {
 public:
  enum { kNoActuators = -1, kRefused = 0, kAccepted = 1 };

  inp_PadActuators();

  // One step of the set-up: asks the pad library how many actuators the pad has and
  // aligns up to six (actuator i in slot i, the other slots 0xFF). kNoActuators when
  // the pad has none, kAccepted when the library took the request (its completion is
  // read with scePadGetReqState), kRefused when it must be asked again.
  int Align(int port, int slot);
  // Stores a motor value (motor 0 or 1, 0 to 255); other motors are ignored. 1.
  int SetMotor(int motor, int value);
  // Sends the stored motor values, or zeros when suppress is non-zero.
  void Send(int port, int slot, int suppress) const;
  // Both motor values 0, sent.
  void Stop(int port, int slot);

 private:
  u8 m_Align[6];
  u8 m_Motor[6];
  u8 m_Zero[6];
};
