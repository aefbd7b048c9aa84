#include "core/files/io_CdFileStream.h"

#include <cstdio>
#include <cstring>

#include "core/files/cd_File.h"

io_CdFileStream::io_CdFileStream(const char* name, const char* extension) : m_Handle(-1), m_Size(0), m_Position(0) {
  // mend: name and extension were joined in 128 characters without a bound; a longer
  // pair now fails to open, with a message, like a missing file.
  char path[128];
  if (std::snprintf(path, sizeof path, "%s%s", name, extension != nullptr ? extension : "") >=
      static_cast<int>(sizeof path)) {
    std::printf("File name too long: '%s%s'\n", name, extension != nullptr ? extension : "");
    return;
  }
  m_Handle = cd_Open(path, cd_kOpenRead);
  if (m_Handle >= 0) m_Size = cd_Size(m_Handle);
}

io_CdFileStream::~io_CdFileStream() {
  if (m_Handle >= 0) cd_Close(m_Handle);
}

int io_CdFileStream::Available() const { return m_Size - m_Position; }

// mend: reads went on past the end of the file into whatever followed it on the disc;
// like the other streams, a read now stops at the end and gives zeros beyond it.
int io_CdFileStream::ReadByte() {
  if (m_Handle < 0 || m_Position >= m_Size) return 0;
  u8 b = 0;
  cd_Read(m_Handle, &b, 1);
  ++m_Position;
  return b;
}

int io_CdFileStream::Read(void* dst, int n) {
  if (n <= 0) return 0;
  int take = m_Handle < 0 ? 0 : (n < Available() ? n : Available());
  if (take > 0) {
    cd_Read(m_Handle, dst, take);
    m_Position += take;
  }
  if (take < n) std::memset(static_cast<u8*>(dst) + take, 0, static_cast<std::size_t>(n - take));
  return n;
}

int io_CdFileStream::Map(const u8** next) { return m_Handle >= 0 ? cd_Map(m_Handle, next) : 0; }

void io_CdFileStream::Consume(const u8* end) {
  if (m_Handle >= 0) cd_Consume(m_Handle, end);
}

int io_CdFileStream::Seek(int offset, int whence) {
  if (m_Handle < 0) return 0;
  m_Position = cd_Seek(m_Handle, offset, whence);
  return m_Position;
}

const u8* io_CdFileStream::Date() const { return m_Handle >= 0 ? cd_Date(m_Handle) : nullptr; }
