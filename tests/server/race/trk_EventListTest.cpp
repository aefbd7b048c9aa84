// Track event lists and the handler registry: dispatch by the first word, the file's
// events, duplicate numbers, damaged files and a missing file.
#include "server/race/trk_EventList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/io_LineReader.h"
#include "core/files/io_MemoryStream.h"
#include "server/race/Server_StartUp.h"
#include "server/race/trk_HandlerRegistry.h"
#include "tests/core/TestDisc.h"
#include "tools/track/EventListWriter.h"

namespace {

struct Call {
  std::string handler;
  void* context;
  void* owner;
  int id;
  std::string arguments;
  int value;
};
std::vector<Call> s_Calls;

void OnAi(void* context, void* owner, int id, const char* arguments, int value) {
  s_Calls.push_back({"ai", context, owner, id, arguments, value});
}
void OnAiAgain(void* context, void* owner, int id, const char* arguments, int value) {
  s_Calls.push_back({"second", context, owner, id, arguments, value});
}
void OnLap(void* context, void* owner, int id, const char* arguments, int value) {
  s_Calls.push_back({"lap", context, owner, id, arguments, value});
}

// The registry made outside a machine lives in the host's memory: each test drops what an
// earlier test's machine left and frees its own, which a later machine's start-up would lose.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { trk_HandlerRegistry::ForgetMachine(); }
  void TearDown() override { trk_HandlerRegistry::Destroy(); }
};

bool ReadText(trk_EventList& list, const std::string& text) {
  auto* stream = new io_MemoryStream(const_cast<char*>(text.data()), static_cast<int>(text.size()), false);
  io_LineReader reader(stream);
  return list.Read(reader, "test");
}

// Dispatch goes by the first word without regard to case, needs a blank, passes the
// rest, and leaves the text as it was. The first registration of a name stays.
TEST_F(RegistryTest, DispatchesByTheFirstWord) {
  s_Calls.clear();
  trk_HandlerRegistry* registry = trk_HandlerRegistry::Get();
  registry->Register("ai", OnAi);
  registry->Register("AI", OnAiAgain);
  registry->Register("lap", OnLap);
  EXPECT_EQ(registry->Count(), 3);  // "debug" included
  int context = 0;
  int owner = 0;
  struct Case {
    const char* text;
    const char* handler;  // null: nothing is called
    const char* arguments;
  } cases[] = {
      {"ai s3", "ai", "s3"},         {"AI pitIn", "ai", "pitIn"}, {"Lap sf", "lap", "sf"},
      {"ai  two  blanks", "ai", " two  blanks"}, {"ai ", "ai", ""},  {"aipitIn", nullptr, nullptr},
      {"debug anything", nullptr, nullptr},      {"cam +3", nullptr, nullptr}, {"", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    s_Calls.clear();
    const std::string before = c.text;
    registry->Dispatch(&context, &owner, 17, c.text, 1);
    EXPECT_EQ(before, c.text);
    if (c.handler == nullptr) {
      EXPECT_TRUE(s_Calls.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(s_Calls.size(), 1u) << c.text;
    EXPECT_EQ(s_Calls[0].handler, c.handler);
    EXPECT_EQ(s_Calls[0].arguments, c.arguments);
    EXPECT_EQ(s_Calls[0].context, &context);
    EXPECT_EQ(s_Calls[0].owner, &owner);
    EXPECT_EQ(s_Calls[0].id, 17);
  }
}

TEST_F(RegistryTest, FiresTheEventsOfItsFileFirstOfEachNumberKept) {
  trk_HandlerRegistry::Get()->Register("ai", OnAi);
  trk_HandlerRegistry::Get()->Register("lap", OnLap);
  int owner = 0;
  trk_EventList list("monza", "racingline", &owner, 0);
  EXPECT_STREQ(list.GetName(), "monza_racingline");
  EXPECT_STREQ(list.GetPath(), "tracks\\events\\monza_racingline.tce");
  std::string text = track::EventListText({{300, {"lap sf", "ai s0"}}, {12, {"ai PitIn"}}, {40, {}}});
  text += "300\n1\nai s9\n";  // the same number again: dropped
  std::string counted = text;
  counted[0] = '4';
  ASSERT_TRUE(ReadText(list, counted));
  EXPECT_EQ(list.EventCount(), 3);
  EXPECT_EQ(list.Get(300)->Count(), 2);

  s_Calls.clear();
  int context = 0;
  EXPECT_EQ(list.Fire(&context, 300, 1), 1);
  ASSERT_EQ(s_Calls.size(), 2u);
  EXPECT_EQ(s_Calls[0].handler, "lap");
  EXPECT_EQ(s_Calls[0].arguments, "sf");
  EXPECT_EQ(s_Calls[0].owner, &owner);
  EXPECT_EQ(s_Calls[1].arguments, "s0");
  EXPECT_EQ(list.Fire(&context, 40, 1), 1);  // an empty event calls nothing
  EXPECT_EQ(s_Calls.size(), 2u);
  EXPECT_EQ(list.Fire(&context, 41, 1), 0);

  EXPECT_EQ(list.FindId("ai pitin"), 12);
  EXPECT_EQ(list.FindId("AI S0"), 300);
  EXPECT_EQ(list.FindId("ai s9"), -1);
  list.AddString(5, "ai goslow");
  list.AddString(12, "ai s0");
  EXPECT_EQ(list.FindId("ai s0"), 12);  // the lowest number holding it
  EXPECT_EQ(list.Get(12)->Count(), 2);
}

// A damaged file keeps the whole events read before the damage.
TEST_F(RegistryTest, StopsAtDamageKeepingTheEventsBefore) {
  const std::string good = "3\n10\n1\nai s0\n20\n2\nlap sf\nai s1\n";
  const std::string cases[] = {
      good + "30\n2\nai s2\n",                       // the file ends inside an event
      good + "30\n1\n" + std::string(208, 'x') + "\n",  // a string over 207 characters
      good + "thirty\n1\nai s2\n",                   // a number that is not one
      good + "30\n-1\n",                             // a negative string count
  };
  for (const std::string& text : cases) {
    trk_EventList list("t", "racingline", nullptr, 0);
    EXPECT_FALSE(ReadText(list, text));
    EXPECT_EQ(list.EventCount(), 2);
    EXPECT_EQ(list.FindId("ai s1"), 20);
  }
  trk_EventList longest("t", "racingline", nullptr, 0);
  EXPECT_TRUE(ReadText(longest, "1\n7\n1\n" + std::string(207, 'y') + "\n"));
  EXPECT_EQ(longest.EventCount(), 1);
  trk_EventList empty("t", "racingline", nullptr, 0);
  EXPECT_FALSE(ReadText(empty, "many\n"));
  EXPECT_EQ(empty.EventCount(), 0);
}

TEST_F(RegistryTest, AMissingFileLeavesTheListEmpty) {
  iso::Tree disc;
  disc.AddFile("tracks/events/t_racingline.tce", track::EventListText({{5, {"ai s0"}}}));
  host::RunResult r = RunWithDisc(disc, [] {
    Server_StartUp();
    trk_EventList found("t", "racingline", nullptr, 1);
    EXPECT_EQ(found.FindId("ai s0"), 5);
    trk_EventList missing("t", "pitlane", nullptr, 1);
    EXPECT_EQ(missing.EventCount(), 0);
    EXPECT_EQ(missing.Fire(nullptr, 5, 1), 0);
    EXPECT_EQ(missing.FindId("ai s0"), -1);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
