// UNPACK into VU1 data memory: formats, write cycles, masks, modes and the relative
// flag, each case fed to VIF1 as a VIF code stream.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "platform/gif/Gif.h"
#include "platform/vif/Vif.h"
#include "platform/vu/Vu.h"

namespace {

using host::vu::Vu1;

// Returns a float's bit pattern, so row values and expected lanes can sit among the 32-bit stream
// words.
std::uint32_t F(float f) { return std::bit_cast<std::uint32_t>(f); }

// One quadword to check after the stream: its VU1 data address and the four 32-bit lanes it must
// hold.
struct Expect {
  std::uint32_t address;
  std::uint32_t w[4];
};

// A named stream and the quadwords it must leave; quadwords not listed are not checked.
struct Case {
  const char* name;
  std::vector<std::uint32_t> stream;  // VIF codes and data, starting a quadword
  std::vector<Expect> expect;
};

TEST(VifUnpack, WritesVu1DataMemoryAsEachModeSays) {
  // Memory is filled with this before each case, so an expected kGarbage proves that a quadword
  // was skipped or write-protected rather than written.
  const std::uint32_t kGarbage = 0xdeadbeef;
  const Case cases[] = {
      {"V4-32, cycle 4/4",
       {0x01000404, 0x6c020000 | 5, 1, 2, 3, 4, 5, 6, 7, 8},
       {{5, {1, 2, 3, 4}}, {6, {5, 6, 7, 8}}}},
      {"V3-32 with skipping write WL 1 / CL 3: w is the next element, 0 past the data",
       {0x01000103, 0x68020010, 1, 2, 3, 4, 5, 6},
       {{16, {1, 2, 3, 4}}, {17, {kGarbage, kGarbage, kGarbage, kGarbage}}, {19, {4, 5, 6, 0}}}},
      {"V3-32, cycle 1/1: the last vector's w is 0 past the data",
       {0x01000101, 0x68020000, 1, 2, 3, 4, 5, 6},
       {{0, {1, 2, 3, 4}}, {1, {4, 5, 6, 0}}}},
      {"V2-32 repeats x and y", {0x01000404, 0x64010000, 7, 9}, {{0, {7, 9, 7, 9}}}},
      {"S-32 fills every word", {0x01000404, 0x60010000, 42}, {{0, {42, 42, 42, 42}}}},
      {"V4-8 signed", {0x01000404, 0x6e010000, 0x80ff017f}, {{0, {0x7f, 1, 0xffffffff, 0xffffff80}}}},
      {"V4-8 unsigned (USN)", {0x01000404, 0x6e014000, 0x80ff017f}, {{0, {0x7f, 1, 0xff, 0x80}}}},
      {"V4-16 signed", {0x01000404, 0x6d010000, 0xffff0001, 0x80007fff}, {{0, {1, 0xffffffff, 0x7fff, 0xffff8000}}}},
      {"V4-5", {0x01000404, 0x6f010000, 0x0000fc1f}, {{0, {0xf8, 0, 0xf8, 0x80}}}},
      {"mask: w from the row register (STMASK 0x40404040, STROW 1.0)",
       {0x30000000, F(1.0f), F(1.0f), F(1.0f), F(1.0f), 0x20000000, 0x40404040, 0x01000404, 0x78010000, 1, 2, 3},
       {{0, {1, 2, 3, F(1.0f)}}}},
      {"mask: column register by cycle position, write protection keeps memory",
       {0x31000000, 10, 11, 12, 13, 0x20000000, 0xc0c080c0, 0x01000404, 0x7c020000, 1, 2, 3, 4, 5, 6, 7, 8},
       {{0, {1, 2, 3, kGarbage}}, {1, {5, 6, 7, 11}}}},
      {"filling write CL 1 / WL 2: the fill takes the next element without consuming it",
       {0x01000201, 0x6c040000, 1, 2, 3, 4, 5, 6, 7, 8},
       {{0, {1, 2, 3, 4}}, {1, {5, 6, 7, 8}}, {2, {5, 6, 7, 8}}, {3, {0, 0, 0, 0}}}},
      {"offset mode adds the row register",
       {0x30000000, 100, 200, 300, 400, 0x05000001, 0x01000404, 0x6c010000, 1, 2, 3, 4},
       {{0, {101, 202, 303, 404}}}},
      {"difference mode accumulates in the row register",
       {0x30000000, 0, 0, 0, 0, 0x05000002, 0x01000404, 0x6c020000, 1, 2, 3, 4, 1, 1, 1, 1},
       {{0, {1, 2, 3, 4}}, {1, {2, 3, 4, 5}}}},
      {"relative flag adds TOPS (BASE 639, OFFSET 200: TOPS = BASE)",
       {0x0300027f, 0x020000c8, 0x01000404, 0x6c018002, 1, 2, 3, 4},
       {{641, {1, 2, 3, 4}}}},
      {"addresses wrap at the end of data memory", {0x01000404, 0x6c0203ff, 1, 2, 3, 4, 5, 6, 7, 8},
       {{1023, {1, 2, 3, 4}}, {0, {5, 6, 7, 8}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Memory is filled only after the resets, so that nothing the resets do can overwrite the
    // fill.
    host::vu::ResetVectorUnits();
    host::vif::ResetVifs();
    for (std::uint32_t a = 0; a < host::vu::kVu1DataQwords; ++a) {
      for (int e = 0; e < 4; ++e) Vu1().Data(a).w[e] = kGarbage;
    }
    // The cases are const, so the padding goes on a copy; Push takes its length in words.
    std::vector<std::uint32_t> stream = c.stream;
    while (stream.size() % 4) stream.push_back(0);  // NOP padding
    host::vif::Vif1().Push(stream.data(), stream.size(), 0);
    // The stream must end between commands: an UNPACK that had been fed fewer words than it needs
    // would leave VIF1 inside it.
    EXPECT_FALSE(host::vif::Vif1().MidCommand());
    for (const Expect& e : c.expect) {
      for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(Vu1().Data(e.address).w[lane], e.w[lane]) << "quadword " << e.address << " lane " << lane;
      }
    }
  }
}

// An UNPACK whose data arrives in two pushes (a DMA tag boundary) gives the same result.
TEST(VifUnpack, DataSplitAcrossPushes) {
  host::vu::ResetVectorUnits();
  host::vif::ResetVifs();
  // NOP, STCYCL WL 4 / CL 4, NOP, then UNPACK V4-32 of 2 quadwords to address 0, which needs the 8
  // words sent later.
  const std::uint32_t first[4] = {0, 0x01000404, 0, 0x6c020000};
  const std::uint32_t second[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  host::vif::Vif1().Push(first, 4, 0);
  // The UNPACK has been read but none of its data has, so VIF1 is still inside it.
  EXPECT_TRUE(host::vif::Vif1().MidCommand());
  host::vif::Vif1().Push(second, 4, 0);
  host::vif::Vif1().Push(second + 4, 4, 0);
  EXPECT_FALSE(host::vif::Vif1().MidCommand());
  // Lane 3 of quadword 1 is the eighth data word, which comes from the last push.
  EXPECT_EQ(Vu1().Data(1).w[3], 8u);
}

}  // namespace

// Unmasked UNPACKs in mode 0 store vectors as read; the same UNPACK masked with MASK 0
// (every element from the data) goes element by element through the mask. Both must
// leave the same data memory, byte for byte, for every format and write cycle,
// including data that ends mid-vector and addresses that wrap.
TEST(VifUnpack, PlainUnpackMatchesMaskedZeroForEveryCycle) {
  // CL and WL as STCYCL takes them; a WL of 0 counts as 256.
  struct Cycle {
    std::uint32_t cl, wl;
  };
  // The list covers equal counts, skipping (CL above WL), filling (CL below WL) and WL 0.
  const Cycle cycles[] = {{4, 4}, {3, 1}, {4, 1}, {4, 2}, {7, 3}, {1, 2}, {2, 4}, {1, 3}, {8, 0}};
  const std::uint32_t nums[] = {1, 5, 13};
  // A fixed-seed linear congruential generator, so every run gets the same data; each combination
  // draws its data once and hands it to both runs.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  // Fills each quadword with 0xdeadbeef ^ address, so a write to the wrong address changes the
  // image. The masked run sets bit 28 (0x10000000) of the UNPACK code, as 0x78 against 0x68 does
  // in the cases above. The whole of data memory is returned for comparison.
  auto run = [](std::uint32_t cycle, std::uint32_t code, const std::vector<std::uint32_t>& data, bool masked) {
    host::vu::ResetVectorUnits();
    host::vif::ResetVifs();
    for (std::uint32_t a = 0; a < host::vu::kVu1DataQwords; ++a) {
      for (int e = 0; e < 4; ++e) Vu1().Data(a).w[e] = 0xdeadbeef ^ a;
    }
    // STCYCL with the cycle, STMASK followed by a mask word of 0, then the UNPACK.
    std::vector<std::uint32_t> stream = {0x01000000 | cycle, 0x20000000, 0, masked ? code | 0x10000000u : code};
    stream.insert(stream.end(), data.begin(), data.end());
    while (stream.size() % 4) stream.push_back(0);
    host::vif::Vif1().Push(stream.data(), stream.size(), 0);
    EXPECT_FALSE(host::vif::Vif1().MidCommand());
    std::vector<std::uint32_t> memory;
    for (std::uint32_t a = 0; a < host::vu::kVu1DataQwords; ++a) {
      for (int e = 0; e < 4; ++e) memory.push_back(Vu1().Data(a).w[e]);
    }
    return memory;
  };
  for (const Cycle& c : cycles) {
    for (std::uint32_t format = 0; format < 16; ++format) {
      const std::uint32_t vn = format >> 2, vl = format & 3;
      if (vl == 3 && vn != 3) continue;  // only V4-5 exists among the 5-bit formats
      for (const std::uint32_t num : nums) {
        for (const std::uint32_t addr : {0u, 1019u}) {
          SCOPED_TRACE(testing::Message() << "CL " << c.cl << " WL " << c.wl << " vn " << vn << " vl " << vl
                                          << " num " << num << " addr " << addr);
          const std::uint32_t wl = c.wl == 0 ? 256 : c.wl;
          // With CL >= WL every written vector is read. When filling, only CL of each WL writes
          // read data. Example: CL 2, WL 4, num 5 gives 2 * 1 + min(1, 2) = 3 vectors.
          const std::uint32_t vectors = c.cl >= wl ? num : c.cl * (num / wl) + std::min(num % wl, c.cl);
          // V4-5 takes 2 bytes a vector; the other formats take vn + 1 elements of 4, 2 or 1
          // bytes. Example: V3-16 (vn 2, vl 1) takes 3 * 2 = 6 bytes.
          const std::uint32_t bytes = vectors * (vl == 3 ? 2 : (vn + 1) * (4u >> vl));
          // Rounded up to whole words, so the data can end inside a vector.
          std::vector<std::uint32_t> data((bytes + 3) / 4);
          for (std::uint32_t& w : data) w = next();
          // UNPACK code 0x60 with the format in the low four bits of the command byte, num in bits
          // 16-23 and the address in the low bits. Address 1019 with num 13 runs past quadword
          // 1023, so the wrap is covered.
          const std::uint32_t code = (0x60u | format) << 24 | num << 16 | addr;
          // WL goes in bits 8-15 and CL in the low byte, as in 0x01000404 for WL 4 / CL 4 above.
          const std::uint32_t cycle = c.wl << 8 | c.cl;
          EXPECT_EQ(run(cycle, code, data, false), run(cycle, code, data, true));
        }
      }
    }
  }
}
