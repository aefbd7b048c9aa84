// Streams over memory: the memory stream and the substream.
#include <gtest/gtest.h>

#include <numeric>

#include "core/files/io_MemoryStream.h"
#include "core/files/io_SubStream.h"
#include "tests/core/TestStreams.h"

namespace {

// Each byte equals its own position, so a byte that is read shows where the stream was.
std::vector<u8> Counting(int n) {
  std::vector<u8> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// Seek origin 0 counts from the start, 1 from the current position and 2 back from the end. After
// one byte has been read, Seek(3, 2) lands at position 7 with 3 bytes left. Reading 7 moves to 8,
// and Seek(-2, 1) returns to 6.
TEST(io_MemoryStream, SeeksFromEitherEndAndReadsInOrder) {
  std::vector<u8> bytes = Counting(10);
  io_MemoryStream s(bytes.data(), 10, false);
  EXPECT_EQ(s.ReadByte(), 0);
  s.Seek(3, 2);
  EXPECT_EQ(s.Available(), 3);
  EXPECT_EQ(s.ReadByte(), 7);
  s.Seek(-2, 1);
  EXPECT_EQ(s.ReadByte(), 6);
  s.Seek(2, 0);
  u8 four[4];
  s.Read(four, 4);
  EXPECT_EQ(std::vector<u8>(four, four + 4), (std::vector<u8>{2, 3, 4, 5}));
  const u8* next = nullptr;
  EXPECT_EQ(s.Map(&next), 0) << "a memory stream is not read in place";
  EXPECT_EQ(s.Date(), nullptr);
}

// The stream covers only five of the six bytes. Reading 5 bytes from position 3 yields 3 and 4,
// then zeros for the three missing bytes. out[5] keeps 0xAA, so Read writes exactly the count
// asked for. Seeks out of range stop at the bounds: -100 from the current position lands at the
// start, 100 from the start at the end, and 100 back from the end at the start.
TEST(io_MemoryStream, ReadsPastTheEndGiveZerosAndStayInside) {
  std::vector<u8> bytes = Counting(6);
  io_MemoryStream s(bytes.data(), 5, false);  // the sixth byte is not the stream's
  s.Seek(3, 0);
  u8 out[6];
  std::memset(out, 0xAA, sizeof out);
  s.Read(out, 5);
  EXPECT_EQ(std::vector<u8>(out, out + 6), (std::vector<u8>{3, 4, 0, 0, 0, 0xAA}));
  EXPECT_EQ(s.Available(), 0);
  EXPECT_EQ(s.ReadByte(), 0);
  s.Seek(-100, 1);
  EXPECT_EQ(s.Available(), 5);
  s.Seek(100, 0);
  EXPECT_EQ(s.Available(), 0);
  s.Seek(100, 2);
  EXPECT_EQ(s.Available(), 5);
}

// The first allocation and free set up both heaps, so the baseline excludes that setup. With
// ownership set to true, deleting the stream must free the block, which brings the two heap totals
// back to the baseline.
TEST(io_MemoryStream, AnOwnedBlockGoesWithTheStream) {
  UseConsoleHeap();
  Mem_Free(Mem_Alloc(100));  // both heaps set up
  const int before = Mem_GlobalHeap().AllocatedBytes() + Mem_SmallHeap().AllocatedBytes();
  void* block = Mem_Alloc(100);
  delete new io_MemoryStream(block, 100, true);
  EXPECT_EQ(Mem_GlobalHeap().AllocatedBytes() + Mem_SmallHeap().AllocatedBytes(), before);
}

// The window covers 100 bytes starting from wherever the inner stream stood, here position 20.
// Seek(10, 2) leaves 10 bytes in the window, so the window is at 90, the inner stream at 110 with
// 90 bytes left, and the next byte is 110. After the one-step seek back and a reread, 9 window
// bytes remain.
TEST(io_SubStream, IsAWindowOverItsInnerStream) {
  std::vector<u8> bytes = Counting(200);
  io_MemoryStream inner(bytes.data(), 200, false);
  inner.Seek(20, 0);
  {
    io_SubStream sub(&inner, 100);
    u8 forty[40];
    sub.Read(forty, 40);
    EXPECT_EQ(forty[0], 20);
    EXPECT_EQ(sub.Available(), 60);
    sub.Seek(10, 2);  // skips 50 bytes of the inner stream
    EXPECT_EQ(sub.Available(), 10);
    EXPECT_EQ(inner.Available(), 200 - 20 - 90);
    EXPECT_EQ(sub.ReadByte(), 110);
    sub.Seek(-1, 1);
    EXPECT_EQ(sub.ReadByte(), 110);
    sub.Seek(5, 0);  // from the start: nothing
    // Seek from the start moved nothing, so 9 bytes remain.
    EXPECT_EQ(sub.Available(), 9);
    // Past the window: the inner stream is not read beyond it, zeros come instead.
    u8 tail[12];
    sub.Read(tail, 12);
    // The 9 remaining bytes run 111 to 119. From tail[9] on, Read fills zeros.
    EXPECT_EQ(tail[8], 119);
    EXPECT_EQ(tail[9], 0);
    EXPECT_EQ(sub.Available(), 0);
    EXPECT_EQ(sub.ReadByte(), 0);
    sub.Seek(50, 1);
    EXPECT_EQ(sub.Available(), 0);
  }
  // The inner stream was read up to window end 20 + 100, so its next byte is 120.
  EXPECT_EQ(inner.ReadByte(), 120) << "the window leaves the inner stream where it ended";
}

}  // namespace
