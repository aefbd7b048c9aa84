/*
 * Keeps an analog pad's decoded state. Update advances a set-up sequence with the pad library one
 * step per call. Read and MakeSnapshot fill a pad event from the library and note the terminal ID
 * it reported. Parse turns such an event into buttons, stick bytes, pressure bytes and pressed and
 * released sets, which Value, Pressed and Released answer from. Motor calls pass straight to the
 * actuator helper.
 */
#include "core/input/inp_AnalogPad.h"

#include <cstring>

#include "core/input/evt_Event.h"
#include "core/input/inp_PadData.h"
#include "platform/pad/libpad.h"

inp_AnalogPad::inp_AnalogPad(int port, int slot) : m_Port(port), m_Slot(slot) {
  // Stick bytes start at 128 so that an unparsed pad shows no stick deflection.
  std::memset(m_Sticks, 128, sizeof m_Sticks);
  std::memset(m_Pressure, 0, sizeof m_Pressure);
}

float inp_AnalogPad::Value(int control) {
  // Controls 16 to 27 index the pressures from 0 (control 20 reads m_Pressure[4]); 28 to 31 read
  // stick bytes 2 and 3, 32 to 35 bytes 0 and 1, each axis split into halves.
  if (control >= 0 && control < 16) return (m_Buttons & inp_kButtonMasks[control]) ? 1.0f : 0.0f;
  if (control >= 16 && control < 28) return Inp_Pressure(m_Pressure[control - 16]);
  switch (control) {
    case 28: return Inp_Negative(Inp_AxisX(m_Sticks[2]));
    case 29: return Inp_Positive(Inp_AxisX(m_Sticks[2]));
    case 30: return Inp_Negative(Inp_AxisY(m_Sticks[3]));
    case 31: return Inp_Positive(Inp_AxisY(m_Sticks[3]));
    case 32: return Inp_Negative(Inp_AxisX(m_Sticks[0]));
    case 33: return Inp_Positive(Inp_AxisX(m_Sticks[0]));
    case 34: return Inp_Negative(Inp_AxisY(m_Sticks[1]));
    case 35: return Inp_Positive(Inp_AxisY(m_Sticks[1]));
    default: return 0.0f;
  }
}

int inp_AnalogPad::Pressed(int control) {
  return control >= 0 && control < 16 && (m_Pressed & inp_kButtonMasks[control]) ? 1 : 0;
}

int inp_AnalogPad::Released(int control) {
  return control >= 0 && control < 16 && (m_Released & inp_kButtonMasks[control]) ? 1 : 0;
}

// One step per call: 0 asks for pressure mode (going to 2 if unavailable), 1 waits, 2 aligns
// actuators (going to 4 if none), 3 waits; a failure at 1 or 3 restarts at 0, and any other answer
// retries.
int inp_AnalogPad::Update() {
  int result = kNotReady;
  switch (m_SetupState) {
    case 0:
      if (scePadInfoPressMode(m_Port, m_Slot) != 1) {
        m_SetupState = 2;
      } else if (scePadEnterPressMode(m_Port, m_Slot, kPadAllPressures) == 1) {
        m_SetupState = 1;
      }
      break;
    case 1: {
      const int request = scePadGetReqState(m_Port, m_Slot);
      if (request == kPadReqFailed) m_SetupState = 0;
      else if (request == kPadReqComplete) m_SetupState = 2;
      break;
    }
    case 2: {
      const int align = m_Actuators.Align(m_Port, m_Slot);
      if (align == inp_PadActuators::kNoActuators) m_SetupState = 4;
      else if (align == inp_PadActuators::kAccepted) m_SetupState = 3;
      break;
    }
    case 3: {
      const int request = scePadGetReqState(m_Port, m_Slot);
      if (request == kPadReqFailed) m_SetupState = 0;
      else if (request == kPadReqComplete) m_SetupState = 4;
      break;
    }
    default: {
      const int state = scePadGetState(m_Port, m_Slot);
      if (state == kPadStateDisconnected) result = kDisconnected;
      else if (state == kPadStateFindType || state == kPadStateStable) result = kReady;
      break;
    }
  }
  // The pad left analog mode: the manager examines it again.
  if (m_ReportedId != 7) return kChanged;
  return result;
}

void inp_AnalogPad::Read(evt_Event* event) { m_ReportedId = Inp_ReadPad(m_Port, m_Slot, event); }

evt_Event* inp_AnalogPad::MakeSnapshot() {
  evt_Event* event = new evt_AnalogPadEvent(m_Port);
  Read(event);
  return event;
}

int inp_AnalogPad::Parse(evt_Event* event) {
  const evt_PadEvent* pad = static_cast<const evt_PadEvent*>(event);
  // A non-zero status byte is returned and leaves the previous state and both sets untouched.
  if (pad->m_Data[0] != 0) return pad->m_Data[0];
  m_Buttons = Inp_ButtonWord(pad->Buttons());
  std::memcpy(m_Sticks, pad->m_Data + 4, sizeof m_Sticks);
  std::memcpy(m_Pressure, pad->m_Data + 8, sizeof m_Pressure);
  // For example, with previous 0110 and now 0011, pressed is 0001 and released is 0100.
  m_Pressed = m_Buttons & ~m_Previous;
  m_Released = m_Previous & ~m_Buttons;
  m_Previous = m_Buttons;
  return 0;
}

void inp_AnalogPad::Reset() {
  // m_Previous is kept, so the next Parse reports presses relative to the last parsed buttons, not
  // to this cleared state.
  m_Buttons = m_Pressed = m_Released = 0;
  std::memset(m_Pressure, 0, sizeof m_Pressure);
  std::memset(m_Sticks, 128, sizeof m_Sticks);
}

int inp_AnalogPad::SetMotor(int motor, int value) { return m_Actuators.SetMotor(motor, value); }

void inp_AnalogPad::SendActuators(int suppress) { m_Actuators.Send(m_Port, m_Slot, suppress); }

void inp_AnalogPad::StopMotors() { m_Actuators.Stop(m_Port, m_Slot); }
