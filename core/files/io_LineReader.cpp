#include "core/files/io_LineReader.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/maths/Vector.h"
#include "core/files/io_Stream.h"

io_LineReader::io_LineReader(io_Stream* stream) : m_pStream(stream) {}

io_LineReader::~io_LineReader() {
  delete m_pStream;
  delete[] m_pLine;
}

bool io_LineReader::HasMore() {
  if (m_pStream == nullptr) return false;
  if (m_pStream->Available() > 0) return true;
  delete m_pStream;
  m_pStream = nullptr;
  return false;
}

void io_LineReader::Append(char c) {
  if (m_Length + 1 >= m_Capacity) {
    int capacity = m_Capacity == 0 ? 128 : m_Capacity * 2;
    char* grown = new char[static_cast<std::size_t>(capacity)];
    if (m_Length > 0) std::memcpy(grown, m_pLine, static_cast<std::size_t>(m_Length));
    delete[] m_pLine;
    m_pLine = grown;
    m_Capacity = capacity;
  }
  m_pLine[m_Length++] = c;
}

const char* io_LineReader::ReadLine() {
  m_Length = 0;
  while (m_pStream != nullptr && m_pStream->Available() >= 1) {
    int b = m_pStream->ReadByte();
    ++m_Consumed;
    // A line feed, a carriage return or any byte with its top bit set ends a line;
    // between lines they are skipped, so empty lines never come back.
    if (b >= 0x80 || b == '\n' || b == '\r') {
      if (m_Length > 0) break;
      continue;
    }
    Append(static_cast<char>(b));
  }
  Append('\0');
  --m_Length;
  return m_pLine;
}

void io_LineReader::ReadString(char* dst, int dstSize) {
  // mend: the line used to be copied into dst whatever its length, so a long line in a
  // data file overran the caller's buffer. It is now cut to fit.
  const char* line = ReadLine();
  if (dstSize <= 0) return;
  int n = m_Length < dstSize - 1 ? m_Length : dstSize - 1;
  std::memcpy(dst, line, static_cast<std::size_t>(n));
  dst[n] = '\0';
}

int io_LineReader::ReadInt() {
  const char* line = ReadLine();
  // As "%d", but a number out of range saturates instead of being undefined.
  long v = std::strtol(line, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

float io_LineReader::ReadFloat() {
  const char* line = ReadLine();
  return std::strtof(line, nullptr);
}

void io_LineReader::ReadVec3(Vec3& v) {
  const char* line = ReadLine();
  std::sscanf(line, "%f %f %f", &v.x, &v.y, &v.z);
}
