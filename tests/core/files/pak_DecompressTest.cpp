// LZ decoding of pack entries: round trips through the pack writer's compressor, the
// coder's edge cases on hand-made bit streams, and damaged entries.
#include "core/files/pak_Decompress.h"

#include <gtest/gtest.h>

#include <random>

#include "core/files/cd_File.h"
#include "core/files/io_MemoryStream.h"
#include "tests/core/TestStreams.h"
#include "tools/wad/Lz.h"

namespace {

// Builds coder bit streams by hand, most significant bit first.
class Bits {
 public:
  Bits& Put(unsigned value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (m_Used == 0) m_Bytes.push_back(0);
      if ((value >> i) & 1u) m_Bytes.back() |= static_cast<u8>(0x80u >> m_Used);
      m_Used = (m_Used + 1) & 7;
    }
    return *this;
  }
  Bits& Literal(u8 b) { return Put(1, 1).Put(b, 8); }
  Bits& Match(unsigned position, int length) { return Put(0, 1).Put(position, 13).Put(static_cast<unsigned>(length - 3), 4); }
  Bits& End() { return Put(0, 1).Put(0, 13); }
  std::vector<u8> Take() const { return m_Bytes; }

 private:
  std::vector<u8> m_Bytes;
  int m_Used = 0;
};

struct Decoded {
  int result;
  std::vector<u8> out;
  int consumed;
};

// Decodes stored bytes (followed by trailing bytes that belong to the next entry)
// through spans of the given size.
Decoded Decode(const std::vector<u8>& stored, int size, int span, std::vector<u8> trailing = {0xEE, 0xEE}) {
  std::vector<u8> bytes = stored;
  bytes.insert(bytes.end(), trailing.begin(), trailing.end());
  SpanStream stream(bytes, span);
  Decoded d;
  d.out.assign(static_cast<std::size_t>(size) + 1, 0xCD);  // one guard byte
  d.result = pak_Decompress(&stream, d.out.data(), size, static_cast<int>(stored.size()));
  EXPECT_EQ(d.out.back(), 0xCD) << "wrote past the output";
  d.out.pop_back();
  d.consumed = stream.Position();
  return d;
}

std::vector<u8> Random(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<u8> v(n);
  for (u8& b : v) b = static_cast<u8>(rng());
  return v;
}

TEST(pak_Decompress, RoundTripsWhatTheCompressorWrites) {
  std::vector<u8> words;
  const char* vocabulary[] = {"tracks\\", "monza", "0.25 ", "12 ", "\r\n", "grid ", "pit"};
  std::mt19937 rng(7);
  while (words.size() < 30000) {
    const char* w = vocabulary[rng() % 7];
    words.insert(words.end(), w, w + std::strlen(w));
  }
  // Random data well past the window, then a run copied from near the window's end
  // (a match whose source wraps from position 8191 to 0) and from 8,192 bytes back.
  std::vector<u8> wrap = Random(8300, 3);
  wrap.insert(wrap.end(), wrap.begin() + 8188, wrap.begin() + 8206);
  wrap.insert(wrap.end(), wrap.end() - 8192, wrap.end() - 8192 + 40);

  struct Case {
    const char* what;
    std::vector<u8> data;
  } cases[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"random", Random(50000, 1)},
      {"one repeated byte", std::vector<u8>(100000, 'a')},
      {"short period", [] { std::vector<u8> v; for (int i = 0; i < 40000; ++i) v.push_back(static_cast<u8>("abcde"[i % 5])); return v; }()},
      {"text", words},
      {"window wrap", wrap},
  };
  for (const Case& c : cases) {
    const std::vector<u8> packed = wad::LzCompress(c.data);
    for (int span : {1, 7, 16384}) {
      SCOPED_TRACE(std::string(c.what) + ", span " + std::to_string(span));
      Decoded d = Decode(packed, static_cast<int>(c.data.size()), span);
      EXPECT_EQ(d.result, static_cast<int>(c.data.size()));
      EXPECT_EQ(d.out, c.data);
      EXPECT_EQ(d.consumed, static_cast<int>(packed.size())) << "must consume exactly the stored bytes";
    }
  }
  // Highly repetitive data takes about one bit per byte in matches of 18.
  EXPECT_LT(wad::LzCompress(std::vector<u8>(100000, 'a')).size(), 100000u / 7);
}

