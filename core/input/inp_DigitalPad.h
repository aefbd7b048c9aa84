// The digital pad (terminal ID 4): sixteen buttons and, on some pads, motors. Its
// Update aligns the actuators when the pad has any and then reports the pad's state.
// Controls 0 to 15 are the buttons; every other control reads 0.0. Kind is always 1.
#pragma once

#include "core/input/inp_Controller.h"
#include "core/input/inp_PadActuators.h"
#include "platform/ee/eetypes.h"

class inp_DigitalPad : public inp_Controller {
 public:
  inp_DigitalPad(int port, int slot);

  float Value(int control) override;
  int Pressed(int control) override;
  int Released(int control) override;
  int AnyReleased() override { return m_Released != 0; }
  int AnyPressed() override { return m_Pressed != 0; }
  int Kind(int control) override { return kDigital; }
  int Update() override;
  void Read(evt_Event* event) override;
  void StoreRawState(evt_Event* event) override {}
  evt_Event* MakeSnapshot() override;
  int Parse(evt_Event* event) override;
  void Reset() override { m_Buttons = m_Pressed = m_Released = 0; }
  int SetMotor(int motor, int value) override;
  void SendActuators(int suppress) override;
  void StopMotors() override;

 private:
  int m_Port;
  int m_Slot;
  u32 m_Buttons = 0;
  u32 m_Pressed = 0;
  u32 m_Released = 0;
  u32 m_Previous = 0;
  int m_ReportedId = 4;
  int m_SetupState = 0;
  inp_PadActuators m_Actuators;
  int m_HasActuators = 0;
};
