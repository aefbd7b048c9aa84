// An axis with separate scales for its two directions and a dead zone: "name x" with x
// in thousandths (a mouse or joystick axis). Set stores x * 0.001 * positive scale for
// x > 0 and x * -0.001 * negative scale for x < 0 (so a negative scale keeps the sign);
// Value maps it through the dead zone d: v > d gives p * (v - d) / (p - d), v < -d gives
// n * (v + d) / (n + d), anything else 0. Describe shows the stored value with "%f" in
// one buffer shared by every split-axis control.
#pragma once

#include "core/input/inp_Control.h"

class inp_SplitAxisControl : public inp_Control {
 public:
  inp_SplitAxisControl() = default;
  inp_SplitAxisControl(float negativeScale, float positiveScale)
      : m_NegativeScale(negativeScale), m_PositiveScale(positiveScale) {}

  const char* Describe() override;
  int Set(int argc, char** argv) override;
  float Value() const;

  void SetNegativeScale(float scale) { m_NegativeScale = scale; }
  float NegativeScale() const { return m_NegativeScale; }
  void SetPositiveScale(float scale) { m_PositiveScale = scale; }
  float PositiveScale() const { return m_PositiveScale; }
  void SetDeadZone(float deadZone) { m_DeadZone = deadZone; }
  void Clear() { m_Value = 0.0f; }

 private:
  float m_Value = 0.0f;
  float m_NegativeScale = 0.0f;
  float m_PositiveScale = 0.0f;
  float m_DeadZone = 0.0f;
};
