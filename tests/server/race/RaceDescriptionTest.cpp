// The race description's driver list: read from a driver-list file (the whole field on
// the disc, unknown and missing names, damaged and missing files) and who controls each
// entry.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/files/RaceNames.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/net/net_MessageTypes.h"
#include "server/race/info_DriverList.h"
#include "server/race/info_TeamList.h"
#include "server/race/race_DriverList.h"
#include "server/race/info_TrackList.h"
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

// The description as the server sends it and a client rebuilds it: the record's bytes,
// then a reader over them.
std::unique_ptr<race_GrandPrix> RoundTrip(const race_GrandPrix& sent, int* recordLength) {
  static net_Message message;
  message.Clear();
  message.Begin();
  message.WriteType(msg_GrandPrix);
  sent.WriteMessage(message);
  EXPECT_EQ(message.End(), 1);
  std::memcpy(recordLength, message.Area(), 4);
  std::uint8_t* bytes = new std::uint8_t[static_cast<std::size_t>(message.Used())];
  std::memcpy(bytes, message.Area(), static_cast<std::size_t>(message.Used()));
  net_MessageReader reader;
  reader.Take(bytes, message.Used());
  EXPECT_TRUE(reader.NextRecord());
  EXPECT_EQ(reader.ReadType(), msg_GrandPrix);
  auto received = std::make_unique<race_GrandPrix>(reader);
  EXPECT_TRUE(reader.AtRecordEnd());  // every field read, none beyond
  return received;
}

// A race (kind 7) carries its drivers with who controls each; a time attack (kind 9)
// carries none, and the rebuilt description has no list.
TEST(RaceDescription, TheDescriptionMessageRoundTrips) {
  const LooseFiles files = {{"lists/three.txt", "3\nvarga\nnobody\naldana\n"}};
  const host::RunResult run = RunWithRaceData(files, [] {
    info_Track* monza = info_TrackList::Get()->Find("monza");
    race_DriverList* list = new race_DriverList;
    ASSERT_TRUE(list->LoadFile("lists\\three.txt"));
    list->current = 2;
    list->SetController("aldana", 0);
    list->At(2)->player = 1;
    list->At(0)->carId = 17;
    const race_GrandPrix race(monza, list, 53, 5, race_GrandPrix::kRace);
    EXPECT_EQ(race.madeLocally, 1);
    EXPECT_EQ(race.startTime, 0.0f);

    int length = 0;
    const std::unique_ptr<race_GrandPrix> copy = RoundTrip(race, &length);
    // "monza", "varga" and "aldana" take 8 bytes each, the unknown driver's empty name 4.
    EXPECT_EQ(length, 4 + 8 + 4 * 4 + 8 + (8 + 12) + (4 + 12) + (8 + 12));
    EXPECT_EQ(copy->madeLocally, 0);
    EXPECT_EQ(copy->track, monza);
    EXPECT_EQ(copy->laps, 53);
    EXPECT_EQ(copy->players, 1);
    EXPECT_EQ(copy->gameType, 5);
    EXPECT_EQ(copy->kind, race_GrandPrix::kRace);
    ASSERT_NE(copy->drivers, nullptr);
    EXPECT_EQ(copy->drivers->current, 2);
    ASSERT_EQ(copy->drivers->Count(), 3);
    for (int i = 0; i < 3; ++i) {
      const race_DriverEntry* a = list->At(i);
      const race_DriverEntry* b = copy->drivers->At(i);
      EXPECT_EQ(b->driver, a->driver) << i;
      EXPECT_EQ(b->team, a->team) << i;
      EXPECT_EQ(b->controller, a->controller) << i;
      EXPECT_EQ(b->player, a->player) << i;
      EXPECT_EQ(b->carId, a->carId) << i;
    }
    EXPECT_EQ(copy->drivers->At(1)->driver, nullptr);  // the unknown name keeps its place

    race_DriverList* unused = new race_DriverList;
    unused->LoadFile(descriptions::kFullFieldList);
    const race_GrandPrix attack(monza, unused, 25000, 1, race_GrandPrix::kTimeAttack);
    const std::unique_ptr<race_GrandPrix> attackCopy = RoundTrip(attack, &length);
    EXPECT_EQ(length, 4 + 8 + 4 * 4);
    EXPECT_EQ(attackCopy->kind, race_GrandPrix::kTimeAttack);
    EXPECT_EQ(attackCopy->track, monza);
    EXPECT_EQ(attackCopy->drivers, nullptr);
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

}  // namespace
