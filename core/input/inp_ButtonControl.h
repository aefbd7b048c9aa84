// A button a console command sets: "name +" down, "name -" up, "name" alone toggles (so
// a key bound to it is down while held: the key sends the command on press and again on
// release). A mouse button's three words change nothing. Describe shows "DOWN" or "UP".
#pragma once

#include "core/input/inp_Control.h"

class inp_ButtonControl : public inp_Control {
 public:
  inp_ButtonControl() = default;
  const char* Describe() override { return m_Down ? "DOWN" : "UP"; }
  int Set(int argc, char** argv) override;
  int Value() const { return m_Down; }

 private:
  int m_Down = 0;
};
