// The type-18 USB wheel (see core/input/inp_Wheel.h for what both wheels share).
//
// Controls: 0 to 9 the buttons 0x10000, 0x40000, 0x80000, 0x20000, 0x100000, 0x200000,
// 0x400000, 0x1000000, 0x800000, 0x2000000 (kind 1); 10 and 11 steering right and
// left; 12 and 14 the pedal axis's positive half (brake), 13 and 15 its negative half
// (accelerator); 16 to 23 the hat's eight directions; 24 and above no control (kind 2).
// The hat's presses and releases come from the last two records.
#pragma once

#include "core/input/inp_Wheel.h"

class inp_Wheel18 : public inp_Wheel {
 public:
  inp_Wheel18(int wheel, int handle);

  float Value(int control) override;
  int Pressed(int control) override;
  int Released(int control) override;
  int Kind(int control) override { return control < 10 ? kDigital : kAnalog; }
  int Parse(evt_Event* event) override;
  void Reset() override;

 private:
  u8 m_Previous[inp_kWheelRecordSize] = {};  // the record parsed before the current one
};
