// The two USB steering wheels the wheel manager adopts: kit device types 17 and 18.
// Neither reads its own data: the manager hands each frame's latest 16-byte state
// record to the device (StoreRawState), the device's snapshot carries it through the
// event system and the journal, and Parse decodes it. Both always report ready.
//
// inp_Wheel17 controls: 0 to 5 the buttons 0x1 .. 0x20 (kind 1); 6 and 7 steering right
// and left; 8 and 10 the pedal axis's positive half (brake), 9 and 11 its negative half
// (accelerator); 12 and above no control (kind 2).
#pragma once

#include "core/input/inp_Controller.h"
#include "platform/ee/eetypes.h"

inline constexpr int inp_kWheelRecordSize = 16;

// The state record a wheel starts from: axes 128, hat 0xFF, no buttons; byte 0 (the
// status) is left as it is.
void Inp_ResetWheelRecord(u8* record);
u32 Inp_WheelButtons(const u8* record);

class inp_Wheel17 : public inp_Controller {
 public:
  inp_Wheel17(int wheel, int handle);

  float Value(int control) override;
  int Pressed(int control) override;
  int Released(int control) override;
  int AnyReleased() override { return m_Released != 0; }
  int AnyPressed() override { return m_Pressed != 0; }
  int Kind(int control) override { return control < 6 ? kDigital : kAnalog; }
  int Update() override { return kReady; }
  void Read(evt_Event* event) override;
  void StoreRawState(evt_Event* event) override;
  evt_Event* MakeSnapshot() override;
  int Parse(evt_Event* event) override;
  void Reset() override;
  int SetMotor(int motor, int value) override { return 0; }
  void SendActuators(int suppress) override {}
  void StopMotors() override {}

 private:
  int m_Handle;
  int m_Wheel;
  int m_Ready = 0;
  u8 m_Current[inp_kWheelRecordSize] = {};
  u32 m_Pressed = 0;
  u32 m_Released = 0;
  u32 m_PreviousButtons = 0;
  u8 m_Stored[inp_kWheelRecordSize] = {};
};
