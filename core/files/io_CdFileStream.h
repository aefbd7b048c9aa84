// An unbuffered input stream over an open disc file (what the directory source
// returns). It exposes the CD reader's read-ahead buffers through Map and Consume, so
// the pack archive decodes straight out of them.
#pragma once

#include "core/files/io_Stream.h"

class io_CdFileStream : public io_Stream {
 public:
  // Opens name + extension (extension may be null) for reading. When the open fails the
  // stream is empty (Available 0).
  io_CdFileStream(const char* name, const char* extension);
  ~io_CdFileStream() override;

  bool IsOpen() const { return m_Handle >= 0; }

  int Available() const override;
  int ReadByte() override;
  int Read(void* dst, int n) override;
  // Map and Consume leave the stream's own position as it was: after reading through
  // them, Available counts from the last Read or Seek.
  int Map(const u8** next) override;
  void Consume(const u8* end) override;
  int Seek(int offset, int whence) override;
  const u8* Date() const override;

 private:
  int m_Handle;
  int m_Size;
  int m_Position;
};
