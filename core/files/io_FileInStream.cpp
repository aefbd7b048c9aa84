/*
 * Reads a disc file through a fixed-size buffer. Init sizes the buffer and takes the file length,
 * and Refill loads the next chunk and resets the cursor. ReadByte, Read and Seek share the cursor,
 * the end of the buffered data and the count of file bytes not yet buffered. Reads past the end
 * give zeros, and a stream without a handle is empty.
 */
#include "core/files/io_FileInStream.h"

#include <cstdio>
#include <cstring>

#include "core/files/cd_File.h"

io_FileInStream::io_FileInStream(const char* name, const char* extension, int bufferSize) {
  char path[cd_kMaxName + 1];
  // A name that does not fit leaves the handle at -1, so Init sees a file of 0 bytes and every
  // read gives zeros.
  if (std::snprintf(path, sizeof path, "%s%s", name, extension != nullptr ? extension : "") <
      static_cast<int>(sizeof path)) {
    m_Handle = cd_Open(path, cd_kOpenRead);
  } else {
    std::printf("File name too long: '%s%s'\n", name, extension != nullptr ? extension : "");
  }
  Init(bufferSize);
}

io_FileInStream::io_FileInStream(int handle, const char* name, int bufferSize) : m_Handle(handle) {
  Init(bufferSize);
}

io_FileInStream::~io_FileInStream() {
  delete[] m_pBuffer;
  if (m_Handle >= 0) cd_Close(m_Handle);
}

void io_FileInStream::Init(int bufferSize) {
  // A size below 1 becomes 1, so the buffer always holds at least one byte.
  m_BufferSize = bufferSize > 0 ? bufferSize : 1;
  m_pBuffer = new u8[static_cast<std::size_t>(m_BufferSize)];
  m_pDataEnd = m_pCursor = m_pBuffer;
  m_FileLeft = m_Handle >= 0 ? cd_Size(m_Handle) : 0;
  Refill();
}

void io_FileInStream::Refill() {
  // Loads the smaller of the bytes left in the file and the buffer size; at the end of the file n
  // is 0 and the buffer becomes empty.
  const int n = m_FileLeft < m_BufferSize ? m_FileLeft : m_BufferSize;
  if (n > 0) cd_Read(m_Handle, m_pBuffer, n);
  m_FileLeft -= n;
  m_pCursor = m_pBuffer;
  m_pDataEnd = m_pBuffer + n;
}

int io_FileInStream::Available() const { return static_cast<int>(m_pDataEnd - m_pCursor) + m_FileLeft; }

int io_FileInStream::ReadByte() {
  if (m_pCursor == m_pDataEnd) {
    if (m_FileLeft <= 0) return 0;  // the end of the file reads as zeros
    Refill();
  }
  return *m_pCursor++;
}

int io_FileInStream::Read(void* dst, int n) {
  if (n <= 0) return 0;
  u8* out = static_cast<u8*>(dst);
  const int buffered = static_cast<int>(m_pDataEnd - m_pCursor);
  if (n <= buffered) {
    std::memcpy(out, m_pCursor, static_cast<std::size_t>(n));
    m_pCursor += n;
    // Refills as soon as the buffer drains, so the cursor stands on unread data while the file
    // lasts.
    if (m_pCursor == m_pDataEnd && m_FileLeft > 0) Refill();
    return n;
  }
  // More than is buffered: what is left in the buffer, then the rest straight from the
  // file, never past its end (zeros beyond it).
  std::memcpy(out, m_pCursor, static_cast<std::size_t>(buffered));
  m_pCursor = m_pDataEnd;
  int rest = n - buffered;
  int direct = rest < m_FileLeft ? rest : m_FileLeft;
  if (direct > 0) cd_Read(m_Handle, out + buffered, direct);
  m_FileLeft -= direct;
  if (direct < rest) std::memset(out + buffered + direct, 0, static_cast<std::size_t>(rest - direct));
  if (m_FileLeft > 0) Refill();
  return n;
}

int io_FileInStream::Map(const u8** next) { return 0; }

void io_FileInStream::Consume(const u8* end) {}

int io_FileInStream::Seek(int offset, int whence) {
  if (m_Handle < 0) return 0;
  const int size = cd_Size(m_Handle);
  const int buffered = static_cast<int>(m_pDataEnd - m_pCursor);
  // The position is the bytes already buffered minus those still unread: a size of 100, with 40
  // left in the file and 10 buffered, gives 50.
  const int position = size - m_FileLeft - buffered;
  int target = whence == 1 ? position + offset : whence == 2 ? size - offset : offset;
  if (target < 0) target = 0;
  if (target > size) target = size;
  // A skip forward inside the buffered data moves the cursor only.
  if (target >= position && target - position <= buffered) {
    // From position 50 with 10 buffered, Seek(5, 1) targets 55 and only moves the cursor 5.
    m_pCursor += target - position;
    return target;
  }
  cd_Seek(m_Handle, target, 0);
  m_FileLeft = size - target;
  Refill();
  return target;
}

const u8* io_FileInStream::Date() const { return nullptr; }
