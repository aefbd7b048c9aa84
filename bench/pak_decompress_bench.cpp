// LZ decompression of pack entries in MB/s of output, against a plain copy of the same
// bytes: the cost of reading compressed rather than raw entries once they are in the
// CD reader's buffers. The input is read in place in 16 KB spans, as from the reader.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/files/io_Stream.h"
#include "core/files/pak_Decompress.h"
#include "tools/wad/Lz.h"

namespace {

class SpanStream : public io_Stream {
 public:
  explicit SpanStream(const std::vector<u8>& bytes) : m_Bytes(bytes) {}
  int Available() const override { return static_cast<int>(m_Bytes.size()) - m_Pos; }
  int ReadByte() override { return m_Bytes[static_cast<std::size_t>(m_Pos++)]; }
  int Read(void* dst, int n) override {
    std::memcpy(dst, m_Bytes.data() + m_Pos, static_cast<std::size_t>(n));
    m_Pos += n;
    return n;
  }
  int Map(const u8** next) override {
    *next = m_Bytes.data() + m_Pos;
    int n = 16384 - m_Pos % 16384;
    return n < Available() ? n : Available();
  }
  void Consume(const u8* end) override { m_Pos = static_cast<int>(end - m_Bytes.data()); }
  int Seek(int offset, int whence) override { return m_Pos = offset; }
  const u8* Date() const override { return nullptr; }

 private:
  const std::vector<u8>& m_Bytes;
  int m_Pos = 0;
};

// About 1 MB shaped like the game's files: text tables and binary records.
std::vector<u8> Sample(int kind) {
  std::mt19937 rng(11);
  std::vector<u8> v;
  const char* words[] = {"tracks\\", "monza ", "0.250000 ", "-12.5 ", "\r\n", "grid ", "pitlane ", "1 "};
  while (v.size() < (1u << 20)) {
    if (kind == 0) {
      const char* w = words[rng() % 8];
      v.insert(v.end(), w, w + std::strlen(w));
    } else {
      // Records of floats with small changes between them.
      float f[8];
      for (int i = 0; i < 8; ++i) f[i] = static_cast<float>(rng() % 64) * 0.25f;
      const u8* p = reinterpret_cast<const u8*>(f);
      v.insert(v.end(), p, p + sizeof f);
      v.insert(v.end(), p, p + 16);
    }
  }
  return v;
}

void BM_PakDecompress(benchmark::State& state) {
  const std::vector<u8> data = Sample(static_cast<int>(state.range(0)));
  const std::vector<u8> packed = wad::LzCompress(data);
  std::vector<u8> out(data.size());
  for (auto _ : state) {
    SpanStream stream(packed);
    int n = pak_Decompress(&stream, out.data(), static_cast<int>(out.size()), static_cast<int>(packed.size()));
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != data) state.SkipWithError("decoded bytes differ");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
  state.counters["ratio"] = static_cast<double>(packed.size()) / static_cast<double>(data.size());
}
BENCHMARK(BM_PakDecompress)->Arg(0)->Arg(1)->ArgNames({"binary"});

void BM_PlainCopy(benchmark::State& state) {
  const std::vector<u8> data = Sample(0);
  std::vector<u8> out(data.size());
  for (auto _ : state) {
    std::memcpy(out.data(), data.data(), data.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_PlainCopy);

}  // namespace
