// A message area: the records one side of a race session sends the other in one frame.
//
// A side composes each record in the staging buffer (Begin, WriteType, the fields in
// the message's order, End) and End commits it into the area; the owner hands the whole
// area to its transport once a frame and clears it. The area holds entries back to
// back, each a 32-bit length L and the L bytes of one record, followed by the end
// marker, the word -1. `used` counts the entries' bytes without the marker, and the
// transports copy exactly `used` bytes, so a receiver never sees the marker.
//
// A record is a type slot (the type in its first byte) and the fields, each a 4-byte
// slot (a 32-bit integer, a single-precision float, or a byte value in the slot's first
// byte) or a text: 8-bit characters, a zero terminator and pad bytes up to the next
// multiple of 4 (an empty text takes 4 bytes, 3 characters 4, 4 characters 8). Wide
// texts are the same with 16-bit characters. Every word is little-endian. The spare
// bytes of the type slot and the pad bytes are written as zero; no reader looks at them.
//
// A record is at most 1024 bytes and an area's entries with the end marker at most
// 16384. A record that would pass either is refused whole: it is reported and nothing
// of it reaches the area (RefusedCount counts them).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/text/str_WString.h"

class net_Message {
 public:
  static constexpr int kAreaSize = 16384;
  static constexpr int kStagingSize = 1024;

  // An empty area with no record open.
  net_Message();
  net_Message(const net_Message&) = delete;
  net_Message& operator=(const net_Message&) = delete;

  // used = 0, the end marker as the first word, no record open.
  void Clear();
  bool IsEmpty() const { return m_Used == 0; }

  // Opens a record: staging length 0.
  void Begin();
  // The type in the first byte of the next slot.
  void WriteType(int type) { WriteWord(static_cast<std::uint32_t>(type) & 0xFFu); }
  void WriteInt(std::int32_t value) { WriteWord(static_cast<std::uint32_t>(value)); }
  void WriteFloat(float value) { WriteWord(std::bit_cast<std::uint32_t>(value)); }
  // The text with its terminator, padded to a multiple of 4.
  void WriteString(const char* text);
  // The same with 16-bit characters; returns the bytes copied, 2 x (characters + 1).
  int WriteWideString(const wchar16* text);
  // Commits the open record and closes it. A record with nothing written commits
  // nothing. Returns 1 when a record was committed, else 0.
  int End();

  // The committed entries and their byte count (the end marker follows them).
  const std::uint8_t* Area() const { return m_Area; }
  int Used() const { return m_Used; }
  // Bytes written into the open record; -1 when none is open.
  int StagingLength() const { return m_StagingLength; }
  // Records refused since construction because they would not fit.
  int RefusedCount() const { return m_Refused; }
  // The longest record any area has committed since the last reset (for measuring).
  static int LargestRecord() { return s_LargestRecord; }
  static void ResetLargestRecord() { s_LargestRecord = 0; }

 private:
  // Room for n more staging bytes; a record that would pass the staging buffer is
  // marked so that End refuses it.
  // (Inline, with the word writers: a car's state record is some 80 words, written for
  // every car at every frame.)
  bool Reserve(int n) {
    if (m_StagingLength < 0 || m_Overflow) return false;
    if (m_StagingLength + n > kStagingSize) {
      m_Overflow = 1;
      return false;
    }
    return true;
  }
  void WriteWord(std::uint32_t word) {
    if (!Reserve(4)) return;
    std::memcpy(m_Staging + m_StagingLength, &word, 4);
    m_StagingLength += 4;
  }

  static int s_LargestRecord;

  std::uint8_t m_Area[kAreaSize];
  std::int32_t m_Used = 0;
  std::uint8_t m_Staging[kStagingSize];
  std::int32_t m_StagingLength = -1;
  int m_Overflow = 0;  // the open record passed the staging buffer
  int m_Refused = 0;
};
