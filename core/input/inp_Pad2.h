// The twist pad (terminal ID 2): one twist axis, three analog buttons and eight digital
// buttons; no motors. Controls: buttons 0, 1, 2, 3, 4, 7, 12 and 14 (kind 1); 22, 23
// and 24 the analog buttons and 28, 29 the twist's left and right halves (kind 2); any
// other control reads 0.0 and has kind 0.
#pragma once

#include "core/input/inp_Controller.h"
#include "platform/ee/eetypes.h"

class inp_Pad2 : public inp_Controller {
 public:
  inp_Pad2(int port, int slot) : m_Port(port), m_Slot(slot) {}

  float Value(int control) override;
  int Pressed(int control) override;
  int Released(int control) override;
  int AnyReleased() override { return m_Released != 0; }
  int AnyPressed() override { return m_Pressed != 0; }
  int Kind(int control) override;
  int Update() override;
  void Read(evt_Event* event) override;
  void StoreRawState(evt_Event* event) override {}
  evt_Event* MakeSnapshot() override;
  int Parse(evt_Event* event) override;
  void Reset() override { m_Buttons = m_Pressed = m_Released = 0; }
  int SetMotor(int motor, int value) override { return 0; }
  void SendActuators(int suppress) override {}
  void StopMotors() override {}

 private:
  static bool IsButton(int control);

  int m_Port;
  int m_Slot;
  u32 m_Buttons = 0;
  u8 m_Twist = 128;
  u8 m_Analog[3] = {};
  u32 m_Pressed = 0;
  u32 m_Released = 0;
  u32 m_Previous = 0;
  int m_ReportedId = 2;
};
