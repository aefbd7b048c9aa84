/*
 * Forwards each query to the pad manager for the stored port and control; the kind is cached only
 * by Set and RefreshKind, the value only by Value.
 */
#include "core/input/inp_PadBinding.h"

#include "core/input/inp_PadManager.h"

void inp_PadBinding::Set(int port, int control) {
  m_Port = port;
  m_Control = control;
  m_Kind = inp_PadManager::Get()->Kind(port, control);
}

float inp_PadBinding::Value() {
  m_Value = inp_PadManager::Get()->Value(m_Port, m_Control);
  return m_Value;
}

int inp_PadBinding::RefreshKind() {
  m_Kind = inp_PadManager::Get()->Kind(m_Port, m_Control);
  return m_Kind;
}

int inp_PadBinding::Pressed() const { return inp_PadManager::Get()->Pressed(m_Port, m_Control); }

int inp_PadBinding::Released() const { return inp_PadManager::Get()->Released(m_Port, m_Control); }
