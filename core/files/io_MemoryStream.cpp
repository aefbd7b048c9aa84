#include "core/files/io_MemoryStream.h"

#include <cstdio>
#include <cstring>

#include "core/files/cd_File.h"
#include "core/memory/mem_Heap.h"

io_MemoryStream::io_MemoryStream(void* block, int size, bool owns)
    : m_pStart(static_cast<u8*>(block)),
      m_pEnd(static_cast<u8*>(block) + (block != nullptr && size > 0 ? size : 0)),
      m_pCursor(static_cast<u8*>(block)),
      m_Owns(owns) {}

io_MemoryStream::~io_MemoryStream() {
  if (m_Owns) Mem_Free(m_pStart);
}

io_MemoryStream* io_MemoryStream::OpenFile(const char* name, const char* extension) {
  char path[cd_kMaxName + 1];
  int size = 0;
  void* block = nullptr;
  if (std::snprintf(path, sizeof path, "%s%s", name, extension != nullptr ? extension : "") <
      static_cast<int>(sizeof path)) {
    block = cd_LoadFile(path, &size);
  } else {
    std::printf("File name too long: '%s%s'\n", name, extension != nullptr ? extension : "");
  }
  return new io_MemoryStream(block, size, true);
}

int io_MemoryStream::Available() const { return static_cast<int>(m_pEnd - m_pCursor); }

// mend: reads past the end of the block used to run on into whatever memory followed
// it, so a truncated file made its parser read stray memory. A read now delivers the
// bytes that remain and zeros for the rest, and the cursor stops at the end.
int io_MemoryStream::ReadByte() {
  if (m_pCursor >= m_pEnd) return 0;
  return *m_pCursor++;
}

int io_MemoryStream::Read(void* dst, int n) {
  if (n <= 0) return 0;
  int available = Available();
  int take = n < available ? n : available;
  if (take > 0) std::memcpy(dst, m_pCursor, static_cast<std::size_t>(take));
  if (take < n) std::memset(static_cast<u8*>(dst) + take, 0, static_cast<std::size_t>(n - take));
  m_pCursor += take;
  return n;
}

int io_MemoryStream::Map(const u8** next) { return 0; }

void io_MemoryStream::Consume(const u8* end) {}

int io_MemoryStream::Seek(int offset, int whence) {
  long target;
  const long size = m_pEnd - m_pStart;
  switch (whence) {
    case 1: target = (m_pCursor - m_pStart) + static_cast<long>(offset); break;
    case 2: target = size - static_cast<long>(offset); break;
    default: target = offset; break;
  }
  // The cursor stays inside the block.
  if (target < 0) target = 0;
  if (target > size) target = size;
  m_pCursor = m_pStart + target;
  return static_cast<int>(target);
}

const u8* io_MemoryStream::Date() const { return nullptr; }
