// An axis a console command sets: "name value" makes the value value * scale. Describe
// shows it with "%f" in one buffer shared by every axis control, valid until the next
// Describe of an axis control.
#pragma once

#include "core/input/inp_Control.h"

class inp_AxisControl : public inp_Control {
 public:
  explicit inp_AxisControl(float scale) : m_Scale(scale) {}
  const char* Describe() override;
  // Exactly two words: value = the number in argv[1] * scale; any other count changes
  // nothing. Returns 0.
  int Set(int argc, char** argv) override;
  float Value() const { return m_Value; }
  void Clear() { m_Value = 0.0f; }

 private:
  float m_Value = 0.0f;
  float m_Scale;
};
