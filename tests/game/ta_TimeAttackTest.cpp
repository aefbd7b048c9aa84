// The time attack's judgement of a lap against the run's best and the records, the
// code challenge's texts and the lap board's time line.
#include "game/app/ta_TimeAttack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/ta_Boards.h"

namespace {

TEST(TaTimeAttack, ALapIsJudgedAgainstTheRunsBestAndTheRecords) {
  ta_RecordTable table;
  const ta_RecordEntry* entry = &table.EntryAt(13);  // 1:58, 2:00, 2:05, 2:10, 2:15
  struct Case {
    const char* what;
    int lap;
    bool first;
    int best;  // the run's best before the lap
    int text;
    int difference;
    int insert;
    int bestAfter;
  };
  const std::vector<Case> cases = {
      {"a first lap slower than every record shows its own time", 150000, true, 165000, 86, 150000, 0, 150000},
      {"a first lap among the records", 119000, true, 165000, 81, 119000, 1, 119000},
      {"a later lap among the records", 124000, false, 126000, 82, -2000, 1, 124000},
      {"a faster lap outside the records", 136000, false, 140000, 85, -4000, 0, 136000},
      {"a slower lap outside the records", 141000, false, 140000, 86, 1000, 0, 140000},
      {"a tie with the fifth record stays out", 135000, false, 140000, 85, -5000, 0, 135000},
  };
  for (const Case& c : cases) {
    ta_LapRecord best{c.best, 1, 2};
    int bestRank = ta_TimeAttack::kNoRank;
    const ta_TimeAttack::LapVerdict v =
        ta_TimeAttack::JudgeLap(entry, c.lap, {c.lap, 3, 4}, c.first, best, bestRank);
    EXPECT_EQ(v.text, c.text) << c.what;
    EXPECT_EQ(v.difference, c.difference) << c.what;
    EXPECT_EQ(v.insert, c.insert) << c.what;
    EXPECT_EQ(best.time, c.bestAfter) << c.what;
    EXPECT_EQ(bestRank != ta_TimeAttack::kNoRank, c.insert == 1) << c.what;
  }
}

TEST(TaTimeAttack, ChallengeTextsAndTheLapBoardsTime) {
  char text[32];
  ta_TimeAttack::FormatChallengeTime(61005, text, sizeof text);
  EXPECT_STREQ(text, "01:01.005");
  ta_TimeAttack::FormatChallengeTime(659050, text, sizeof text);
  EXPECT_STREQ(text, "10:59.050");
  // A best lap of five minutes or more earns no code.
  char code[9];
  ta_TimeAttack::MakeCodeText({300000, 0, 0}, 3, code);
  EXPECT_STREQ(code, "AAAAAAAA");
  ta_TimeAttack::MakeCodeText({3600000 + 300000, 0, 0}, 3, code);
  EXPECT_STREQ(code, "AAAAAAAA");

  ta_LapBoard::FormatTime(-1234, 1, text, sizeof text);
  EXPECT_STREQ(text, "- 00.01:234");
  ta_LapBoard::FormatTime(61005, 1, text, sizeof text);
  EXPECT_STREQ(text, "01.01:005");
  ta_LapBoard::FormatTime(61005, 0, text, sizeof text);
  EXPECT_STREQ(text, "--.--:---");
}

}  // namespace
