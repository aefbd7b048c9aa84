#include "core/files/io_SubStream.h"

#include <cstring>

io_SubStream::io_SubStream(io_Stream* inner, int length)
    : m_pInner(inner), m_Length(length > 0 ? length : 0), m_Remaining(m_Length) {}

int io_SubStream::Available() const { return m_Remaining; }

// mend: reads past the window's length used to go on reading the inner stream and
// drove the remaining length negative. A read now takes at most the remaining bytes
// from the inner stream and gives zeros for the rest, as a memory stream does at its
// end.
int io_SubStream::ReadByte() {
  if (m_Remaining <= 0) return 0;
  --m_Remaining;
  return m_pInner->ReadByte();
}

int io_SubStream::Read(void* dst, int n) {
  if (n <= 0) return 0;
  int take = n < m_Remaining ? n : m_Remaining;
  if (take > 0) m_pInner->Read(dst, take);
  if (take < n) std::memset(static_cast<u8*>(dst) + take, 0, static_cast<std::size_t>(n - take));
  m_Remaining -= take;
  return n;
}

int io_SubStream::Map(const u8** next) { return 0; }

void io_SubStream::Consume(const u8* end) {}

int io_SubStream::Seek(int offset, int whence) {
  // The target, as bytes remaining: relative seeks move from the current position,
  // seeks from the end leave offset bytes; either stays inside the window.
  int target;
  if (whence == 1) {
    target = m_Remaining - offset;
  } else if (whence == 2) {
    target = offset;
  } else {
    return m_Remaining;
  }
  if (target < 0) target = 0;
  if (target > m_Length) target = m_Length;
  if (target != m_Remaining) m_pInner->Seek(m_Remaining - target, 1);
  m_Remaining = target;
  return m_Remaining;
}

const u8* io_SubStream::Date() const { return nullptr; }
