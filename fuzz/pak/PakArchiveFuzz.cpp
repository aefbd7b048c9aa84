// The pack archive and its LZ decompressor on arbitrary bytes: the input is mounted as
// a pack and a few names are loaded from it, and it is decoded as one compressed
// entry. Nothing may read or write outside the pack, the entry or the output.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/files/io_Stream.h"
#include "core/files/pak_Archive.h"
#include "core/files/pak_Decompress.h"
#include "core/memory/mem_Heap.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

// The input, readable in place in spans of a given size, as from the CD reader. It
// owns a copy, so reading past it is caught.
class SpanStream : public io_Stream {
 public:
  SpanStream(const u8* data, std::size_t size, int span) : m_Bytes(data, data + size), m_Span(span) {}
  int Available() const override { return static_cast<int>(m_Bytes.size()) - m_Pos; }
  int ReadByte() override { return Available() > 0 ? m_Bytes[static_cast<std::size_t>(m_Pos++)] : 0; }
  int Read(void* dst, int n) override {
    if (n > Available()) __builtin_trap();  // the archive must stay inside the pack
    std::memcpy(dst, m_Bytes.data() + m_Pos, static_cast<std::size_t>(n));
    m_Pos += n;
    return n;
  }
  int Map(const u8** next) override {
    *next = m_Bytes.data() + m_Pos;
    int n = m_Span - m_Pos % m_Span;
    return n < Available() ? n : Available();
  }
  void Consume(const u8* end) override { m_Pos = static_cast<int>(end - m_Bytes.data()); }
  int Seek(int offset, int whence) override {
    const int size = static_cast<int>(m_Bytes.size());
    m_Pos = whence == 1 ? m_Pos + offset : whence == 2 ? size - offset : offset;
    if (m_Pos < 0 || m_Pos > size) __builtin_trap();
    return m_Pos;
  }
  const u8* Date() const override { return nullptr; }

 private:
  std::vector<u8> m_Bytes;
  int m_Span;
  int m_Pos = 0;
};

const char* const kNames[] = {"a", "b", "c", "tracks\\monza.txt", "skins\\default\\model.mod"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const int span = size > 0 ? 1 + data[size - 1] % 64 : 1;

  {
    pak_Archive archive("fuzz.wad", new SpanStream(data, size, span));
    for (const char* name : kNames) {
      int n = 0;
      if (void* block = archive.Load(name, &n)) Mem_Free(block);
    }
  }

  // The same bytes as one compressed entry, after a 2-byte output size.
  if (size >= 2) {
    const int outSize = data[0] | (data[1] << 8);
    std::vector<u8> out(static_cast<std::size_t>(outSize));
    SpanStream stream(data + 2, size - 2, span);
    const int result = pak_Decompress(&stream, out.data(), outSize, static_cast<int>(size - 2));
    if (result > outSize || stream.Available() < 0) __builtin_trap();
  }
  return 0;
}
