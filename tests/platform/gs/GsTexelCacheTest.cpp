// The decoded texture levels: a level is decoded again when memory it reads or the
// CLUT colours change, and handed out again unchanged otherwise.
#include "platform/gs/Gs.h"
#include "platform/gs/GsMemory.h"
#include "platform/gs/GsPages.h"
#include "platform/gs/GsState.h"
#include "platform/gs/GsTexelCache.h"
#include "platform/gs/GsTexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace host::gs;
using detail::DecodedLevel;

// A 128 x 128 level at block bp in format psm: 8 pages in PSMCT32, 2 in PSMT8.
detail::TextureUnit Level(std::uint32_t psm, std::uint32_t bp, const std::uint16_t* clut = nullptr) {
  detail::TextureUnit t;
  t.mem = detail::Mem();
  t.psm = psm;
  t.tw = t.th = 7;
  t.tbp[0] = bp;
  t.tbw[0] = 2;
  t.clut = clut;
  return t;
}

// Writes a pixel and marks its page, as a transfer does.
void Write(std::uint32_t psm, std::uint32_t bp, std::uint32_t x, std::uint32_t y, std::uint32_t value) {
  WritePixel(detail::Mem(), psm, bp, 2, x, y, value);
  std::uint32_t byte = PixelAddress(psm, bp, 2, x, y);
  if (psm == kPsmT4) byte >>= 1;
  detail::MarkPageWritten(byte / 8192);
}

std::vector<std::uint32_t> Copy(const std::uint32_t* texels) { return {texels, texels + 128 * 128}; }

TEST(GsTexelCache, WritesInvalidateOnlyTheLevelsWhoseMemoryChanged) {
  Reset();
  const std::uint32_t bp = 0x800;  // 8 pages from page 64
  for (std::uint32_t y = 0; y < 128; ++y)
    for (std::uint32_t x = 0; x < 128; ++x) Write(kPsmCt32, bp, x, y, x | y << 8);
  const detail::TextureUnit t = Level(kPsmCt32, bp);
  const std::uint32_t* first = DecodedLevel(t, 0, nullptr, 0);
  const std::vector<std::uint32_t> before = Copy(first);
  EXPECT_EQ(first[5 * 128 + 3], 3u | 5u << 8);

  // A write in a page the level does not read, or the same value written again in one
  // it reads, leaves it as it was.
  Write(kPsmCt32, bp + 0x100, 0, 0, 0x12345678);
  Write(kPsmCt32, bp, 70, 100, 70 | 100 << 8);
  EXPECT_EQ(DecodedLevel(t, 0, nullptr, 0), first);
  EXPECT_EQ(Copy(first), before);

  // A changed texel in the last page, then in the first: each is seen.
  Write(kPsmCt32, bp, 127, 127, 0xabcdef);
  const std::uint32_t* changed = DecodedLevel(t, 0, nullptr, 0);
  EXPECT_EQ(changed[127 * 128 + 127] & 0xffffff, 0xabcdefu);
  Write(kPsmCt32, bp, 0, 0, 0x111111);
  changed = DecodedLevel(t, 0, nullptr, 0);
  EXPECT_EQ(changed[0] & 0xffffff, 0x111111u);
  EXPECT_EQ(changed[127 * 128 + 127] & 0xffffff, 0xabcdefu);

  // The first picture sent back into the same place: its level is found again.
  Write(kPsmCt32, bp, 127, 127, 127 | 127 << 8);
  Write(kPsmCt32, bp, 0, 0, 0);
  const std::uint32_t* again = DecodedLevel(t, 0, nullptr, 0);
  EXPECT_EQ(again, first);
  EXPECT_EQ(Copy(again), before);
  // And the changed one, in turn, is found too (its differing texel told apart first).
  Write(kPsmCt32, bp, 127, 127, 0xabcdef);
  Write(kPsmCt32, bp, 0, 0, 0x111111);
  EXPECT_EQ(DecodedLevel(t, 0, nullptr, 0), changed);
}

TEST(GsTexelCache, IndexedLevelsFollowTheClutColours) {
  Reset();
  const std::uint32_t bp = 0x1000;
  for (std::uint32_t y = 0; y < 128; ++y)
    for (std::uint32_t x = 0; x < 128; ++x) Write(kPsmT8, bp, x, y, (x + y) & 255);
  std::uint16_t clut[512] = {};
  std::uint32_t lut[256];
  auto setColours = [&](std::uint32_t salt) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      lut[i] = (i * 0x010203u) ^ salt;
      clut[i] = static_cast<std::uint16_t>(lut[i]);
      clut[i + 256] = static_cast<std::uint16_t>(lut[i] >> 16);
    }
  };
  const detail::TextureUnit t = Level(kPsmT8, bp, clut);
  setColours(0);
  const std::uint32_t* first = DecodedLevel(t, 0, lut, 1);
  EXPECT_EQ(first[3 * 128 + 4], lut[7]);

  // Other colours under a new stamp: decoded with them.
  setColours(0x00ff00ff);
  const std::uint32_t* other = DecodedLevel(t, 0, lut, 2);
  EXPECT_EQ(other[3 * 128 + 4], lut[7]);
  EXPECT_NE(other, first);

  // The first colours again, under yet another stamp: the first level comes back.
  setColours(0);
  EXPECT_EQ(DecodedLevel(t, 0, lut, 3), first);
  EXPECT_EQ(first[3 * 128 + 4], lut[7]);
}

