// Driving with a USB steering wheel: 22 bindings with the pad schemes' meanings, laid
// out by the wheel's type (17 or 18) and again whenever it changes. The brake pedal
// reaches full braking at 80 % of its travel; the held view follows the button's level
// (not its edges) and only while the client allows pausing. Records carry mode 1.
#pragma once

#include "core/input/inp_ControlScheme.h"
#include "core/input/inp_WheelBinding.h"

class inp_WheelScheme : public inp_ControlScheme {
 public:
  static constexpr int kBindings = 22;

  // Every binding at none; layout type[wheel] = 0; the wheel reset; the layout for the
  // wheel's type.
  inp_WheelScheme(int wheel, int player);
  void Update(int objectId) override;
  int IsConnected() override;
  // Lays the bindings out for the type and records it; other types only record it.
  void SetLayout(int deviceType);

  int Wheel() const { return m_Wheel; }
  int Player() const { return m_Player; }
  int LayoutType() const { return m_LayoutType[m_Wheel]; }
  inp_WheelBinding& Binding(int i) { return m_Bindings[i]; }

 private:
  int m_Player;
  inp_WheelBinding m_Bindings[kBindings];
  int m_Wheel;
  int m_LayoutType[2] = {};
};
