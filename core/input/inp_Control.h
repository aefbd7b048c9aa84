// A console-bound input control: a small value object that a console command sets (an
// axis to a number, a button down or up). Its owner registers it under a name with
// con_Console::AddControl and reads its value once a frame; the console's
// con_ControlCommand entry hands every tokenised line for that name to Set and shows
// Describe when the entry is listed.
//
// The concrete controls (axis, split axis, button) derive from this and add their
// value accessor, whose type differs by control (float for axes, int for buttons).
#pragma once

class inp_Control {
 public:
  virtual ~inp_Control() = default;
  // The control's value as text.
  virtual const char* Describe() = 0;
  // Sets the control from a tokenised console line (argv[0] names the control);
  // returns 0.
  virtual int Set(int argc, char** argv) = 0;
};
