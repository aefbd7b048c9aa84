// What the two USB steering wheels the wheel manager adopts (kit device types 17 and
// 18, core/input/inp_Wheel17.h and inp_Wheel18.h) share. Neither reads its own data:
// the manager hands each frame's latest 16-byte state record to the device
// (StoreRawState), the device's snapshot carries it through the event system and the
// journal (MakeSnapshot, Read), and each wheel's Parse decodes it by its own control
// table. Both always report ready and have no motors of their own (force feedback goes
// through the wheel manager).
#pragma once

#include "core/input/inp_Controller.h"
#include "platform/ee/eetypes.h"

inline constexpr int inp_kWheelRecordSize = 16;

// The state record a wheel starts from: axes 128, hat 0xFF, no buttons; byte 0 (the
// status) is left as it is.
void Inp_ResetWheelRecord(u8* record);
u32 Inp_WheelButtons(const u8* record);

class inp_Wheel : public inp_Controller {
 public:
  int AnyReleased() override { return m_Released != 0; }
  int AnyPressed() override { return m_Pressed != 0; }
  int Update() override { return kReady; }
  // The stored record into the event.
  void Read(evt_Event* event) override;
  // Stores the event's record (the manager's latest state of this wheel).
  void StoreRawState(evt_Event* event) override;
  // A wheel event for this wheel, filled by Read.
  evt_Event* MakeSnapshot() override;
  int SetMotor(int motor, int value) override { return 0; }
  void SendActuators(int suppress) override {}
  void StopMotors() override {}

 protected:
  inp_Wheel(int wheel, int handle) : m_Handle(handle), m_Wheel(wheel) {}

  int m_Handle;
  int m_Wheel;
  int m_Ready = 0;
  u8 m_Current[inp_kWheelRecordSize] = {};  // the last parsed record
  u32 m_Pressed = 0;
  u32 m_Released = 0;

 private:
  u8 m_Stored[inp_kWheelRecordSize] = {};  // the record the next snapshot carries
};
