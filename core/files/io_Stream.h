// The input stream interface every loader reads through.
//
// The file system hands out streams (io_CdFileStream for loose disc files,
// io_MemoryStream for files served by the pack archive); whoever receives one owns it
// and deletes it. A stream belongs to one thread at a time.
#pragma once

#include "platform/ee/eetypes.h"

class io_Stream {
 public:
  virtual ~io_Stream() = default;

  // Bytes left to read.
  virtual int Available() const = 0;
  // The next byte, 0..255.
  virtual int ReadByte() = 0;
  // Copies the next n bytes to dst. Callers do not use the result.
  virtual int Read(void* dst, int n) = 0;
  // Points *next at the next unread bytes inside the stream's own buffer and returns
  // how many there are; 0 when the stream cannot be read in place.
  virtual int Map(const u8** next) = 0;
  // Marks the mapped bytes before end as read.
  virtual void Consume(const u8* end) = 0;
  // whence 0: from the start; 1: relative to the current position; 2: back from the
  // end. Callers do not use the result.
  virtual int Seek(int offset, int whence) = 0;
  // The 8-byte date record of the underlying file, or null.
  virtual const u8* Date() const = 0;
};
