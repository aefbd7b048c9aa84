// Streams and set-up shared by the file and stream tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/io_DataStream.h"
#include "core/files/io_Stream.h"
#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"

// Heap blocks (Mem_Alloc) come from console memory: maps it and starts a fresh heap.
inline void UseConsoleHeap() {
  std::string error;
  ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
  host::ClearConsoleMemory();
  Mem_StartUp();
}

// A data stream that keeps what it is given, and how it was given.
class ByteSink : public io_DataStream {
 public:
  void Write(const void* src, int n) override {
    const u8* p = static_cast<const u8*>(src);
    bytes.insert(bytes.end(), p, p + n);
    writes.push_back(n);
  }
  void PutByte(int b) override {
    bytes.push_back(static_cast<u8>(b));
    writes.push_back(1);
  }
  int Tell() override { return static_cast<int>(bytes.size()); }
  void Flush() override { ++flushes; }

  std::vector<u8> bytes;
  std::vector<int> writes;  // the size of each Write / PutByte
  int flushes = 0;
};

// A stream over bytes in memory that can be read in place, in spans of a chosen size
// (as the CD reader's buffers are), and records how far its reader consumed.
class SpanStream : public io_Stream {
 public:
  SpanStream(std::vector<u8> bytes, int span) : m_Bytes(std::move(bytes)), m_Span(span) {}

  int Available() const override { return static_cast<int>(m_Bytes.size()) - m_Pos; }
  int ReadByte() override { return m_Pos < static_cast<int>(m_Bytes.size()) ? m_Bytes[m_Pos++] : 0; }
  int Read(void* dst, int n) override {
    int take = std::min(n, Available());
    std::memcpy(dst, m_Bytes.data() + m_Pos, static_cast<std::size_t>(std::max(take, 0)));
    m_Pos += std::max(take, 0);
    return n;
  }
  int Map(const u8** next) override {
    int n = std::min(m_Span - m_Pos % m_Span, Available());
    *next = m_Bytes.data() + m_Pos;
    ++m_Maps;
    return n;
  }
  void Consume(const u8* end) override { m_Pos = static_cast<int>(end - m_Bytes.data()); }
  int Seek(int offset, int whence) override {
    int size = static_cast<int>(m_Bytes.size());
    m_Pos = whence == 1 ? m_Pos + offset : whence == 2 ? size - offset : offset;
    m_Pos = std::clamp(m_Pos, 0, size);
    ++m_Seeks;
    return m_Pos;
  }
  const u8* Date() const override { return nullptr; }

  int Position() const { return m_Pos; }
  int Maps() const { return m_Maps; }
  int Seeks() const { return m_Seeks; }

 private:
  std::vector<u8> m_Bytes;
  int m_Span;
  int m_Pos = 0;
  int m_Maps = 0;
  int m_Seeks = 0;
};
