/*
 * Decodes the type-18 wheel's record. Unlike type 17 it keeps the whole previous record, so Parse
 * derives button edges from the previous and current button words, and Pressed and Released derive
 * hat edges from byte 9 of both records. Value reads buttons through a mask table, the hat from
 * byte 9 and the two axes from bytes 1 and 2.
 */
#include "core/input/inp_Wheel18.h"

#include <cstring>

#include "core/input/evt_Event.h"
#include "core/input/inp_PadData.h"

namespace {

// Control index to button-word bit; the order is not the bit order, so control 1 is 0x40000 and
// control 3 is 0x20000.
constexpr u32 kMasks18[10] = {0x10000, 0x40000, 0x80000, 0x20000, 0x100000,
                              0x200000, 0x400000, 0x1000000, 0x800000, 0x2000000};

}  // namespace

inp_Wheel18::inp_Wheel18(int wheel, int handle) : inp_Wheel(wheel, handle) { Reset(); }

float inp_Wheel18::Value(int control) {
  const u32 buttons = Inp_WheelButtons(m_Current);
  if (control >= 0 && control < 10) return (buttons & kMasks18[control]) ? 1.0f : 0.0f;
  // Control 16 + n reads 1 when byte 9 equals n; 0xFF, as in a reset record, lights no direction.
  if (control >= 16 && control < 24) return m_Current[9] == control - 16 ? 1.0f : 0.0f;
  switch (control) {
    case 10: return Inp_Positive(Inp_AxisX(m_Current[1]));
    case 11: return Inp_Negative(Inp_AxisX(m_Current[1]));
    case 12: case 14: return Inp_Positive(Inp_AxisX(m_Current[2]));
    case 13: case 15: return Inp_Negative(Inp_AxisX(m_Current[2]));
    default: return 0.0f;
  }
}

int inp_Wheel18::Pressed(int control) {
  if (control >= 0 && control < 10) return (m_Pressed & kMasks18[control]) ? 1 : 0;
  // A hat press is direction n now and not in the previous record; moving from 2 to 3 presses 19
  // and releases 18 in the same parse.
  if (control >= 16 && control < 24) return m_Current[9] == control - 16 && m_Previous[9] != control - 16 ? 1 : 0;
  return 0;
}

int inp_Wheel18::Released(int control) {
  if (control >= 0 && control < 10) return (m_Released & kMasks18[control]) ? 1 : 0;
  if (control >= 16 && control < 24) return m_Previous[9] == control - 16 && m_Current[9] != control - 16 ? 1 : 0;
  return 0;
}

int inp_Wheel18::Parse(evt_Event* event) {
  const u8* record = static_cast<evt_WheelEvent*>(event)->m_Data;
  if (record[0] == 0xFF) return 255;
  // The previous record is saved only after the status check, so a rejected record leaves both
  // records and all edges unchanged.
  std::memcpy(m_Previous, m_Current, sizeof m_Previous);
  std::memcpy(m_Current, record, sizeof m_Current);
  const u32 now = Inp_WheelButtons(m_Current);
  const u32 before = Inp_WheelButtons(m_Previous);
  // Before 0x10000 and now 0x50000 give pressed 0x40000 (control 1) and nothing released.
  m_Released = before & ~now;
  m_Pressed = now & ~before;
  return 0;
}

void inp_Wheel18::Reset() {
  Inp_ResetWheelRecord(m_Current);
  m_Pressed = m_Released = 0;
  // The previous record equals the reset one, so buttons held in the first parsed record count as
  // pressed.
  std::memcpy(m_Previous, m_Current, sizeof m_Previous);
}
