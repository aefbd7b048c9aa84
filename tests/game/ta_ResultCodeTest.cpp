// The code challenge's result code: the data file mkdisc writes, and Make, Format, Parse
// and Check agreeing over a table of laps and teams.
#include "game/app/ta_ResultCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/maths/crt_Random.h"
#include "tests/core/TestDisc.h"
#include "tools/timeattack/TimeAttackFiles.h"

namespace {

// Builds a code object from the generated data file. A failed load is only recorded, so callers
// still get an object, and their own checks on TableCount catch the failure.
ta_ResultCode Loaded() {
  ta_ResultCode code;
  const std::vector<std::uint8_t> file = timeattack::ResultCodeFileBytes();
  EXPECT_TRUE(code.LoadData(file.data(), static_cast<int>(file.size())));
  return code;
}

TEST(TaResultCode, CodesReadBackAsTheirLapAndTeam) {
  const ta_ResultCode code = Loaded();
  ASSERT_EQ(code.TableCount(), 16);
  // Seeding the game's generator fixes which table each Make draws, so the run and its count of
  // distinct indices repeat.
  crt::srand(77);
  std::vector<int> indices;
  // 524287 is 2^19 − 1, the largest time Make accepts (524288 is refused below). Teams run up to
  // 15, because 16 is refused.
  for (int time : {0, 1, 59999, 61005, 83456, 299999, 524287})
    for (int team : {0, 1, 5, 10, 15}) {
      std::uint64_t value = 0;
      ASSERT_TRUE(code.Make({time, 1000, 2000}, team, &value));
      char text[9];
      ta_ResultCode::Format(value, text);
      ASSERT_EQ(std::string(text).size(), 8u);
      // Each of the eight characters must be a base-36 digit in upper case.
      EXPECT_EQ(std::string(text).find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
      std::uint64_t back = 0;
      ASSERT_TRUE(ta_ResultCode::Parse(text, &back)) << text;
      EXPECT_EQ(back, value);
      int t = -1;
      int m = -1;
      ASSERT_TRUE(code.Check(back, &t, &m)) << text;
      EXPECT_EQ(t, time);
      EXPECT_EQ(m, team);
      // The four bits from bit 23 hold the drawn table index, 0 to 15, which fits the sixteen
      // tables.
      indices.push_back(static_cast<int>(value >> 23 & 15));
    }
  // The drawn index picks more than one table.
  std::sort(indices.begin(), indices.end());
  // Across the 35 codes, at least five distinct indices must appear.
  EXPECT_GT(std::unique(indices.begin(), indices.end()) - indices.begin(), 4);

  // Out of range for the packed fields.
  std::uint64_t value = 0;
  EXPECT_FALSE(code.Make({524288, 0, 0}, 0, &value));
  EXPECT_FALSE(code.Make({-1, 0, 0}, 0, &value));
  EXPECT_FALSE(code.Make({1000, 0, 0}, 16, &value));
  EXPECT_FALSE(ta_ResultCode().Make({1000, 0, 0}, 1, &value));  // no tables loaded
}

TEST(TaResultCode, FormatIsBase36LeastSignificantFirstAndBadCodesAreRefused) {
  char text[9];
  ta_ResultCode::Format(0, text);
  EXPECT_STREQ(text, "00000000");
  // 1270 = 10 + 35 × 36. The lowest digit, 10, comes first as 'A', then 35 as 'Z', and the six
  // higher digits are 0.
  ta_ResultCode::Format(36 * 35 + 10, text);
  EXPECT_STREQ(text, "AZ000000");
  std::uint64_t value = 0;
  ASSERT_TRUE(ta_ResultCode::Parse("AZ000000", &value));
  EXPECT_EQ(value, 36u * 35 + 10);
  // Refused: seven and nine characters, lower case, a character outside the digits, and the empty
  // string.
  for (const char* bad : {"AZ00000", "AZ0000000", "az000000", "AZ-00000", ""})
    EXPECT_FALSE(ta_ResultCode::Parse(bad, &value)) << bad;

  // One character changed in a good code: its check no longer matches.
  const ta_ResultCode code = Loaded();
  // A fixed seed gives the same code, and so the same eight changed texts, on every run.
  crt::srand(5);
  ASSERT_TRUE(code.Make({83456, 0, 0}, 4, &value));
  ta_ResultCode::Format(value, text);
  int refused = 0;
  for (int i = 0; i < 8; ++i) {
    char changed[9];
    std::copy(text, text + 9, changed);
    // Swapping in 'Q', or 'R' where the character already is 'Q', always changes it while keeping
    // a valid digit. Parse therefore succeeds, and only Check can refuse.
    changed[i] = changed[i] == 'Q' ? 'R' : 'Q';
    std::uint64_t v = 0;
    int t = 0;
    int m = 0;
    ASSERT_TRUE(ta_ResultCode::Parse(changed, &v));
    if (!code.Check(v, &t, &m)) ++refused;
  }
  EXPECT_EQ(refused, 8);
  int t = 0;
  int m = 0;
  // 36^8 − 1 is 2821109907455, above 2^41 = 2199023255552, so the parsed value cannot be a code.
  // Parse's return value is not needed here.
  ta_ResultCode::Parse("ZZZZZZZZ", &value);  // beyond the 41 bits
  EXPECT_FALSE(code.Check(value, &t, &m));
}

TEST(TaResultCode, ADataFileThatIsNotSoundLoadsNoTables) {
  const std::vector<std::uint8_t> good = timeattack::ResultCodeFileBytes(3);
  std::vector<std::vector<std::uint8_t>> bad;
  bad.push_back(std::vector<std::uint8_t>(good.begin(), good.end() - 1));  // short
  // Seventeen tables is one more than the sixteen the loader takes, and a file of zero tables is
  // refused as well.
  bad.push_back(timeattack::ResultCodeFileBytes(17));                       // too many tables
  bad.push_back(timeattack::ResultCodeFileBytes(0));
  bad.push_back(good);
  // By these offsets, place bytes follow a 12-byte header in runs of 23. Copying the next byte
  // over one makes a place repeat within the second run.
  bad.back()[12 + 23 + 5] = bad.back()[12 + 23 + 6];  // a place twice
  bad.push_back(good);
  bad.back()[12 + 4] = 23;  // a place out of range
  bad.push_back(good);
  bad.back()[8] = 22;  // another bit count
  ta_ResultCode code;
  for (const auto& file : bad) {
    // Reloading the good file first shows that a refused load also drops tables already loaded,
    // rather than only failing on an empty object.
    ASSERT_TRUE(code.LoadData(good.data(), static_cast<int>(good.size())));
    EXPECT_FALSE(code.LoadData(file.data(), static_cast<int>(file.size())));
    EXPECT_EQ(code.TableCount(), 0);
  }
}

// ForgetMachine clears singleton state left by earlier runs, Load reads the file from the disc
// tree, and Destroy frees the singleton inside the run. Status 0 means the run ended without
// failing.
TEST(TaResultCode, LoadsTheDataFileOfTheDemoDisc) {
  iso::Tree tree;
  timeattack::AddResultCodeFile(tree);
  const host::RunResult run = RunWithDisc(tree, [] {
    ta_ResultCode::ForgetMachine();
    EXPECT_TRUE(ta_ResultCode::Get()->Load());
    EXPECT_EQ(ta_ResultCode::Get()->TableCount(), 16);
    ta_ResultCode::Destroy();
  });
  EXPECT_EQ(run.status, 0);
}

}  // namespace
