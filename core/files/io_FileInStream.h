// A buffered input stream over a disc file.
#pragma once

#include "core/files/io_Stream.h"

class io_FileInStream : public io_Stream {
 public:
  // Opens name + extension (extension may be null), allocates a buffer of bufferSize
  // bytes and fills it.
  io_FileInStream(const char* name, const char* extension, int bufferSize);
  // Over a file already open on the CD reader (the stream takes the handle).
  io_FileInStream(int handle, const char* name, int bufferSize);
  ~io_FileInStream() override;

  int Available() const override;
  int ReadByte() override;
  int Read(void* dst, int n) override;
  // Not available: 0 and nothing.
  int Map(const u8** next) override;
  void Consume(const u8* end) override;
  int Seek(int offset, int whence) override;
  const u8* Date() const override;

 private:
  void Init(int bufferSize);
  void Refill();

  u8* m_pBuffer = nullptr;
  u8* m_pDataEnd = nullptr;
  u8* m_pCursor = nullptr;
  int m_BufferSize = 0;
  int m_FileLeft = 0;  // file bytes not yet buffered
  int m_Handle = -1;
};
