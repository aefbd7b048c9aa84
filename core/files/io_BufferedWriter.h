// A data stream that collects bytes in a buffer and passes them to another data stream
// (owned) in large pieces: when the buffer fills, on Flush and on destruction.
#pragma once

#include "core/files/io_DataStream.h"

class io_BufferedWriter : public io_DataStream {
 public:
  io_BufferedWriter(io_DataStream* target, int size);
  ~io_BufferedWriter() override;
  io_BufferedWriter(const io_BufferedWriter&) = delete;
  io_BufferedWriter& operator=(const io_BufferedWriter&) = delete;

  void Flush() override;
  void Write(const void* src, int n) override;
  void PutByte(int b) override;
  int Tell() override;
  // Writes the buffered bytes to the target and empties the buffer.
  void FlushBuffer();

 private:
  io_DataStream* m_pTarget;
  u8* m_pStart;
  u8* m_pCursor;
  u8* m_pEnd;
};
