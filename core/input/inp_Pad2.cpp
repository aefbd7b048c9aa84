/*
 * Turns raw twist-pad reads into control values and press and release edges. Read or MakeSnapshot
 * fills an event through the pad library and records the terminal ID the pad reported. Parse
 * copies the event's button word, twist byte and three analog bytes into the fields and derives
 * this poll's presses and releases from the previous word; Value, Pressed and Released answer from
 * those fields. Update reports a change whenever the last read saw another terminal ID.
 */
#include "core/input/inp_Pad2.h"

#include <cstdio>
#include <cstring>

#include "core/input/evt_Event.h"
#include "core/input/inp_PadData.h"
#include "platform/pad/libpad.h"

bool inp_Pad2::IsButton(int control) {
  switch (control) {
    case 0: case 1: case 2: case 3: case 4: case 7: case 12: case 14:
      return true;
    default:
      return false;
  }
}

float inp_Pad2::Value(int control) {
  // Only listed buttons reach the 16-entry mask table, so the index stays in range.
  if (IsButton(control)) return (m_Buttons & inp_kButtonMasks[control]) ? 1.0f : 0.0f;
  if (control >= 22 && control <= 24) return Inp_Pressure(m_Analog[control - 22]);
  // Twist byte 0 gives AxisX -1, so control 28 reads 1.0 and 29 reads 0.0; byte 128 gives about
  // +0.004, read by 29.
  if (control == 28) return Inp_Negative(Inp_AxisX(m_Twist));
  if (control == 29) return Inp_Positive(Inp_AxisX(m_Twist));
  return 0.0f;
}

int inp_Pad2::Pressed(int control) { return IsButton(control) && (m_Pressed & inp_kButtonMasks[control]) ? 1 : 0; }

int inp_Pad2::Released(int control) { return IsButton(control) && (m_Released & inp_kButtonMasks[control]) ? 1 : 0; }

int inp_Pad2::Kind(int control) {
  if (IsButton(control)) return kDigital;
  if ((control >= 22 && control <= 24) || control == 28 || control == 29) return kAnalog;
  return 0;
}

int inp_Pad2::Update() {
  int result = kNotReady;
  switch (const int state = scePadGetState(m_Port, m_Slot)) {
    case kPadStateDisconnected:
      result = kDisconnected;
      break;
    case kPadStateFindType:
    case kPadStateStable:
      result = kReady;
      break;
    case kPadStateFindPad:
      std::printf("Controller %d waiting...\n", m_Port);
      break;
    case kPadStateExecuting:
      std::printf("Controller %d communication in progress...\n", m_Port);
      break;
    case kPadStateError:
      std::printf("Controller %d communication error\n", m_Port);
      break;
    default:
      (void)state;
      std::printf("Controller %d unknown scePadGetState return\n", m_Port);
      break;
  }
  if (m_ReportedId != 2) return kChanged;
  return result;
}

void inp_Pad2::Read(evt_Event* event) { m_ReportedId = Inp_ReadPad(m_Port, m_Slot, event); }

evt_Event* inp_Pad2::MakeSnapshot() {
  evt_Event* event = new evt_Pad2Event(m_Port);
  Read(event);
  return event;
}

int inp_Pad2::Parse(evt_Event* event) {
  const evt_PadEvent* pad = static_cast<const evt_PadEvent*>(event);
  if (pad->m_Data[0] != 0) return pad->m_Data[0];
  m_Buttons = Inp_ButtonWord(pad->Buttons());
  m_Twist = pad->m_Data[4];
  std::memcpy(m_Analog, pad->m_Data + 5, sizeof m_Analog);
  m_Pressed = m_Buttons & ~m_Previous;
  m_Released = m_Previous & ~m_Buttons;
  m_Previous = m_Buttons;
  return 0;
}
