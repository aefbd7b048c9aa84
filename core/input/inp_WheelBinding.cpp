/*
 * Forwards each query to the wheel manager singleton, which is made on first use, and keeps the
 * last value and kind; the stored port is the wheel index.
 */
#include "core/input/inp_WheelBinding.h"

#include "core/input/inp_WheelManager.h"

void inp_WheelBinding::Set(int port, int control) {
  m_Port = port;
  m_Control = control;
  // Cached once: without a device the manager answers kind 0, so a wheel adopted later needs
  // RefreshKind.
  m_Kind = inp_WheelManager::Get()->Kind(port, control);
}

float inp_WheelBinding::Value() {
  m_Value = inp_WheelManager::Get()->Value(m_Port, m_Control);
  return m_Value;
}

int inp_WheelBinding::RefreshKind() {
  m_Kind = inp_WheelManager::Get()->Kind(m_Port, m_Control);
  return m_Kind;
}

int inp_WheelBinding::Pressed() const { return inp_WheelManager::Get()->Pressed(m_Port, m_Control); }

int inp_WheelBinding::Released() const { return inp_WheelManager::Get()->Released(m_Port, m_Control); }
