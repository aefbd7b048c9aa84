// A layer without widgets that swallows input and raises a pressed flag: faders,
// screens and the game flow put one up to block the car controls while it exists and to
// wait for any button. Its owner reads the pressed flag and clears it once it has acted.
//
// Pads: the first pad event after the sink appears only records the buttons, so a
// button held then does not count; afterwards any change of the button word that leaves
// some button down raises the flag. Wheels: any change that leaves some button down
// raises it (a wheel button held when the sink appears counts at the first event).
// Keys: a press raises it. Focus moves do nothing.
#pragma once

#include "hud/gui/gui_Layer.h"

class hud_InputSink : public gui_Layer {
 public:
  hud_InputSink() : gui_Layer(kOverlayFore) {}

  void FocusUp() override {}
  void FocusDown() override {}
  void FocusLeft() override {}
  void FocusRight() override {}
  void Press() override { m_Pressed = 1; }
  void Release() override {}
  void OnKey(evt_Event* event) override;
  void OnPadButtons(int port, evt_Event* event) override;
  void OnWheelButtons(int wheel, evt_Event* event) override;

  int Pressed() const { return m_Pressed; }
  void ClearPressed() { m_Pressed = 0; }

 private:
  int m_FirstPadEvent = 1;
  int m_Pressed = 0;
  int m_PreviousPad[2] = {0xFFFF, 0xFFFF};
  int m_PreviousWheel[2] = {0, 0};
};
