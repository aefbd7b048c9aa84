// Local-memory arrangement of the storage modes and host-to-local transfers.
#include "tests/platform/gs/GsTestUtil.h"

#include <cstdio>

namespace {

using namespace gst;

TEST(GsMemory, PixelAddressesFollowThePageBlockAndColumnArrangement) {
  struct Case {
    u32 psm, bp, x, y, address;  // byte address; nibble address for PSMT4
  };
  // Buffer width 10 (640 pixels) throughout.
  const Case cases[] = {
      {kPsmCt32, 0, 0, 0, 0x0},       {kPsmCt32, 0, 1, 0, 0x4},       {kPsmCt32, 0, 2, 0, 0x10},
      {kPsmCt32, 0, 0, 1, 0x8},       {kPsmCt32, 0, 8, 0, 0x100},     {kPsmCt32, 0, 0, 8, 0x200},
      {kPsmCt32, 0, 63, 31, 0x1ffc},  {kPsmCt32, 0, 64, 0, 0x2000},   {kPsmCt32, 0, 0, 32, 0x14000},
      {kPsmCt32, 0x20, 5, 3, 0x206c}, {kPsmCt24, 0x20, 5, 3, 0x206c}, {kPsmT8h, 0x20, 5, 3, 0x206c},
      {kPsmZ32, 0, 0, 0, 0x1800},     {kPsmZ32, 0, 8, 0, 0x1900},     {kPsmZ24, 0, 8, 0, 0x1900},
      {kPsmCt16, 0, 1, 0, 0x4},       {kPsmCt16, 0, 8, 0, 0x2},       {kPsmCt16, 0, 16, 0, 0x200},
      {kPsmCt16, 0, 0, 8, 0x100},     {kPsmCt16, 0, 0, 63, 0x15c8},   {kPsmCt16s, 0, 0, 16, 0x800},
      {kPsmCt16s, 0, 32, 0, 0x1000},  {kPsmZ16, 0, 0, 0, 0x1800},     {kPsmT8, 0, 1, 0, 0x4},
      {kPsmT8, 0, 8, 0, 0x2},         {kPsmT8, 0, 0, 2, 0x21},        {kPsmT8, 0, 4, 2, 0x1},
      {kPsmT8, 0, 16, 0, 0x100},      {kPsmT8, 0, 0, 16, 0x200},      {kPsmT8, 0, 128, 0, 0x2000},
      {kPsmT8, 0, 0, 64, 0xa000},     {kPsmT4, 0, 1, 0, 0x4 * 2},     {kPsmT4, 0, 8, 0, 0x1 * 2},
      {kPsmT4, 0, 16, 0, 0x2 * 2},    {kPsmT4, 0, 0, 2, 0x20 * 2 + 1}, {kPsmT4, 0, 32, 0, 0x200 * 2},
      {kPsmT4, 0, 0, 16, 0x100 * 2},  {kPsmT4, 0, 128, 0, 0x2000 * 2}, {kPsmT4, 0, 0, 128, 0xa000 * 2},
      // Block numbers wrap at 4 MB.
      {kPsmCt32, 16383, 0, 0, 0x3fff00}, {kPsmCt32, 16383, 1, 0, 0x3fff04}, {kPsmCt32, 16383, 8, 0, 0x000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PixelAddress(c.psm, c.bp, 10, c.x, c.y), c.address)
        << "psm 0x" << std::hex << c.psm << " bp 0x" << c.bp << std::dec << " (" << c.x << "," << c.y << ")";
  }
}

TEST(GsMemory, SubWordFormatsShareWordsWithoutDisturbingEachOther) {
  Reset();
  // A 24-bit colour, an 8-bit index in the top byte and 4-bit indices in its nibbles
  // all live in the same 32-bit words.
  WritePixel(kPsmCt32, 0, 1, 3, 5, 0x11223344);
  WritePixel(kPsmCt24, 0, 1, 3, 5, 0xaabbccdd);
  EXPECT_EQ(ReadPixel(kPsmCt32, 0, 1, 3, 5), 0x11bbccddu);  // top byte kept
  WritePixel(kPsmT8h, 0, 1, 3, 5, 0x9e);
  EXPECT_EQ(ReadPixel(kPsmCt32, 0, 1, 3, 5), 0x9ebbccddu);
  EXPECT_EQ(ReadPixel(kPsmT8h, 0, 1, 3, 5), 0x9eu);
  WritePixel(kPsmT4hl, 0, 1, 3, 5, 0x5);
  EXPECT_EQ(ReadPixel(kPsmCt32, 0, 1, 3, 5), 0x95bbccddu);
  WritePixel(kPsmT4hh, 0, 1, 3, 5, 0x2);
  EXPECT_EQ(ReadPixel(kPsmCt32, 0, 1, 3, 5), 0x25bbccddu);
  WritePixel(kPsmT4, 0, 2, 1, 0, 0xc);
  WritePixel(kPsmT4, 0, 2, 0, 0, 0x3);
  EXPECT_EQ(ReadPixel(kPsmT4, 0, 2, 1, 0), 0xcu);
  EXPECT_EQ(ReadPixel(kPsmT4, 0, 2, 0, 0), 0x3u);
}

TEST(GsMemory, ThirtyTwoBitUploadReadsBackAsEightBitIndicesOfTheSamePages) {
  // The packed-texture scheme: an 8-bit image of w x h is sent as 32-bit pixels of
  // w/2 x h/2 and sampled as PSMT8. Whatever bytes go in, the two views cover exactly
  // the same pages, so every 8-bit pixel of a 128 x 64 page is one byte of the 64 x 32
  // 32-bit page.
  Reset();
  std::vector<u32> words(64 * 32);
  for (u32 i = 0; i < words.size(); ++i) words[i] = i * 0x01010101u * 4 + 0x03020100u;
  Upload32(0, 1, 64, 32, words);
  std::vector<int> seen(256 * 32, 0);
  for (u32 y = 0; y < 64; ++y) {
    for (u32 x = 0; x < 128; ++x) {
      u32 a = PixelAddress(kPsmT8, 0, 2, x, y);
      ASSERT_LT(a, 8192u);
      ++seen[a];
    }
  }
  for (int n : seen) EXPECT_EQ(n, 1);
  // A 64-pixel-wide 8-bit level (TBW 1) still places its second page row below the first.
  EXPECT_EQ(PixelAddress(kPsmT8, 0, 1, 0, 64), 0x2000u);
}

TEST(GsTransfer, HostToLocalRoundTripsEveryPackingAndStopsAtTheLastPixel) {
  struct Case {
    u32 psm;
    int bits;  // in the stream
  };
  const Case cases[] = {{kPsmCt32, 32}, {kPsmCt24, 24}, {kPsmCt16, 16}, {kPsmCt16s, 16}, {kPsmT8, 8},
                        {kPsmT4, 4},    {kPsmT8h, 8},   {kPsmT4hl, 4},  {kPsmT4hh, 4},  {kPsmZ24, 24},
                        {kPsmZ32, 32}};
  // 13 x 5 pixels at (3, 7): an odd size whose last pixel ends inside a 64-bit word;
  // 40 x 3 at (8, 9): rows of whole words from multiples of eight, across blocks.
  struct Rect {
    u32 x, y, w, h;
  };
  for (const Rect rect : {Rect{3, 7, 13, 5}, Rect{8, 9, 40, 3}}) {
    for (const Case& c : cases) {
      Reset();
      // Prefill so that untouched bits are visible.
      for (u32 y = 0; y < 40; ++y)
        for (u32 x = 0; x < 140; ++x) WritePixel(kPsmCt32, 0, 4, x, y, 0xa5000000u | (x * 7 + y));
      const u32 w = rect.w, h = rect.h;
      const u32 mask = c.bits == 32 ? 0xffffffffu : (1u << c.bits) - 1;
      std::vector<u32> expect(w * h);
      std::vector<std::uint8_t> stream;
      u64 acc = 0;
      int accBits = 0;
      for (u32 i = 0; i < w * h; ++i) {
        expect[i] = (i * 2654435761u) & mask;
        acc |= u64{expect[i]} << accBits;
        accBits += c.bits;
        while (accBits >= 8) {
          stream.push_back(static_cast<std::uint8_t>(acc));
          acc >>= 8;
          accBits -= 8;
        }
      }
      if (accBits) stream.push_back(static_cast<std::uint8_t>(acc));
      stream.resize(stream.size() + 16, 0xff);  // trailing data beyond the transfer is dropped
      Upload(c.psm, 0, 4, rect.x, rect.y, w, h, stream);
      for (u32 i = 0; i < w * h; ++i) {
        const u32 x = rect.x + i % w, y = rect.y + i / w;
        EXPECT_EQ(ReadPixel(c.psm, 0, 4, x, y), expect[i]) << "psm 0x" << std::hex << c.psm << std::dec << " pixel " << i;
      }
      if (rect.x != 3) continue;
      // Formats held in 32-bit words keep the bits they do not own.
      if (c.psm == kPsmCt24 || c.psm == kPsmZ24 || c.psm == kPsmT8h || c.psm == kPsmT4hl || c.psm == kPsmT4hh) {
        const u32 word = ReadPixel(kPsmCt32, 0, 4, 3, 7);
        const u32 own = c.psm == kPsmT8h ? 0xff000000u : c.psm == kPsmT4hl ? 0x0f000000u
                        : c.psm == kPsmT4hh ? 0xf0000000u : 0x00ffffffu;
        const u32 orig = c.psm == kPsmZ24 ? 0 : 0xa5000000u | (3 * 7 + 7);
        if (c.psm != kPsmZ24) { EXPECT_EQ(word & ~own, orig & ~own) << "psm 0x" << std::hex << c.psm; }
      }
      // The pixel after the rectangle's row is untouched.
      if (BitsPerPixel(c.psm) == 32 && c.psm != kPsmZ24) { EXPECT_EQ(ReadPixel(kPsmCt32, 0, 4, 16, 7), 0xa5000000u | (16 * 7 + 7)); }
    }
  }
}

TEST(GsTransfer, LocalToLocalCopiesBetweenFormatsOfTheSameSize) {
  Reset();
  std::vector<u32> src(16 * 8);
  for (u32 i = 0; i < src.size(); ++i) src[i] = 0x01000000u * i + i;
  Upload32(0, 1, 16, 8, src);
  // Copy 16 x 8 from (0,0) at block 0 to (4,2) of a Z32 buffer at block 64.
  Put(kRegBitbltbuf, 0 | u64{1} << 16 | u64{kPsmCt32} << 24 | u64{64} << 32 | u64{1} << 48 | u64{kPsmZ32} << 56);
  Put(kRegTrxpos, u64{4} << 32 | u64{2} << 48);
  Put(kRegTrxreg, 16 | u64{8} << 32);
  Put(kRegTrxdir, 2);
  for (u32 y = 0; y < 8; ++y)
    for (u32 x = 0; x < 16; ++x) EXPECT_EQ(ReadPixel(kPsmZ32, 64, 1, 4 + x, 2 + y), src[y * 16 + x]);
}

}  // namespace
