/*
 * Gathers written bytes in a heap buffer and passes them to the owned target stream when the
 * buffer fills, on Flush and on destruction; Tell adds the bytes still waiting to the target's
 * position.
 */
#include "core/files/io_BufferedWriter.h"

#include <cstring>

io_BufferedWriter::io_BufferedWriter(io_DataStream* target, int size) : m_pTarget(target) {
  if (size < 1) size = 1;
  m_pStart = new u8[static_cast<std::size_t>(size)];
  m_pCursor = m_pStart;
  m_pEnd = m_pStart + size;
}

io_BufferedWriter::~io_BufferedWriter() {
  // Flushing comes before the target is deleted, so no buffered byte is lost.
  Flush();
  delete[] m_pStart;
  delete m_pTarget;
}

void io_BufferedWriter::FlushBuffer() {
  if (m_pCursor == m_pStart) return;
  m_pTarget->Write(m_pStart, static_cast<int>(m_pCursor - m_pStart));
  m_pCursor = m_pStart;
}

void io_BufferedWriter::Flush() {
  FlushBuffer();
  m_pTarget->Flush();
}

void io_BufferedWriter::PutByte(int b) {
  *m_pCursor++ = static_cast<u8>(b);
  if (m_pCursor == m_pEnd) FlushBuffer();
}

void io_BufferedWriter::Write(const void* src, int n) {
  const u8* from = static_cast<const u8*>(src);
  while (n > 0) {
    // Copies as much as fits: with a 10-byte buffer holding 4 bytes, writing 15 copies 6, flushes,
    // then copies 9.
    int piece = static_cast<int>(m_pEnd - m_pCursor);
    if (piece > n) piece = n;
    std::memcpy(m_pCursor, from, static_cast<std::size_t>(piece));
    m_pCursor += piece;
    from += piece;
    n -= piece;
    if (m_pCursor == m_pEnd) FlushBuffer();
  }
}

int io_BufferedWriter::Tell() { return m_pTarget->Tell() + static_cast<int>(m_pCursor - m_pStart); }
