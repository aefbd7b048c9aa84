/*
 * Gives each pad and wheel event its starting state before a device fills it: every pad button
 * released, and the analog values centred at 128.
 */
#include "core/input/evt_Event.h"

#include <cstring>

evt_PadEvent::evt_PadEvent(int port) : evt_Event(evt_kPad0 + port) {
  std::memset(m_Data, 0, sizeof m_Data);
  // A button bit is 0 while held, so 0xFF in both button bytes means nothing is pressed.
  m_Data[2] = 0xFF;
  m_Data[3] = 0xFF;
}

evt_AnalogPadEvent::evt_AnalogPadEvent(int port) : evt_PadEvent(port) {
  std::memset(m_Data + 4, 128, 4);
}

evt_Pad2Event::evt_Pad2Event(int port) : evt_PadEvent(port) { m_Data[4] = 128; }

evt_WheelEvent::evt_WheelEvent(int wheel) : evt_Event(evt_kWheel0 + wheel) {
  std::memset(m_Data, 0, sizeof m_Data);
  m_Data[0] = 255;
  m_Data[1] = m_Data[2] = m_Data[3] = m_Data[4] = 128;
  m_Data[6] = 128;
  m_Data[9] = m_Data[10] = 255;
}