TEST(pak_Decompress, EndMarkOnEveryBitPositionConsumesExactlyTheEntry) {
  // n literals take 9n bits, so the end mark's flag bit falls on each bit of a byte in
  // turn; the entry's last byte may hold nothing but padding after the mark.
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE(n);
    Bits bits;
    std::vector<u8> expected;
    for (int i = 0; i < n; ++i) {
      bits.Literal(static_cast<u8>(0x80 + i));
      expected.push_back(static_cast<u8>(0x80 + i));
    }
    std::vector<u8> stored = bits.End().Take();
    for (int span : {1, 2, 64}) {
      Decoded d = Decode(stored, n, span, {0xFF, 0xFF, 0xFF});
      EXPECT_EQ(d.result, n);
      EXPECT_EQ(d.out, expected);
      EXPECT_EQ(d.consumed, static_cast<int>(stored.size()));
    }
  }
}

TEST(pak_Decompress, LongestMatchOverlapsItsOwnOutput) {
  // A literal, then matches of the longest length (18) and the shortest (3) that copy
  // bytes they produce themselves.
  std::vector<u8> stored = Bits().Literal('x').Literal('y').Match(1, 18).Match(2, 3).End().Take();
  Decoded d = Decode(stored, 23, 3);
  std::string expected = "xy" + std::string("xyxyxyxyxyxyxyxyxy") + "yxy";
  EXPECT_EQ(d.result, 23);
  EXPECT_EQ(std::string(d.out.begin(), d.out.end()), expected);
}

TEST(pak_Decompress, WindowWrapsAndEachEntryStartsWritingAtOne) {
  // 8,192 literals fill every window position (the last one lands in position 0); a
  // match from 8190 then runs through 8191 and 0 into 1, 2, ..., which it has just
  // overwritten itself.
  Bits bits;
  std::vector<u8> expected;
  for (int i = 0; i < 8192; ++i) {
    u8 b = static_cast<u8>(i * 7 + i / 256);
    bits.Literal(b);
    expected.push_back(b);
  }
  bits.Match(8190, 18).End();
  for (int k = 0; k < 18; ++k) expected.push_back(k < 3 ? expected[8189 + k] : expected[8192 + k - 3]);
  Decoded first = Decode(bits.Take(), 8192 + 18, 4096);
  ASSERT_EQ(first.result, 8192 + 18);
  EXPECT_EQ(first.out, expected);

  // The window keeps its bytes, but the next entry writes from position 1 again: its
  // match of position 1 copies its own first byte.
  Decoded second = Decode(Bits().Literal('q').Match(1, 3).End().Take(), 4, 16);
  EXPECT_EQ(second.result, 4);
  EXPECT_EQ(std::string(second.out.begin(), second.out.end()), "qqqq");
}

TEST(pak_Decompress, DamagedEntriesAreReportedNotOverrun) {
  const std::vector<u8> good = Bits().Literal('a').Literal('b').Match(1, 10).End().Take();
  std::vector<u8> truncated = good;
  truncated.pop_back();
  struct Case {
    const char* what;
    std::vector<u8> stored;
    int size;
    int expected;
  } cases[] = {
      {"good", good, 12, 12},
      {"empty entry", Bits().End().Take(), 0, 0},
      {"end mark cut off", truncated, 12, pak_kInputOverrun},
      {"no end mark at all", Bits().Literal('a').Literal('b').Take(), 2, pak_kInputOverrun},
      {"match past the size", good, 11, pak_kOutputOverrun},
      {"literal past the size", good, 1, pak_kOutputOverrun},
      {"ends short of the size", good, 13, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The trailing bytes would decode as literals if the decoder read on into them.
    Decoded d = Decode(c.stored, c.size, 5, std::vector<u8>(8, 0xFF));
    EXPECT_EQ(d.result, c.expected);
    EXPECT_LE(d.consumed, static_cast<int>(c.stored.size()));
  }
}

TEST(pak_Decompress, NeedsAStreamThatMapsAndCountsWhatItProduces) {
  std::vector<u8> stored = Bits().Literal('a').Match(1, 18).End().Take();
  io_MemoryStream memory(stored.data(), static_cast<int>(stored.size()), false);
  u8 out[19];
  EXPECT_EQ(pak_Decompress(&memory, out, 19, static_cast<int>(stored.size())), pak_kNotMappable);

  const int before = cd_BytesRead;
  const std::vector<u8> data = Random(30000, 9);
  Decoded d = Decode(wad::LzCompress(data), 30000, 1000);
  EXPECT_EQ(d.result, 30000);
  EXPECT_EQ(cd_BytesRead - before, 30000);
}

}  // namespace
