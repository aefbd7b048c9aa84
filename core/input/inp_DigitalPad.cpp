/*
 * Keeps a digital pad's buttons and motors. Update aligns the actuators one step per call before
 * it reports the pad's state. Read notes the terminal ID the pad reported, and Parse turns a pad
 * event into buttons and the pressed and released sets.
 */
#include "core/input/inp_DigitalPad.h"

#include <cstring>

#include "core/input/evt_Event.h"
#include "core/input/inp_PadData.h"
#include "platform/pad/libpad.h"

inp_DigitalPad::inp_DigitalPad(int port, int slot) : m_Port(port), m_Slot(slot) {}

float inp_DigitalPad::Value(int control) {
  return control >= 0 && control < 16 && (m_Buttons & inp_kButtonMasks[control]) ? 1.0f : 0.0f;
}

int inp_DigitalPad::Pressed(int control) {
  return control >= 0 && control < 16 && (m_Pressed & inp_kButtonMasks[control]) ? 1 : 0;
}

int inp_DigitalPad::Released(int control) {
  return control >= 0 && control < 16 && (m_Released & inp_kButtonMasks[control]) ? 1 : 0;
}

int inp_DigitalPad::Update() {
  int result = kNotReady;
  switch (m_SetupState) {
    case 0: {
      // An align that neither accepts nor reports no actuators leaves the state at 0 to retry on
      // the next call, but still marks the pad as having actuators.
      const int align = m_Actuators.Align(m_Port, m_Slot);
      if (align == inp_PadActuators::kNoActuators) {
        m_HasActuators = 0;
        m_SetupState = 2;
        break;
      }
      if (align == inp_PadActuators::kAccepted) m_SetupState = 1;
      m_HasActuators = 1;
      break;
    }
    case 1: {
      const int request = scePadGetReqState(m_Port, m_Slot);
      // A failed request goes back to 0 and aligns again.
      if (request == kPadReqFailed) m_SetupState = 0;
      else if (request == kPadReqComplete) m_SetupState = 2;
      break;
    }
    default: {
      const int state = scePadGetState(m_Port, m_Slot);
      if (state == kPadStateDisconnected) result = kDisconnected;
      else if (state == kPadStateFindType || state == kPadStateStable) result = kReady;
      break;
    }
  }
  // A pad whose last Read reported an ID other than 4 goes back to the manager as changed,
  // whatever the set-up step.
  if (m_ReportedId != 4) return kChanged;
  return result;
}

void inp_DigitalPad::Read(evt_Event* event) { m_ReportedId = Inp_ReadPad(m_Port, m_Slot, event); }

evt_Event* inp_DigitalPad::MakeSnapshot() {
  evt_Event* event = new evt_DigitalPadEvent(m_Port);
  Read(event);
  return event;
}

int inp_DigitalPad::Parse(evt_Event* event) {
  const evt_PadEvent* pad = static_cast<const evt_PadEvent*>(event);
  // A non-zero status byte is returned and leaves the previous buttons and both sets as they were.
  if (pad->m_Data[0] != 0) return pad->m_Data[0];
  m_Buttons = Inp_ButtonWord(pad->Buttons());
  m_Pressed = m_Buttons & ~m_Previous;
  m_Released = m_Previous & ~m_Buttons;
  m_Previous = m_Buttons;
  return 0;
}

int inp_DigitalPad::SetMotor(int motor, int value) { return m_Actuators.SetMotor(motor, value); }

void inp_DigitalPad::SendActuators(int suppress) {
  // A pad found without actuators never sends, so StopMotors then only clears the stored values.
  if (m_HasActuators) m_Actuators.Send(m_Port, m_Slot, suppress);
}

void inp_DigitalPad::StopMotors() {
  m_Actuators.SetMotor(0, 0);
  m_Actuators.SetMotor(1, 0);
  SendActuators(0);
}
