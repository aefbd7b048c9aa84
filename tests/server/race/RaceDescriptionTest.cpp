// The race description's driver list: read from a driver-list file (the whole field on
// the disc, unknown and missing names, damaged and missing files) and who controls each
// entry.
#include <gtest/gtest.h>

#include "core/files/RaceNames.h"
#include "server/race/info_DriverList.h"
#include "server/race/info_TeamList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "tests/server/race/RaceDataDisc.h"

namespace {

TEST(RaceDescription, TheFullFieldListGivesEveryDriverWithTeamAndNoCar) {
  const host::RunResult run = RunWithRaceData({}, [] {
    race_DriverList list;
    ASSERT_TRUE(list.LoadFile(descriptions::kFullFieldList));
    ASSERT_EQ(list.Count(), names::kDriverCount);
    EXPECT_STREQ(list.FileName(), descriptions::kFullFieldList);
    for (int i = 0; i < list.Count(); ++i) {
      const race_DriverEntry* entry = list.At(i);
      ASSERT_NE(entry->driver, nullptr);
      EXPECT_STREQ(entry->driver->name, names::kDrivers[i].name);
      EXPECT_EQ(entry->team, info_TeamList::Get()->Find(names::kTeams[names::kDrivers[i].team]));
      EXPECT_EQ(entry->controller, -1);
      EXPECT_EQ(entry->player, -1);
      EXPECT_EQ(entry->carId, -1);
    }
    list.SetController("Varga", 0);  // case counts
    EXPECT_EQ(list.At(21)->controller, -1);
    list.SetController("varga", 0);
    EXPECT_EQ(list.At(21)->controller, 0);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

// Unknown names keep their place with no driver; a count beyond the names gives entries
// with empty names. A missing file, or a count no grid can hold, is an error that adds
// nothing.
TEST(RaceDescription, DriverListFilesAndTheirFaults) {
  const LooseFiles files = {
      {"lists/mixed.txt", "4\nALDANA\nnobody\nvarga\n"},
      {"lists/huge.txt", "2000000000\naldana\n"},
      {"lists/negative.txt", "-2\naldana\n"},
  };
  const host::RunResult run = RunWithRaceData(files, [] {
    race_DriverList list;
    ASSERT_TRUE(list.LoadFile("lists\\mixed.txt"));
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.At(0)->driver, info_DriverList::Get()->Find("aldana"));
    EXPECT_EQ(list.At(1)->driver, nullptr);
    EXPECT_EQ(list.At(1)->team, nullptr);
    EXPECT_EQ(list.At(2)->driver, info_DriverList::Get()->Find("varga"));
    EXPECT_EQ(list.At(3)->driver, nullptr);  // the fourth name is missing

    for (const char* bad : {"lists\\missing.txt", "lists\\huge.txt", "lists\\negative.txt"}) {
      EXPECT_FALSE(list.LoadFile(bad)) << bad;
      EXPECT_EQ(list.Count(), 4) << bad;
      EXPECT_STREQ(list.FileName(), "lists\\mixed.txt");
    }
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

}  // namespace
