#include "core/memory/mem_Pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/memory/mem_Heap.h"
#include "core/memory/mem_Memory.h"
#include "platform/mem/ConsoleMemory.h"

namespace {

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
    host::ClearConsoleMemory();
    Mem_StartUp();
  }
};

TEST_F(PoolTest, ServesNextFitAndNeverLetsFreeBlocksTouch) {
  {
    mem_Pool pool("exact");
    pool.Init(1000);
    EXPECT_EQ(pool.FreeBytes(), 980);
    void* p = pool.Alloc(956);  // 976 bytes: the 4 left over stay inside the block
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(host::IsConsoleMemory(p, 956));
    EXPECT_EQ(pool.FreeBytes(), 0);
    EXPECT_EQ(pool.Alloc(0), nullptr);
    pool.Free(p);
    pool.Free(p);  // a second release is ignored
    EXPECT_EQ(pool.FreeBytes(), 980);
    EXPECT_EQ(pool.ReleaseCount(), 1);
    pool.Release();
  }
  {
    mem_Pool pool("too big");
    pool.Init(1000);
    EXPECT_EQ(pool.Alloc(957), nullptr);
    pool.Release();
  }
  mem_Pool pool("three");
  pool.Init(1000);
  void* a = pool.Alloc(10);
  void* b = pool.Alloc(10);
  void* c = pool.Alloc(10);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 32);
  EXPECT_EQ(pool.BlockCount(), 4);
  pool.Free(b);
  pool.Free(a);  // merges with b: one free block in front of c
  EXPECT_EQ(pool.BlockCount(), 3);
  EXPECT_EQ(pool.FreeBytes(), 980 - 32);
  // The rover stands after c, so the next fit goes on from there, then wraps round
  // to the merged block in front of c once the rest is taken.
  void* d = pool.Alloc(800);
  EXPECT_GT(static_cast<char*>(d), static_cast<char*>(c));
  void* e = pool.Alloc(37);  // 64 bytes: exactly the merged block
  EXPECT_EQ(e, a);
  EXPECT_EQ(pool.FirstPool(), &pool);
  pool.Release();
}

TEST(MemoryUtilities, FillAndCopyMoveInTheirOrder) {
  // The direction and width of the moves show with overlapping ranges: byte moves go
  // from the last byte down, wider moves from the front.
  struct Case {
    int dst, src, n;
    const char* result;
  };
  const Case cases[] = {
      {1, 0, 3, "aabcefghijklmnopqrstuvwx"},    // odd: last byte first, like memmove
      {8, 0, 16, "abcdefghabcdefghabcdefgh"},   // 8-aligned: two 8-byte moves from the front
      {4, 0, 8, "abcdabcdabcdmnopqrstuvwx"},    // 4-aligned: 4-byte moves from the front
      {2, 0, 6, "ababababijklmnopqrstuvwx"},    // even: 2-byte moves from the front
  };
  for (const Case& c : cases) {
    alignas(16) char buf[25] = "abcdefghijklmnopqrstuvwx";
    EXPECT_EQ(Mem_Copy(buf + c.dst, buf + c.src, c.n), buf + c.dst);
    EXPECT_STREQ(buf, c.result) << c.dst << " " << c.n;
  }
  alignas(16) unsigned char fill[12];
  std::memset(fill, 0, sizeof fill);
  Mem_Fill(fill, 0x1AB, 8);
  Mem_Fill(fill + 9, 0x7, 3);
  const unsigned char want[12] = {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0, 7, 7, 7};
  EXPECT_EQ(std::memcmp(fill, want, sizeof want), 0);
}

}  // namespace
