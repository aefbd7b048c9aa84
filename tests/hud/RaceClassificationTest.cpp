// The classification page's lines: the leader's race time, gaps in their three forms,
// laps down, and the cars not classified or disqualified.
#include "hud/screens/scr_RaceClassification.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

scr_ClassificationRow Row(const char* driver, int state, int laps, float time, float distance) {
  scr_ClassificationRow row{};
  std::snprintf(row.driver, sizeof row.driver, "%s", driver);
  std::snprintf(row.nation, sizeof row.nation, "%s", "ITA");
  row.state = state;
  row.laps = laps;
  row.raceTime = time;
  row.rawTime = time;
  row.distance = distance;
  return row;
}

TEST(scr_RaceClassification, LinesOfARace) {
  const std::vector<scr_ClassificationRow> rows = {
      Row("A. LEADER", 0, 3, 3723.5f, 15000.0f),  // 1h02m03.5s
      Row("B. CLOSE", 0, 3, 3723.75f, 15000.0f),  // 0.25 s behind
      Row("C. SECONDS", 0, 3, 3735.0f, 15000.0f), // 11.5 s
      Row("D. MINUTES", 0, 3, 3800.0f, 15000.0f), // 1 min 16.5 s
      Row("E. LAPPED", 0, 2, 3800.0f, 10000.0f),
      Row("F. LAPPED", 0, 1, 3800.0f, 5000.0f),
      Row("G. LAPPED", 0, 2, 3800.0f, 10000.0f),  // the most laps down so far: 2
      Row("H. OUT", 1, 1, 100.0f, 5000.0f),
      Row("I. BLACK", 2, 3, 3700.0f, 15000.0f),
  };
  const std::vector<std::string> lines = scr_RaceClassification::Lines(3, rows, false);
  ASSERT_EQ(lines.size(), rows.size() + 3);
  EXPECT_EQ(lines[0], "RACE CLASSIFICATION");
  EXPECT_EQ(lines[1], "AFTER 3 LAPS");
  const char* const columns[] = {"01h02.03.500", "+ .250", "+ 11:500", "+ 01.16:500", "1 Lap",
                                 "2 Laps",       "2 Laps", "DNF",      "DSQ"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NE(lines[i + 3].find(columns[i]), std::string::npos) << lines[i + 3];
    EXPECT_NE(lines[i + 3].find(rows[i].driver), std::string::npos) << lines[i + 3];
  }
  // 15 km in 3723.5 s: 4.0285 m/s, 9.012 mph; not classified cars show no speed.
  EXPECT_NE(lines[3].find("9.012 MPH"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[10].find("MPH"), std::string::npos) << lines[10];
  EXPECT_EQ(scr_RaceClassification::Lines(1, {}, false)[1], "AFTER 1 LAP");
  EXPECT_NE(scr_RaceClassification::Lines(3, {rows[0]}, true)[3].find("14.419 KMH"), std::string::npos);
  EXPECT_STREQ(scr_RaceClassification::FormatLapTime(83456), "1:23.456");
}

TEST(scr_RaceClassification, ReportsTheClassificationSeen) {
  int seen = 0;
  scr_RaceClassification screen(3, {Row("A. LEADER", 0, 3, 300.0f, 15000.0f)},
                                [](void* context) { ++*static_cast<int*>(context); }, &seen);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(screen.Rows(), 1);
}

}  // namespace
