/*
 * Checks that sys_ArgList keeps its own copies of argv and treats a negative count as empty, and
 * that the Vec3 list, sphere and matrix readers take floats from an io_MemoryStream over a vector
 * of 32-bit words. The fixture maps and clears console memory and starts the heap before each
 * test.
 */
#include "core/system/sys_ArgList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/files/io_MathReaders.h"
#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"

namespace {

class ArgsAndReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
    host::ClearConsoleMemory();
    Mem_StartUp();
  }
  // A stream over the bytes of the given 32-bit words.
  static io_MemoryStream Stream(std::vector<u32>& words) {
    // The length is in bytes, four per word, so {0, F(1)} gives an 8-byte stream.
    return io_MemoryStream(words.data(), static_cast<int>(words.size() * 4), false);
  }
  // Gives the bit pattern of a float so that floats can sit among the count words; memcpy copies
  // the bits without type-punning through pointers.
  static u32 F(float f) {
    u32 w;
    std::memcpy(&w, &f, 4);
    return w;
  }
};

TEST_F(ArgsAndReaders, ArgListKeepsItsOwnCopies) {
  std::string a = "-journal", b = "QRTJ-93842";
  char* argv[] = {a.data(), b.data()};
  sys_ArgList args(2, argv);
  // The source strings change after construction, so the matches below show the list holds its own
  // copies.
  a.assign("xxxxxxxx");
  b.clear();
  ASSERT_EQ(args.Count(), 2);
  EXPECT_STREQ(args.Arg(0), "-journal");
  EXPECT_STREQ(args.Arg(1), "QRTJ-93842");
  sys_ArgList none(-1, nullptr);
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(ArgsAndReaders, Vec3ListsAndSpheres) {
  // The first word is the count, then three floats per vector: two vectors use all six floats, so
  // the list of five is cut to two and nothing is left.
  std::vector<u32> two = {2, F(1), F(2), F(3), F(4), F(5), F(6)};
  io_MemoryStream s2 = Stream(two);
  std::vector<Vec3> list(5, Vec3{9, 9, 9});
  EXPECT_TRUE(io_ReadVec3List(&s2, list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].z, 6.0f);
  EXPECT_EQ(s2.Available(), 0);

  std::vector<u32> zero = {0, F(1)};
  io_MemoryStream s0 = Stream(zero);
  EXPECT_TRUE(io_ReadVec3List(&s0, list));
  EXPECT_TRUE(list.empty());
  // With a count of 0 only the count word is consumed; the 4 bytes left are F(1).
  EXPECT_EQ(s0.Available(), 4) << "nothing read after the count";

  // A count the stream cannot hold empties the list and reads nothing more.
  std::vector<u32> huge = {0x40000000, F(1), F(2), F(3)};
  // 0x40000000 vectors at 12 bytes each are far more than the 12 bytes that follow the count.
  io_MemoryStream sh = Stream(huge);
  list.assign(3, Vec3{});
  EXPECT_FALSE(io_ReadVec3List(&sh, list));
  EXPECT_TRUE(list.empty());

  // A centre of (1, 2, 3) then 3, which the reader stores squared as 9.
  std::vector<u32> sphere = {F(1), F(2), F(3), F(3)};
  io_MemoryStream ss = Stream(sphere);
  Sphere s{};
  EXPECT_TRUE(io_ReadSphere(&ss, s));
  EXPECT_EQ(s.centre.y, 2.0f);
  EXPECT_EQ(s.radiusSquared, 9.0f);

  std::vector<u32> rows = {F(0), F(1), F(2), F(3), F(4), F(5), F(6), F(7)};
  io_MemoryStream sm = Stream(rows);
  // A Matrix33 takes nine floats row by row; the eight given fill up to (2, 1), so (1, 2) holds 5
  // and (2, 2) keeps its zero.
  Matrix33 m{};
  EXPECT_FALSE(io_ReadMatrix33(&sm, m)) << "eight floats are one short";
  EXPECT_EQ(m(1, 2), 5.0f);
  EXPECT_EQ(m(2, 2), 0.0f);
}

}  // namespace
