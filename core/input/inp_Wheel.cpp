/*
 * Builds and reads the 16-byte wheel state record and copies it between a wheel's stored record
 * and wheel events.
 */
#include "core/input/inp_Wheel.h"

#include <cstring>

#include "core/input/evt_Event.h"

void Inp_ResetWheelRecord(u8* record) {
  // Bytes 0 and 11 are not touched.
  record[1] = record[2] = record[3] = record[4] = record[6] = 128;
  record[5] = record[7] = record[8] = 0;
  record[9] = record[10] = 0xFF;
  std::memset(record + 12, 0, 4);
}

u32 Inp_WheelButtons(const u8* record) {
  // Bytes 12 to 15 form the button word, low byte first: bytes 01 02 00 00 give 0x201.
  return static_cast<u32>(record[12]) | static_cast<u32>(record[13]) << 8 | static_cast<u32>(record[14]) << 16 |
         static_cast<u32>(record[15]) << 24;
}

void inp_Wheel::Read(evt_Event* event) {
  std::memcpy(static_cast<evt_WheelEvent*>(event)->m_Data, m_Stored, sizeof m_Stored);
}

void inp_Wheel::StoreRawState(evt_Event* event) {
  std::memcpy(m_Stored, static_cast<evt_WheelEvent*>(event)->m_Data, sizeof m_Stored);
}

evt_Event* inp_Wheel::MakeSnapshot() {
  // Made with new and not kept here; the event is filled from m_Stored, not from m_Current.
  evt_Event* event = new evt_WheelEvent(m_Wheel);
  Read(event);
  return event;
}
