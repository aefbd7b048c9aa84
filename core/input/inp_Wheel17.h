// The type-17 USB wheel (see core/input/inp_Wheel.h for what both wheels share).
//
// Controls: 0 to 5 the buttons 0x1 .. 0x20 (kind 1); 6 and 7 steering right and left;
// 8 and 10 the pedal axis's positive half (brake), 9 and 11 its negative half
// (accelerator); 12 and above no control (kind 2).
#pragma once

#include "core/input/inp_Wheel.h"

class inp_Wheel17 : public inp_Wheel {
 public:
  inp_Wheel17(int wheel, int handle);

  float Value(int control) override;
  int Pressed(int control) override;
  int Released(int control) override;
  int Kind(int control) override { return control < 6 ? kDigital : kAnalog; }
  int Parse(evt_Event* event) override;
  void Reset() override;

 private:
  u32 m_PreviousButtons = 0;
};
