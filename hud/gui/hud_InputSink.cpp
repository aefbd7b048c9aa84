/*
 * Folds key, pad and wheel events into m_Pressed, keeping a last button word for two pad ports and
 * two wheels, each chosen by the low bit of its number.
 */
#include "hud/gui/hud_InputSink.h"

#include "core/input/evt_Event.h"

void hud_InputSink::OnKey(evt_Event* event) {
  if (static_cast<evt_KeyEvent*>(event)->m_Record.flags & 0x80) {
    Press();
  } else {
    Release();
  }
}

void hud_InputSink::OnPadButtons(int port, evt_Event* event) {
  const int p = port & 1;
  const int word = static_cast<evt_PadEvent*>(event)->Buttons();
  if (m_FirstPadEvent) {
    m_PreviousPad[p] = word;
    m_FirstPadEvent = 0;
    return;
  }
  if (word == m_PreviousPad[p]) return;
  m_PreviousPad[p] = word;
  // A change to 0xFFFF, the word the pad slots start from, never raises the flag.
  if (word != 0xFFFF) m_Pressed = 1;
}

void hud_InputSink::OnWheelButtons(int wheel, evt_Event* event) {
  const int w = wheel & 1;
  const u8* d = static_cast<evt_WheelEvent*>(event)->m_Data;
  const int word = static_cast<int>(static_cast<u32>(d[12]) | static_cast<u32>(d[13]) << 8 |
                                    static_cast<u32>(d[14]) << 16 | static_cast<u32>(d[15]) << 24);
  if (word == m_PreviousWheel[w]) return;
  m_PreviousWheel[w] = word;
  if (word != 0) m_Pressed = 1;
}
