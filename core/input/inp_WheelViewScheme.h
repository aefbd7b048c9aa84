// Watching with a steering wheel: the pad view scheme's eight actions, laid out for wheel
// types 17 and 18. No control record is sent.
#pragma once

#include "core/input/inp_ControlScheme.h"
#include "core/input/inp_WheelBinding.h"

class inp_WheelViewScheme : public inp_ControlScheme {
 public:
  static constexpr int kBindings = 8;

  // Layout type[wheel] = 0; the wheel reset; the view layout for the wheel's type.
  inp_WheelViewScheme(int wheel, int player);
  void Update(int objectId) override;
  int IsConnected() override;
  void SetLayout(int deviceType);
  int Wheel() const { return m_Wheel; }
  int Player() const { return m_Player; }

 private:
  int m_Wheel;
  int m_Player;
  int m_LayoutType[2] = {};
  inp_WheelBinding m_Bindings[kBindings];
};
