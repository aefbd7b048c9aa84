// Input events: what the event sources make once a frame, the input journal records and
// replays, and the handlers of the event system consume. Sources allocate events on the
// heap; Dispatch deletes each after its handler has run.
//
// | type | event                 | payload                                    |
// |  0   | quit                  | none                                       |
// |  1   | frame time            | float: seconds of game time for this frame |
// |  2   | key                   | the 8-byte key record                      |
// |  3   | mouse                 | the 1284-byte mouse record                 |
// |  4   | joystick              | the 164-byte joystick record               |
// | 5, 6 | pad port 0, port 1    | 20 bytes of pad state                      |
// | 7, 8 | wheel 0, wheel 1      | 36 bytes of wheel state                    |
#pragma once

#include "core/console/con_Bindings.h"
#include "platform/ee/eetypes.h"

enum evt_Type {
  evt_kQuit = 0,
  evt_kFrameTime = 1,
  evt_kKey = 2,
  evt_kMouse = 3,
  evt_kJoystick = 4,
  evt_kPad0 = 5,
  evt_kPad1 = 6,
  evt_kWheel0 = 7,
  evt_kWheel1 = 8,
};
inline constexpr int evt_kTypeCount = 9;

class evt_Event {
 public:
  explicit evt_Event(int type) : m_Type(type) {}
  virtual ~evt_Event() = default;
  int Type() const { return m_Type; }

 private:
  int m_Type;
};

class evt_QuitEvent : public evt_Event {
 public:
  evt_QuitEvent() : evt_Event(evt_kQuit) {}
};

class evt_FrameTimeEvent : public evt_Event {
 public:
  explicit evt_FrameTimeEvent(float seconds) : evt_Event(evt_kFrameTime), m_Seconds(seconds) {}
  float m_Seconds;
};

class evt_KeyEvent : public evt_Event {
 public:
  evt_KeyEvent() : evt_Event(evt_kKey), m_Record{} {}
  con_KeyRecord m_Record;
};

class evt_MouseEvent : public evt_Event {
 public:
  evt_MouseEvent() : evt_Event(evt_kMouse), m_Record{} {}
  con_MouseRecord m_Record;
};

class evt_JoystickEvent : public evt_Event {
 public:
  evt_JoystickEvent() : evt_Event(evt_kJoystick), m_Record{} {}
  con_JoystickRecord m_Record;
};

// Pad state, filled by the port's pad device: bytes 0 and 1 status (byte 1 the pad's
// ID byte), bytes 2 and 3 the sixteen buttons (a bit is 0 while held), bytes 4 to 7
// the four stick axes (128 at rest), bytes 8 to 19 twelve button pressures.
inline constexpr int evt_kPadStateSize = 20;

// A pad event starts with status 0 and every button released; the kinds below differ
// only in the values the rest of the state starts with.
class evt_PadEvent : public evt_Event {
 public:
  explicit evt_PadEvent(int port);
  u16 Buttons() const { return static_cast<u16>(m_Data[2] | m_Data[3] << 8); }
  u8 m_Data[evt_kPadStateSize];
};

// The analog pad's event (terminal ID 7): the axes at 128, the pressures at 0.
class evt_AnalogPadEvent : public evt_PadEvent {
 public:
  explicit evt_AnalogPadEvent(int port);
};

// The digital pad's event (terminal ID 4).
class evt_DigitalPadEvent : public evt_PadEvent {
 public:
  explicit evt_DigitalPadEvent(int port) : evt_PadEvent(port) {}
};

// The twist pad's event (terminal ID 2): the twist axis at 128, the analog buttons 0.
class evt_Pad2Event : public evt_PadEvent {
 public:
  explicit evt_Pad2Event(int port);
};

// Wheel state: the 16-byte record of the wheel kit in bytes 0 to 15 (byte 0 status,
// 1 steering, 2 pedals, 9 hat, 12..15 buttons), bytes 16 to 35 unused.
inline constexpr int evt_kWheelStateSize = 36;
// The wheel event's journal record: 32-bit type, four bytes without meaning, the state.
inline constexpr int evt_kWheelRecordSize = 44;

class evt_WheelEvent : public evt_Event {
 public:
  explicit evt_WheelEvent(int wheel);
  u32 m_Unused = 0;  // carried through the journal, never read
  u8 m_Data[evt_kWheelStateSize];
};
