// The time attack's record table: the defaults, ranking and insertion of a lap, the
// look-up of an entry and the memory-card save written and read back.
#include "game/app/ta_RecordTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tools/timeattack/TimeAttackFiles.h"

namespace {

std::vector<int> Times(const ta_RecordTable::Entry& entry) {
  std::vector<int> times;
  for (const auto& place : entry.places) times.push_back(place.lap.time);
  return times;
}

TEST(TaRecordTable, DefaultsOfTheTracksAndTheSpareEntry) {
  ta_RecordTable table;
  // Base 41: 1:41, 1:46, 1:51, 1:56, then the base passes a minute: 2:00.
  EXPECT_EQ(Times(table.EntryAt(0)), (std::vector<int>{101000, 106000, 111000, 116000, 120000}));
  // Base 58: 1:58, then 2:00, 2:05, 2:10, 2:15.
  EXPECT_EQ(Times(table.EntryAt(13)), (std::vector<int>{118000, 120000, 125000, 130000, 135000}));
  EXPECT_EQ(table.EntryAt(13).places[2].lap.split1, 125000);
  EXPECT_EQ(table.EntryAt(13).places[2].lap.split2, 125000);
  EXPECT_STRNE(table.EntryAt(0).places[0].name, "");
  // The spare entry is blank.
  const ta_RecordTable::Place& spare = table.EntryAt(ta_RecordTable::kSpareEntry).places[4];
  EXPECT_STREQ(spare.name, "- - - - - - - - - -");
  EXPECT_STREQ(spare.second, "- - - - -");
  EXPECT_EQ(spare.lap.time, 180000);
  EXPECT_EQ(spare.lap.split2, 180000);
}

TEST(TaRecordTable, EntryForTakesTheSpareEntryOutsideTheTracks) {
  ta_RecordTable table;
  ta_RecordTable::Entry* spare = &table.EntryAt(ta_RecordTable::kSpareEntry);
  EXPECT_EQ(table.EntryFor(5, 1), &table.EntryAt(5));
  EXPECT_EQ(table.EntryFor(16, 1), &table.EntryAt(16));
  for (int track : {0, 5, 16}) EXPECT_EQ(table.EntryFor(track, 2), spare);
  EXPECT_EQ(table.EntryFor(17, 1), spare);
  EXPECT_EQ(table.EntryFor(400, 1), spare);
  EXPECT_EQ(table.EntryFor(-1, 1), spare);  // mend: a negative index read before the table
}

TEST(TaRecordTable, RankAndInsertPutATieAfterTheHeldTime) {
  ta_RecordTable table;
  ta_RecordTable::Entry* entry = &table.EntryAt(13);  // 118000 120000 125000 130000 135000
  struct Case {
    int time;
    int rank;
  };
  for (const Case& c : std::vector<Case>{{100, 0}, {117999, 0}, {118000, 1}, {120000, 2}, {134999, 4},
                                         {135000, -1}, {200000, -1}})
    EXPECT_EQ(ta_RecordTable::Rank(entry, c.time), c.rank) << c.time;

  ta_RecordTable::Insert(entry, {120000, 40000, 80000}, "New Driver", "A name far too long for its field");
  EXPECT_EQ(Times(*entry), (std::vector<int>{118000, 120000, 120000, 125000, 130000}));
  EXPECT_STREQ(entry->places[2].name, "New Driver");
  EXPECT_STREQ(entry->places[2].second, "A name far too long");
  EXPECT_EQ(entry->places[2].lap.split1, 40000);
  EXPECT_STRNE(entry->places[1].name, "New Driver");
  // A lap no faster than the fifth changes nothing.
  ta_RecordTable::Insert(entry, {130000, 1, 1}, "Late", "Late");
  EXPECT_EQ(Times(*entry), (std::vector<int>{118000, 120000, 120000, 125000, 130000}));

  // An empty place stops the count, and a lap fills it.
  entry->places[3].lap.time = -1;
  EXPECT_EQ(ta_RecordTable::Rank(entry, 999999), 3);
  ta_RecordTable::Insert(entry, {999999, 0, 0}, "Slow", "Slow");
  EXPECT_EQ(entry->places[3].lap.time, 999999);
}

TEST(TaRecordTable, ABlankEntryRanksUnderThreeMinutesFirst) {
  ta_RecordTable::Entry entry;
  ta_RecordTable::MakeBlank(&entry);
  EXPECT_EQ(ta_RecordTable::Rank(&entry, 0), 0);
  EXPECT_EQ(ta_RecordTable::Rank(&entry, 179999), 0);
  EXPECT_EQ(ta_RecordTable::Rank(&entry, 180000), -1);
  // The target: the fifth's time (modulo an hour) and 30 s, the fifth's splits.
  entry.places[4].lap = {3600000 + 90000, 30000, 60000};
  const ta_LapRecord target = ta_RecordTable::TargetTime(&entry);
  EXPECT_EQ(target.time, 120000);
  EXPECT_EQ(target.split1, 30000);
  EXPECT_EQ(target.split2, 60000);
}

TEST(TaRecordTable, TheSaveReadsBackWhatWasWritten) {
  ta_RecordTable table;
  ta_RecordTable::Insert(table.EntryFor(3, 1), {61005, 20000, 40000}, "Player One", "Vantra");
  table.EntryAt(3).lapCounter = 7;
  const std::int32_t settings[4] = {1, 0, 1, 0};
  std::vector<std::uint8_t> save(ta_RecordTable::kSaveBytes);
  table.WriteSave(settings, save.data());
  ASSERT_EQ(save.size(), 5848u);

  ta_RecordTable other;
  std::int32_t read[4] = {};
  ASSERT_TRUE(other.ReadSave(save.data(), static_cast<int>(save.size()), read));
  EXPECT_EQ(std::memcmp(&other.EntryAt(0), &table.EntryAt(0), sizeof(ta_RecordTable::Entry) * 18), 0);
  EXPECT_EQ(std::vector<int>(read, read + 4), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_STREQ(other.EntryAt(3).places[0].name, "Player One");

  // The tools' writer makes the same layout.
  ASSERT_TRUE(other.ReadSave(timeattack::SampleSaveBytes().data(), 5848, read));
  EXPECT_EQ(other.EntryAt(2).places[1].lap.time, 62100);
  EXPECT_STREQ(other.EntryAt(2).places[1].second, "Team 2");
  EXPECT_EQ(other.EntryAt(ta_RecordTable::kSpareEntry).places[0].lap.time, -1);
}

TEST(TaRecordTable, ADamagedSaveIsRefusedWholeAndNamesAreCut) {
  std::array<timeattack::SaveEntry, 18> entries;
  entries[0].places[0] = {"Intact", "Team", 90000, 30000, 60000};
  std::vector<std::uint8_t> save = timeattack::SaveBytes(entries, {1, 1, 1, 1});
  // The first name runs to the end of its field, with no terminator.
  std::memset(save.data(), 'N', 20);
  std::memset(save.data() + 20, 'S', 20);

  ta_RecordTable table;
  std::int32_t settings[4] = {};
  ASSERT_TRUE(table.ReadSave(save.data(), 5848, settings));
  EXPECT_EQ(std::string(table.EntryAt(0).places[0].name), std::string(19, 'N'));
  EXPECT_EQ(std::string(table.EntryAt(0).places[0].second), std::string(19, 'S'));
  EXPECT_EQ(table.EntryAt(0).places[0].lap.time, 90000);

  // Damaged: short, a lap time below -1, a settings word that is not 0 or 1.
  const ta_RecordTable kept = table;
  std::vector<std::uint8_t> badTime = save;
  badTime[40 + 64 * 2 + 3] = 0x80;  // the third place's time negative
  std::vector<std::uint8_t> badSetting = save;
  badSetting[5832 + 4] = 2;
  for (const auto& bad : {std::vector<std::uint8_t>(save.begin(), save.end() - 1), badTime, badSetting}) {
    std::int32_t untouched[4] = {9, 9, 9, 9};
    EXPECT_FALSE(table.ReadSave(bad.data(), static_cast<int>(bad.size()), untouched));
    EXPECT_EQ(untouched[0], 9);
    EXPECT_EQ(std::memcmp(&kept, &table, sizeof table), 0);
  }
}

}  // namespace
