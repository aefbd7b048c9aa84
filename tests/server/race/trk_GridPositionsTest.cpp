// Position sets: the entries of a file, a short file, reloading and a missing file.
#include "server/race/trk_GridPositions.h"

#include <gtest/gtest.h>

#include "core/files/io_MemoryStream.h"
#include "server/race/Server_StartUp.h"
#include "server/race/trk_CameraPositions.h"
#include "tests/core/TestDisc.h"
#include "tools/track/PositionSetWriter.h"

namespace {

// Entry i is {i, 1, -i, 0.5·i}, so entry 23 reads back as x 23, z -23 and heading 11.5, values
// that tell one entry from another.
std::vector<track::Position> Positions(int n) {
  std::vector<track::Position> out;
  for (int i = 0; i < n; ++i) out.push_back({float(i), 1.0f, -float(i), 0.5f * float(i)});
  return out;
}

TEST(trk_GridPositions, ReadsTheEntriesOfTheFileAndOnlyThose) {
  iso::Tree disc;
  disc.AddFile("tracks/grids/t_grid.pos", track::PositionSetBytes(Positions(24)));
  disc.AddFile("tracks/grids/t_pits.pos", track::PositionSetBytes({}));
  std::vector<std::uint8_t> shortFile = track::PositionSetBytes(Positions(3));
  // Byte 4 carries the entry count: five are claimed but only three are written, and the camera
  // set below must still come back with exactly three.
  shortFile[4] = 5;  // five counted, three present
  disc.AddFile("tracks/grids/t_cameras.pos", shortFile);
  host::RunResult r = RunWithDisc(disc, [] {
    Server_StartUp();
    trk_GridPositions grid("t", "grid");
    EXPECT_STREQ(grid.GetName(), "t_grid");
    EXPECT_STREQ(grid.GetPath(), "tracks\\grids\\t_grid.pos");
    ASSERT_EQ(grid.Count(), 24);
    EXPECT_EQ(grid.At(23).x, 23.0f);
    EXPECT_EQ(grid.At(23).z, -23.0f);
    EXPECT_EQ(grid.At(23).heading, 11.5f);
    // An empty file yields an empty set, and a name with no file behind it reads as zero entries,
    // with Load returning 0.
    EXPECT_EQ(trk_GridPositions("t", "pits").Count(), 0);
    trk_GridPositions missing("t", "none");
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_EQ(missing.Load(), 0);
    // The camera set with variant 7 is read from the short file, so its count of 3 shows that only
    // the entries actually present are kept.
    trk_CameraPositions cameras("t", 7);
    EXPECT_EQ(cameras.GetVariant(), 7);
    ASSERT_EQ(cameras.Count(), 3);
    EXPECT_EQ(cameras.At(2).x, 2.0f);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(trk_GridPositions, ReloadingAShorterFileShrinksTheSet) {
  iso::Tree disc;
  disc.AddFile("tracks/grids/t_grid.pos", track::PositionSetBytes(Positions(6)));
  host::RunResult r = RunWithDisc(disc, [] {
    Server_StartUp();
    trk_GridPositions grid("t", "grid");
    EXPECT_EQ(grid.Count(), 6);
    const std::vector<std::uint8_t> two = track::PositionSetBytes(Positions(2));
    io_MemoryStream stream(const_cast<std::uint8_t*>(two.data()), static_cast<int>(two.size()), false);
    // Reading into a set that already holds six entries replaces them rather than appending, so
    // the count drops to 2.
    EXPECT_TRUE(grid.Read(&stream, "two"));
    EXPECT_EQ(grid.Count(), 2);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
