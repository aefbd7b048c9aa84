/*
 * Tests how console memory is mapped into the host: a console RAM address is the host pointer
 * itself, and an uncached alias shares the same pages. EePointer resolves only ranges that lie
 * wholly inside a mapped area, and ClearConsoleMemory zeroes main RAM, the scratchpad and the I/O
 * processor's RAM. SetUp maps and clears memory before each test.
 */
#include "platform/mem/ConsoleMemory.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

class ConsoleMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
    host::ClearConsoleMemory();
  }
};

TEST_F(ConsoleMemoryTest, ConsoleAddressIsTheHostPointerAndAliasSharesPages) {
  auto* cached = static_cast<std::uint32_t*>(host::EePointer(0x00200000, 4));
  auto* uncached = static_cast<std::uint32_t*>(host::EePointer(0x30200000, 4));
  // The cached address and the host pointer are numerically equal, so no translation is needed.
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(cached), 0x00200000u);
  ASSERT_NE(uncached, nullptr);
  *cached = 0x12345678;
  EXPECT_EQ(*uncached, 0x12345678u);
  *uncached = 0xcafef00d;
  EXPECT_EQ(*cached, 0xcafef00du);
  EXPECT_EQ(host::EeAddress(cached), 0x00200000u);
}

TEST_F(ConsoleMemoryTest, ResolvesOnlyInsideMappedRanges) {
  struct Case {
    host::ee_addr addr;
    std::uint32_t size;
    bool inside;
  };
  // RAM ends at 0x02000000, so 0x01fffff0 works with 16 bytes but not 17; the scratchpad spans
  // 0x4000 bytes from 0x70000000; a range past 0xffffffff must not wrap back to a valid low
  // address.
  const Case cases[] = {
      {0x00100000, 16, true},        // first usable byte
      {0x000ffff0, 16, false},       // console kernel area
      {0x01fffff0, 16, true},        // last quadword of RAM
      {0x01fffff0, 17, false},       // runs past the end
      {0x02000000, 1, false},        // past RAM
      {0x31fffff0, 16, true},        // end of the uncached alias
      {0x10200000, 4, false},        // not an alias we map
      {0x70000000, 0x4000, true},    // the whole scratchpad
      {0x70003ff0, 32, false},       // past the scratchpad
      {0xfffffff0, 0x20, false},     // wraps around 32 bits
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::EePointer(c.addr, c.size) != nullptr, c.inside) << std::hex << c.addr;
  int onStack = 0;
  // A host stack address has no console address, and 0 is returned for it.
  EXPECT_EQ(host::EeAddress(&onStack), 0u);
  EXPECT_FALSE(host::IsConsoleMemory(&onStack, sizeof onStack));
}

TEST_F(ConsoleMemoryTest, ClearGivesZeroedMemory) {
  std::memset(host::EePointer(0x00300000, 64), 0xab, 64);
  std::memset(host::EePointer(0x70000000, 64), 0xab, 64);
  host::IopRam()[100] = 7;
  host::ClearConsoleMemory();
  const auto* ram = static_cast<const unsigned char*>(host::EePointer(0x00300000, 64));
  const auto* spr = static_cast<const unsigned char*>(host::EePointer(0x70000000, 64));
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(ram[i], 0);
    ASSERT_EQ(spr[i], 0);
  }
  EXPECT_EQ(host::IopRam()[100], 0);
  // A range running 4 bytes past the end of I/O processor RAM resolves to null.
  EXPECT_EQ(host::IopPointer(host::kIopRamSize - 4, 8), nullptr);
}

}  // namespace
