// Keyboard, mouse and joystick: input devices this console does not have. Each is a
// singleton that answers both questions its event source asks (is an event waiting; is
// there data) with 0, so polling never makes key, mouse or joystick events.
#pragma once

class inp_NullKeyboard {
 public:
  static inp_NullKeyboard* Get();
  static void Destroy();
  int EventWaiting() const { return 0; }
  int HasData() const { return 0; }
  // The character of a key code: always -1 (none).
  static int ToChar(int key) { return -1; }
};

class inp_NullMouse {
 public:
  static inp_NullMouse* Get();
  static void Destroy();
  int EventWaiting() const { return 0; }
  int HasData() const { return 0; }
};

class inp_NullJoystick {
 public:
  static inp_NullJoystick* Get();
  static void Destroy();
  int EventWaiting() const { return 0; }
  int HasData() const { return 0; }
};

// host: forgets the previous machine's placeholder devices.
void Inp_NullDevicesStartUp();
