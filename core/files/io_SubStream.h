// A window of a given length over another stream (not owned).
#pragma once

#include "core/files/io_Stream.h"

class io_SubStream : public io_Stream {
 public:
  io_SubStream(io_Stream* inner, int length);
  ~io_SubStream() override = default;

  int Available() const override;
  int ReadByte() override;
  int Read(void* dst, int n) override;
  int Map(const u8** next) override;
  void Consume(const u8* end) override;
  // 1: the inner stream's relative seek; 2: the inner stream skips to offset bytes
  // before the window's end; 0: nothing. Seeks stay inside the window.
  int Seek(int offset, int whence) override;
  const u8* Date() const override;

 private:
  io_Stream* m_pInner;
  int m_Length;
  int m_Remaining;
};