TEST(GsTexelCache, LevelsInTopBitsFollowOnlyThoseBits) {
  // A texture in the top bits of 32-bit words shares them with a buffer drawn every
  // frame: writes of the other bits keep its level, writes of its bits are seen.
  struct Case {
    std::uint32_t psm, bits;
  };
  const Case cases[] = {{kPsmT8h, 0xff000000u}, {kPsmT4hl, 0x0f000000u}, {kPsmT4hh, 0xf0000000u}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.psm);
    Reset();
    const std::uint32_t bp = 0x800;
    for (std::uint32_t y = 0; y < 128; ++y)
      for (std::uint32_t x = 0; x < 128; ++x) Write(kPsmCt32, bp, x, y, 0x5a000000u | x | y << 8);
    std::uint16_t clut[512] = {};
    std::uint32_t lut[256];
    for (std::uint32_t i = 0; i < 256; ++i) {
      lut[i] = i * 0x01010101u;
      clut[i] = static_cast<std::uint16_t>(lut[i]);
      clut[i + 256] = static_cast<std::uint16_t>(lut[i] >> 16);
    }
    const detail::TextureUnit t = Level(k.psm, bp, clut);
    const std::uint32_t* first = DecodedLevel(t, 0, lut, 1);
    const std::uint32_t index = (0x5a000000u & k.bits) >> __builtin_ctz(k.bits);
    EXPECT_EQ(first[9 * 128 + 7], lut[index]);

    // Every bit but the texture's written anew: the same level.
    for (std::uint32_t y = 0; y < 128; ++y)
      for (std::uint32_t x = 0; x < 128; ++x)
        Write(kPsmCt32, bp, x, y, (0x5a000000u & k.bits) | (~k.bits & (x * 0x10203u + y * 0x1000000u)));
    EXPECT_EQ(DecodedLevel(t, 0, lut, 1), first);

    // One of its bits written: the texel changes.
    Write(kPsmCt32, bp, 7, 9, 0x5a000000u ^ (k.bits & 0x11000000u));
    const std::uint32_t changed = ((0x5a000000u ^ (k.bits & 0x11000000u)) & k.bits) >> __builtin_ctz(k.bits);
    EXPECT_EQ(DecodedLevel(t, 0, lut, 1)[9 * 128 + 7], lut[changed]);
  }
}

TEST(GsTexelCache, IndexQuadsHoldEachTexelsNeighboursWrappingAtTheEdges) {
  struct Case {
    std::uint32_t psm, mask;
  };
  for (const Case c : {Case{kPsmT8, 255}, Case{kPsmT4, 15}}) {
    SCOPED_TRACE(c.psm);
    Reset();
    const std::uint32_t bp = 0x1000;
    auto index = [&](std::uint32_t x, std::uint32_t y) { return (x * 7 + y * 13 + (x >> 3) * (y >> 2)) & c.mask; };
    for (std::uint32_t y = 0; y < 128; ++y)
      for (std::uint32_t x = 0; x < 128; ++x) Write(c.psm, bp, x, y, index(x, y));
    std::uint16_t clut[512] = {};
    std::uint32_t lut[256] = {};
    const detail::TextureUnit t = Level(c.psm, bp, clut);
    const std::uint32_t* quads = nullptr;
    ASSERT_NE(DecodedLevel(t, 0, lut, 1000, &quads), nullptr);
    ASSERT_NE(quads, nullptr);
    auto expected = [&](std::uint32_t x, std::uint32_t y) {
      const std::uint32_t x1 = (x + 1) & 127, y1 = (y + 1) & 127;
      return index(x, y) | index(x1, y) << 8 | index(x, y1) << 16 | index(x1, y1) << 24;
    };
    for (std::uint32_t y : {0u, 5u, 126u, 127u})
      for (std::uint32_t x : {0u, 9u, 126u, 127u}) EXPECT_EQ(quads[y * 128 + x], expected(x, y)) << x << ", " << y;

    // A changed texel shows in the quads of the level decoded again.
    Write(c.psm, bp, 0, 0, c.mask);
    ASSERT_NE(DecodedLevel(t, 0, lut, 1000, &quads), nullptr);
    EXPECT_EQ(quads[127 * 128 + 127] >> 24, c.mask);
    EXPECT_EQ(quads[0] & 0xff, c.mask);
  }

  // Formats without a CLUT have none.
  Reset();
  const std::uint32_t* quads = nullptr;
  ASSERT_NE(DecodedLevel(Level(kPsmCt32, 0x800), 0, nullptr, 0, &quads), nullptr);
  EXPECT_EQ(quads, nullptr);
}

}  // namespace
