// Solid shapes: the default box, the file's bounds and points, damaged files, and the
// cache that shares shapes by name.
#include "server/physics/col_SolidShape.h"

#include <gtest/gtest.h>

#include "core/files/io_MemoryStream.h"
#include "server/physics/col_SolidCache.h"
#include "server/race/Server_StartUp.h"
#include "tests/core/TestDisc.h"
#include "tools/track/SolidShapeWriter.h"

namespace {

// Reads the bytes into an existing shape through a memory stream over the vector's own buffer, so
// the vector must outlive the call; returns what the shape's reader returns.
bool ReadShape(col_SolidShape& shape, const std::vector<std::uint8_t>& bytes) {
  io_MemoryStream stream(const_cast<std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), false);
  return shape.Read(&stream, "test");
}

TEST(col_SolidShape, TheDefaultShapeIsABoxOfCorners) {
  const col_SolidShape box;
  EXPECT_EQ(box.Minimum().x, -0.3f);
  EXPECT_EQ(box.Maximum().z, 0.3f);
  ASSERT_EQ(box.PointCount(), 8);
  // Corners are ordered with x changing slowest and z fastest, so index 5 (binary 101) is {1, -1,
  // 1}, each scaled by 0.3.
  const float expected[8][3] = {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1},
                                {1, -1, -1},  {1, -1, 1},  {1, 1, -1},  {1, 1, 1}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(box.Point(i).x, expected[i][0] * 0.3f) << i;
    EXPECT_EQ(box.Point(i).y, expected[i][1] * 0.3f) << i;
    EXPECT_EQ(box.Point(i).z, expected[i][2] * 0.3f) << i;
    EXPECT_EQ(box.Point(i).w, 1.0f);
  }
}

TEST(col_SolidShape, ReadsBoundsAsGivenAndRefusesDamage) {
  col_SolidShape shape;
  // The bounds do not hold the points: they are kept as the file has them.
  ASSERT_TRUE(ReadShape(shape, track::SolidShapeBytes({-1, -2, -3}, {1, 2, 3}, {{5, 6, 7}, {-8, 0, 0.5f}})));
  EXPECT_EQ(shape.Minimum().y, -2.0f);
  EXPECT_EQ(shape.Maximum().z, 3.0f);
  EXPECT_EQ(shape.Minimum().w, 1.0f);
  ASSERT_EQ(shape.PointCount(), 2);
  EXPECT_EQ(shape.Point(1).x, -8.0f);
  EXPECT_EQ(shape.Point(1).w, 1.0f);

  // A valid one-point file is the base for the damage cases; the byte at offset 28 is treated as
  // the point count.
  std::vector<std::uint8_t> big = track::SolidShapeBytes({0, 0, 0}, {1, 1, 1}, {{1, 1, 1}});
  big[28] = 2;  // two points counted, one present
  // The two refusals are a count larger than the points present and the same file cut to its first
  // 20 bytes.
  const std::vector<std::uint8_t> damaged[] = {big, std::vector<std::uint8_t>(big.begin(), big.begin() + 20)};
  for (const auto& bytes : damaged) {
    EXPECT_FALSE(ReadShape(shape, bytes));
    // A refused read leaves the shape as the last good read left it: two points and a minimum y of
    // -2.
    EXPECT_EQ(shape.PointCount(), 2);
    EXPECT_EQ(shape.Minimum().y, -2.0f);
  }

  ASSERT_TRUE(ReadShape(shape, track::SolidShapeBytes({-1, -1, -1}, {1, 1, 1}, {})));
  EXPECT_EQ(shape.PointCount(), 0);
  EXPECT_EQ(shape.Maximum().x, 1.0f);
}

// Counts the file opens reported by the observer installed in the cache test.
int s_Opens = 0;

TEST(col_SolidCache, SharesShapesByNameAndRemembersMissingOnes) {
  iso::Tree disc;
  disc.AddFile("cars/test/test_body.sld", track::SolidShapeBytes({-1, -1, -1}, {1, 1, 1}, {{0, 0, 0}}));
  disc.AddFile("cars/test/test_nose.sld", std::vector<std::uint8_t>(12, 0));  // damaged
  host::RunResult r = RunWithDisc(disc, [] {
    Server_StartUp();
    fs_FileSystem::Get().SetObserver([](const char*) { ++s_Opens; });
    col_SolidCache* cache = col_SolidCache::Get();
    col_SolidShape* a = cache->Acquire("cars\\test\\test_body");
    // The same name in other letter cases resolves to the same cached shape and adds a second use.
    col_SolidShape* b = cache->Acquire("CARS\\Test\\TEST_BODY");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache->EntryAt(0).useCount, 2);

    const int opens = s_Opens;
    EXPECT_EQ(cache->Acquire("cars\\test\\test_ffin"), nullptr);
    EXPECT_EQ(cache->Acquire("cars\\test\\test_ffin"), nullptr);
    // The second lookup of the missing shape opens nothing, because the first failure is kept as
    // an entry.
    EXPECT_EQ(s_Opens, opens + 1);
    EXPECT_EQ(cache->Acquire("cars\\test\\test_nose"), nullptr);

    cache->Release(a);
    EXPECT_EQ(cache->EntryAt(0).useCount, 1);
    cache->Release(b);
    // Releasing the body's last use drops its entry, leaving only the entries for the missing and
    // the damaged files.
    EXPECT_EQ(cache->Count(), 2);  // the two remembered failures
    col_SolidShape* c = cache->Acquire("cars\\test\\test_body");
    col_SolidCache::Destroy();
    col_SolidCache::Get()->Release(c);  // after the cache's end: nothing happens
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
