#include "core/input/inp_DigitalPad.h"

#include <cstring>

#include "core/input/evt_Event.h"
#include "core/input/inp_PadData.h"
#include "platform/pad/libpad.h"

inp_DigitalPad::inp_DigitalPad(int port, int slot) : m_Port(port), m_Slot(slot) {
  std::memset(m_ActAlign, 0xFF, sizeof m_ActAlign);
  std::memset(m_Motor, 0, sizeof m_Motor);
  std::memset(m_Zero, 0, sizeof m_Zero);
}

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
      const int actuators = scePadInfoAct(m_Port, m_Slot, -1, 0);
      if (actuators <= 0) {
        m_HasActuators = 0;
        m_SetupState = 2;
        break;
      }
      for (int i = 0; i < 6; ++i) m_ActAlign[i] = i < actuators ? static_cast<u8>(i) : 0xFF;
      if (scePadSetActAlign(m_Port, m_Slot, m_ActAlign) == 1) m_SetupState = 1;
      m_HasActuators = 1;
      break;
    }
    case 1: {
      const int request = scePadGetReqState(m_Port, m_Slot);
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
  if (pad->m_Data[0] != 0) return pad->m_Data[0];
  m_Buttons = Inp_ButtonWord(pad->Buttons());
  m_Pressed = m_Buttons & ~m_Previous;
  m_Released = m_Previous & ~m_Buttons;
  m_Previous = m_Buttons;
  return 0;
}

int inp_DigitalPad::SetMotor(int motor, int value) {
  if (motor == 0 || motor == 1) m_Motor[motor] = static_cast<u8>(value);
  return 1;
}

void inp_DigitalPad::SendActuators(int suppress) {
  if (m_HasActuators) scePadSetActDirect(m_Port, m_Slot, suppress ? m_Zero : m_Motor);
}

void inp_DigitalPad::StopMotors() {
  m_Motor[0] = m_Motor[1] = 0;
  SendActuators(0);
}
