#include "server/net/net_MessageReader.h"

#include <bit>
#include <cstdio>
#include <cstring>

net_MessageReader::~net_MessageReader() { Release(); }

void net_MessageReader::Take(std::uint8_t* data, int total) {
  Release();
  m_pData = data;
  m_Total = data != nullptr && total > 0 ? total : 0;
  m_Position = 0;
  m_RecordStart = 0;
  m_RecordEnd = -1;
}

void net_MessageReader::Release() {
  delete[] m_pData;
  m_pData = nullptr;
  m_Total = 0;
  m_Position = 0;
  m_RecordStart = 0;
  m_RecordEnd = -1;
}

bool net_MessageReader::NextRecord() {
  m_RecordStart = m_Position;
  m_RecordEnd = -1;
  // mend: the entry's length was taken as it stood, so a damaged or hostile length sent
  // the walk and every field read outside the received bytes. The length must be a
  // positive multiple of 4 that ends inside the data; otherwise the rest of the data
  // cannot be framed and the walk ends there.
  if (m_Position + 4 <= m_Total) {
    std::int32_t length;
    std::memcpy(&length, m_pData + m_Position, 4);
    if (length > 0 && length % 4 == 0 && length <= m_Total - m_Position - 4) {
      m_Position += 4;
      m_RecordEnd = m_RecordStart + 4 + length;
      return true;
    }
    std::printf("net_MessageReader: an entry of %d bytes at %d passes the %d bytes received; the rest is dropped\n",
                length, m_Position, m_Total);
  }
  m_Position = m_Total;
  return false;
}

void net_MessageReader::ReadString(char* buffer, int size) {
  // mend: the text was copied until its terminator whatever the buffer's size, and the
  // search for the terminator was not bounded either. It is now cut to the buffer and
  // never looked for past the record.
  const int limit = Limit();
  int length = 0;
  while (m_Position + length < limit && m_pData[m_Position + length] != 0) ++length;
  const int kept = length < size - 1 ? length : size - 1;
  if (kept > 0) std::memcpy(buffer, m_pData + m_Position, static_cast<std::size_t>(kept));
  if (size > 0) buffer[kept] = '\0';
  const int next = (m_Position + length + 1 + 3) & ~3;
  m_Position = next < limit ? next : limit;
}

void net_MessageReader::ReadWideString(wchar16* buffer, int size) {
  const int limit = Limit();
  int length = 0;  // characters
  for (;;) {
    const int at = m_Position + 2 * length;
    if (at + 2 > limit) break;
    std::uint16_t c;
    std::memcpy(&c, m_pData + at, 2);
    if (c == 0) break;
    ++length;
  }
  const int kept = length < size - 1 ? length : size - 1;
  if (kept > 0) std::memcpy(buffer, m_pData + m_Position, static_cast<std::size_t>(2 * kept));
  if (size > 0) buffer[kept] = 0;
  const int next = (m_Position + 2 * (length + 1) + 3) & ~3;
  m_Position = next < limit ? next : limit;
}

void net_MessageReader::SkipRecord() {
  if (m_RecordEnd >= 0) m_Position = m_RecordEnd;
}

void net_MessageReader::RewindRecord() {
  m_Position = m_RecordStart;
  m_RecordEnd = -1;
}

bool net_MessageReader::EndRecord() {
  const bool atEnd = AtRecordEnd();
  m_RecordEnd = -1;
  return atEnd;
}
