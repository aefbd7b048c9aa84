/*
 * Builds each kind of input event two ways: live, from the frame timer, the pad or wheel manager
 * or an input device, and in replay, from journal bytes that the same source's WriteEvent
 * produced. For pads and wheels, EventCount updates the device through its manager, and Poll then
 * takes a snapshot of it by port or wheel number. Each event is allocated with new and the source
 * keeps no reference to it. Most records are the event's bytes copied as they are; the wheel's
 * header is assembled byte by byte.
 */
#include "core/input/evt_Source.h"

#include <cstring>

#include "core/input/evt_Event.h"
#include "core/input/inp_NullDevices.h"
#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/files/io_DataStream.h"
#include "core/files/io_Stream.h"
#include "core/system/sys_FrameTimer.h"

// Frame time.

evt_Event* evt_FrameTimeSource::Poll() { return new evt_FrameTimeEvent(sys_FrameTimer::Advance()); }

// The four bytes are the float's raw bytes as stored, and a stream shorter than that yields null
// without anything being read.
evt_Event* evt_FrameTimeSource::ReadEvent(io_Stream* stream) {
  if (stream->Available() < 4) return nullptr;
  float seconds;
  stream->Read(&seconds, 4);
  return new evt_FrameTimeEvent(seconds);
}

void evt_FrameTimeSource::WriteEvent(io_DataStream* stream, evt_Event* event) {
  // The static_cast takes the event to be a frame-time event from this source, and exactly the
  // four bytes ReadEvent expects are written.
  stream->Write(&static_cast<evt_FrameTimeEvent*>(event)->m_Seconds, 4);
}

// Pads.

int evt_PadSource::EventCount() { return inp_PadManager::Get()->Update(m_Port) ? 1 : 0; }

evt_Event* evt_PadSource::Poll() { return inp_PadManager::Get()->MakeSnapshot(m_Port); }

evt_Event* evt_PadSource::ReadEvent(io_Stream* stream) {
  if (stream->Available() < evt_kPadStateSize) return nullptr;
  evt_PadEvent* event = new evt_PadEvent(m_Port);
  stream->Read(event->m_Data, evt_kPadStateSize);
  return event;
}

// The four writes total 2+2+4+12 = 20 bytes in the event's own order, so ReadEvent's single read
// puts each field back at its offset.
void evt_PadSource::WriteEvent(io_DataStream* stream, evt_Event* event) {
  const u8* data = static_cast<evt_PadEvent*>(event)->m_Data;
  stream->Write(data, 2);       // status and ID byte
  stream->Write(data + 2, 2);   // buttons
  stream->Write(data + 4, 4);   // sticks
  stream->Write(data + 8, 12);  // pressures
}

// Wheels.

int evt_WheelSource::EventCount() { return inp_WheelManager::Get()->Update(m_Wheel) ? 1 : 0; }

evt_Event* evt_WheelSource::Poll() { return inp_WheelManager::Get()->MakeSnapshot(m_Wheel); }

evt_Event* evt_WheelSource::ReadEvent(io_Stream* stream) {
  if (stream->Available() < evt_kWheelRecordSize) return nullptr;
  u8 record[evt_kWheelRecordSize];
  // The whole record is consumed even though only the bytes after the 8-byte header are kept, so
  // the stream stays positioned at the next record.
  stream->Read(record, evt_kWheelRecordSize);
  evt_WheelEvent* event = new evt_WheelEvent(m_Wheel);
  // The recorded type word is the wheel's; the four bytes after it mean nothing.
  std::memcpy(event->m_Data, record + 8, evt_kWheelStateSize);
  return event;
}

void evt_WheelSource::WriteEvent(io_DataStream* stream, evt_Event* event) {
  const evt_WheelEvent* wheel = static_cast<evt_WheelEvent*>(event);
  u8 record[evt_kWheelRecordSize];
  const u32 type = static_cast<u32>(wheel->Type());
  // Bytes 0 to 3 take the type and 4 to 7 m_Unused, lowest byte first whatever the machine's byte
  // order; type 7, for example, gives 07 00 00 00.
  for (int i = 0; i < 4; ++i) {
    record[i] = static_cast<u8>(type >> (8 * i));
    record[4 + i] = static_cast<u8>(wheel->m_Unused >> (8 * i));
  }
  std::memcpy(record + 8, wheel->m_Data, evt_kWheelStateSize);
  stream->Write(record, evt_kWheelRecordSize);
}

// Keyboard, mouse and joystick: their devices never have data on this console.

int evt_KeySource::EventCount() { return inp_NullKeyboard::Get()->EventWaiting(); }

evt_Event* evt_KeySource::Poll() {
  // Only whether the device reports data matters; no device data is copied into the new event.
  if (!inp_NullKeyboard::Get()->HasData()) return nullptr;
  return new evt_KeyEvent;
}

evt_Event* evt_KeySource::ReadEvent(io_Stream* stream) {
  // sizeof is cast to int to compare with Available; the record struct is read in place as raw
  // bytes, so its layout is the journal format.
  if (stream->Available() < static_cast<int>(sizeof(con_KeyRecord))) return nullptr;
  evt_KeyEvent* event = new evt_KeyEvent;
  stream->Read(&event->m_Record, sizeof event->m_Record);
  return event;
}

void evt_KeySource::WriteEvent(io_DataStream* stream, evt_Event* event) {
  stream->Write(&static_cast<evt_KeyEvent*>(event)->m_Record, sizeof(con_KeyRecord));
}

int evt_MouseSource::EventCount() { return inp_NullMouse::Get()->EventWaiting(); }

evt_Event* evt_MouseSource::Poll() {
  if (!inp_NullMouse::Get()->HasData()) return nullptr;
  return new evt_MouseEvent;
}

evt_Event* evt_MouseSource::ReadEvent(io_Stream* stream) {
  // The same whole-record check and raw copy as the key source, over con_MouseRecord.
  if (stream->Available() < static_cast<int>(sizeof(con_MouseRecord))) return nullptr;
  evt_MouseEvent* event = new evt_MouseEvent;
  stream->Read(&event->m_Record, sizeof event->m_Record);
  return event;
}

void evt_MouseSource::WriteEvent(io_DataStream* stream, evt_Event* event) {
  stream->Write(&static_cast<evt_MouseEvent*>(event)->m_Record, sizeof(con_MouseRecord));
}

int evt_JoystickSource::EventCount() { return inp_NullJoystick::Get()->EventWaiting(); }

evt_Event* evt_JoystickSource::Poll() {
  if (!inp_NullJoystick::Get()->HasData()) return nullptr;
  return new evt_JoystickEvent;
}

evt_Event* evt_JoystickSource::ReadEvent(io_Stream* stream) {
  if (stream->Available() < static_cast<int>(sizeof(con_JoystickRecord))) return nullptr;
  evt_JoystickEvent* event = new evt_JoystickEvent;
  stream->Read(&event->m_Record, sizeof event->m_Record);
  return event;
}

void evt_JoystickSource::WriteEvent(io_DataStream* stream, evt_Event* event) {
  stream->Write(&static_cast<evt_JoystickEvent*>(event)->m_Record, sizeof(con_JoystickRecord));
}

// A new quit event is made on every Poll, though EventCount reports 0 and no journal record is
// read or written.
evt_Event* evt_QuitSource::Poll() { return new evt_QuitEvent; }
