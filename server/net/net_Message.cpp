/*
 * Builds message areas: Begin opens a record in the staging buffer, the writers append 4-byte
 * slots or padded texts, and End commits it as a length word and its bytes followed by the end
 * marker, unless it passed either size limit.
 */
#include "server/net/net_Message.h"

#include <bit>
#include <cstdio>
#include <cstring>

// Words are copied in the machine's own order, so the little-endian layout holds only on such
// machines.
static_assert(std::endian::native == std::endian::little,
              "message words are stored in the machine's byte order, little-endian");

namespace {

constexpr std::uint32_t kEndMarker = 0xFFFFFFFFu;

// 5 rounds to 8; 8 and 0 stay as they are.
inline int RoundUp4(int n) { return (n + 3) & ~3; }

}  // namespace

net_Message::net_Message() {
  std::memset(m_Staging, 0, sizeof m_Staging);
  Clear();
}

void net_Message::Clear() {
  m_Used = 0;
  std::memcpy(m_Area, &kEndMarker, 4);
  // -1 means no record is open, so Reserve refuses any write made before Begin.
  m_StagingLength = -1;
  m_Overflow = 0;
}

void net_Message::Begin() {
  m_StagingLength = 0;
  m_Overflow = 0;
}

void net_Message::WriteString(const char* text) {
  const int bytes = static_cast<int>(std::strlen(text)) + 1;
  const int padded = RoundUp4(bytes);
  if (!Reserve(padded)) return;
  std::memcpy(m_Staging + m_StagingLength, text, static_cast<std::size_t>(bytes));
  std::memset(m_Staging + m_StagingLength + bytes, 0, static_cast<std::size_t>(padded - bytes));
  m_StagingLength += padded;
}

int net_Message::WriteWideString(const wchar16* text) {
  const int bytes = 2 * (WStr_Length(text) + 1);
  const int padded = RoundUp4(bytes);
  if (!Reserve(padded)) return bytes;
  std::memcpy(m_Staging + m_StagingLength, text, static_cast<std::size_t>(bytes));
  std::memset(m_Staging + m_StagingLength + bytes, 0, static_cast<std::size_t>(padded - bytes));
  m_StagingLength += padded;
  return bytes;
}

int net_Message::s_LargestRecord = 0;

int net_Message::End() {
  const int length = m_StagingLength;
  const int overflow = m_Overflow;
  m_StagingLength = -1;
  m_Overflow = 0;
  // A record never opened, or opened with nothing written, commits nothing; an overflowed one
  // still goes on to be counted and reported below.
  if (length <= 0 && !overflow) return 0;
  // mend: nothing checked the sizes: a record longer than the 1024-byte staging buffer
  // wrote past it, and a frame's records past the 16384-byte area wrote past the area.
  // Such a record is now refused whole and reported; the area keeps what it held.
  const int type = length >= 4 ? m_Staging[0] : -1;
  if (overflow) {
    ++m_Refused;
    std::printf("net_Message: a record of type %d passes %d bytes and is dropped\n", type,
                kStagingSize);
    return 0;
  }
  // Needs room for the length word, the record and a new end marker: at 16000 bytes used, a
  // 384-byte record needs 16392 and is refused.
  if (m_Used + 4 + length + 4 > kAreaSize) {
    ++m_Refused;
    std::printf("net_Message: a record of type %d (%d bytes) does not fit the area (%d of %d bytes used) and is dropped\n",
                type, length, m_Used, kAreaSize);
    return 0;
  }
  if (length > s_LargestRecord) s_LargestRecord = length;
  const std::uint32_t word = static_cast<std::uint32_t>(length);
  std::memcpy(m_Area + m_Used, &word, 4);
  std::memcpy(m_Area + m_Used + 4, m_Staging, static_cast<std::size_t>(length));
  m_Used += 4 + length;
  // Written again after each entry, so the area always ends with the marker.
  std::memcpy(m_Area + m_Used, &kEndMarker, 4);
  return 1;
}
