/*
 * Each device is a lazily created singleton behind a file-scope pointer; Destroy deletes it and
 * clears the pointer so that the next Get makes a new one.
 */
#include "core/input/inp_NullDevices.h"

namespace {

inp_NullKeyboard* s_pKeyboard = nullptr;
inp_NullMouse* s_pMouse = nullptr;
inp_NullJoystick* s_pJoystick = nullptr;

}  // namespace

inp_NullKeyboard* inp_NullKeyboard::Get() {
  if (!s_pKeyboard) s_pKeyboard = new inp_NullKeyboard;
  return s_pKeyboard;
}

void inp_NullKeyboard::Destroy() {
  delete s_pKeyboard;
  s_pKeyboard = nullptr;
}

inp_NullMouse* inp_NullMouse::Get() {
  if (!s_pMouse) s_pMouse = new inp_NullMouse;
  return s_pMouse;
}

void inp_NullMouse::Destroy() {
  delete s_pMouse;
  s_pMouse = nullptr;
}

inp_NullJoystick* inp_NullJoystick::Get() {
  if (!s_pJoystick) s_pJoystick = new inp_NullJoystick;
  return s_pJoystick;
}

void inp_NullJoystick::Destroy() {
  delete s_pJoystick;
  s_pJoystick = nullptr;
}

void Inp_NullDevicesStartUp() {
  // Clears the pointers without deleting anything, so the next Get of each class makes a fresh
  // device.
  s_pKeyboard = nullptr;
  s_pMouse = nullptr;
  s_pJoystick = nullptr;
}
