// What the three pad devices share: reading the pad, the logical button masks over the
// pressed-button word, and the conversion of stick and pressure bytes to values.
#pragma once

#include <algorithm>

#include "core/input/evt_Event.h"
#include "platform/ee/eetypes.h"
#include "platform/pad/libpad.h"

// The pressed-button word of logical buttons 0 to 15 (Parse makes the word the
// complement of the pad's 16-bit field, so a set bit is a held button).
//
// mend: button 8 tested bit 17 (0x20000), which lies outside the 16-bit field; with the
// upper bits of the complemented word always set it read as held for ever and reported
// a press (and "any button") on the first snapshot. It now tests 0x2, the one bit of
// the field no other button uses, and the word keeps only the field's 16 bits.
inline constexpr u32 inp_kButtonMasks[16] = {
    0x10, 0x40, 0x80, 0x20, 0x1000, 0x4000, 0x8000, 0x2000,
    0x2,  0x4,  0x400, 0x100, 0x800, 0x200, 0x8, 0x1,
};

// The single-precision factors of the byte conversions.
inline constexpr float inp_kTwoOver255 = 2.0f / 255.0f;
inline constexpr float inp_kOneOver255 = 1.0f / 255.0f;

// A stick X byte: -1 left to +1 right. A Y byte: +1 up to -1 down.
inline float Inp_AxisX(u8 b) { return static_cast<float>(b) * inp_kTwoOver255 - 1.0f; }
inline float Inp_AxisY(u8 b) { return 1.0f - static_cast<float>(b) * inp_kTwoOver255; }
inline float Inp_Positive(float a) { return std::max(0.0f, a); }
inline float Inp_Negative(float a) { return std::max(0.0f, -a); }
// A pressure or analog-button byte: 0 to 1.
inline float Inp_Pressure(u8 p) { return static_cast<float>(p) * inp_kOneOver255; }

// The pressed-button word of a pad's 16-bit button field (0 = held).
inline u32 Inp_ButtonWord(u16 field) { return static_cast<u16>(~field); }

// Reads a pad's 20 bytes into its event and returns the terminal id the pad reported
// (the high nibble of the id byte), which the devices compare with their own.
inline int Inp_ReadPad(int port, int slot, evt_Event* event) {
  u8* data = static_cast<evt_PadEvent*>(event)->m_Data;
  scePadRead(port, slot, data);
  return data[1] >> 4;
}
