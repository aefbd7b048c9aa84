/*
 * Decodes the type-17 wheel's record. Parse copies an accepted record into m_Current and derives
 * the pressed and released bits against the button word it kept from the last parse. Value,
 * Pressed and Released then answer from that state until the next Parse. Reset puts back a neutral
 * record and clears all edge bits.
 */
#include "core/input/inp_Wheel17.h"

#include <cstring>

#include "core/input/evt_Event.h"
#include "core/input/inp_PadData.h"

namespace {

constexpr u32 kMasks17[6] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20};

}  // namespace

inp_Wheel17::inp_Wheel17(int wheel, int handle) : inp_Wheel(wheel, handle) { Reset(); }

float inp_Wheel17::Value(int control) {
  const u32 buttons = Inp_WheelButtons(m_Current);
  if (control >= 0 && control < 6) return (buttons & kMasks17[control]) ? 1.0f : 0.0f;
  switch (control) {
    // Byte 1 of the record is the steering axis and byte 2 the pedal axis.
    case 6: return Inp_Positive(Inp_AxisX(m_Current[1]));
    case 7: return Inp_Negative(Inp_AxisX(m_Current[1]));
    case 8: case 10: return Inp_Positive(Inp_AxisX(m_Current[2]));
    case 9: case 11: return Inp_Negative(Inp_AxisX(m_Current[2]));
    default: return 0.0f;
  }
}

// The range test runs first, so no mask outside the six-entry table is read.
int inp_Wheel17::Pressed(int control) { return control >= 0 && control < 6 && (m_Pressed & kMasks17[control]) ? 1 : 0; }

int inp_Wheel17::Released(int control) {
  return control >= 0 && control < 6 && (m_Released & kMasks17[control]) ? 1 : 0;
}

int inp_Wheel17::Parse(evt_Event* event) {
  const u8* record = static_cast<evt_WheelEvent*>(event)->m_Data;
  // A status byte of 0xFF rejects the record: the state and edges stay as they were and 255 is
  // returned.
  if (record[0] == 0xFF) return 255;
  std::memcpy(m_Current, record, sizeof m_Current);
  const u32 now = Inp_WheelButtons(m_Current);
  // Previous 0x3 and now 0x6 give released 0x1 and pressed 0x4.
  m_Released = m_PreviousButtons & ~now;
  m_Pressed = now & ~m_PreviousButtons;
  m_PreviousButtons = now;
  return 0;
}

void inp_Wheel17::Reset() {
  Inp_ResetWheelRecord(m_Current);
  // With the previous word cleared, buttons already held in the first parsed record count as
  // pressed.
  m_Pressed = m_Released = m_PreviousButtons = 0;
}
