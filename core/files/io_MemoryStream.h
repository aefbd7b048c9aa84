// An input stream over a memory block: what the pack archive returns for each file.
#pragma once

#include "core/files/io_Stream.h"

class io_MemoryStream : public io_Stream {
 public:
  // A stream over size bytes at block; when owns is set the block (a heap block) is
  // freed with the stream.
  io_MemoryStream(void* block, int size, bool owns);
  ~io_MemoryStream() override;

  // A stream that owns the whole disc file loaded with cd_LoadFile (name and extension
  // joined); an empty stream when the file is missing.
  static io_MemoryStream* OpenFile(const char* name, const char* extension);

  int Available() const override;
  int ReadByte() override;
  int Read(void* dst, int n) override;
  int Map(const u8** next) override;
  void Consume(const u8* end) override;
  int Seek(int offset, int whence) override;
  const u8* Date() const override;

 private:
  u8* m_pStart;
  u8* m_pEnd;
  u8* m_pCursor;
  bool m_Owns;
};
