// The analog pad (terminal ID 7): two sticks, twelve pressure-sensitive buttons and two
// vibration motors. Its Update finishes the set-up with the pad library (pressure mode
// for all twelve buttons, then the actuator alignment) and then reports the pad's state.
//
// Controls: 0 to 15 the buttons (digital); 16 to 27 the pressure values; 28 to 31 the
// first stick's left, right, down and up halves; 32 to 35 the second stick's; 36 no
// control. Kind is 1 below 16 and 2 from there on.
#pragma once

#include "core/input/inp_Controller.h"
#include "core/input/inp_PadActuators.h"
#include "platform/ee/eetypes.h"

class inp_AnalogPad : public inp_Controller {
 public:
  inp_AnalogPad(int port, int slot);

  float Value(int control) override;
  int Pressed(int control) override;
  int Released(int control) override;
  int AnyReleased() override { return m_Released != 0; }
  int AnyPressed() override { return m_Pressed != 0; }
  int Kind(int control) override { return control < 16 ? kDigital : kAnalog; }
  int Update() override;
  void Read(evt_Event* event) override;
  void StoreRawState(evt_Event* event) override {}
  evt_Event* MakeSnapshot() override;
  int Parse(evt_Event* event) override;
  void Reset() override;
  int SetMotor(int motor, int value) override;
  void SendActuators(int suppress) override;
  void StopMotors() override;

 private:
  int m_Port;
  int m_Slot;
  int m_SetupState = 0;
  u32 m_Buttons = 0;
  u8 m_Sticks[4];
  u8 m_Pressure[12];
  u32 m_Pressed = 0;
  u32 m_Released = 0;
  u32 m_Previous = 0;
  int m_ReportedId = 7;
  inp_PadActuators m_Actuators;
};
