// A data stream that writes to a named file through the CD reader's file layer. The
// disc refuses to open files for writing, so a file writer stays closed and writes
// nothing; writing to it reports nothing.
#pragma once

#include "core/files/io_DataStream.h"

class io_FileWriter : public io_DataStream {
 public:
  explicit io_FileWriter(const char* name);
  ~io_FileWriter() override;

  bool IsOpen() const { return m_Open; }

  void Write(const void* src, int n) override;
  void PutByte(int b) override;
  int Tell() override;
  // A plain seek through the file layer (nothing when closed).
  int Seek(int offset, int whence);

 private:
  char m_Name[201];
  int m_Handle = -1;
  bool m_Open = false;
};
