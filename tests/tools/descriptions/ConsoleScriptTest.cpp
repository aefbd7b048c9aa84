// The description and set-up files are console scripts: what the writer writes must
// reach the variables when the console runs it, every value of every kind, and only in
// its own zone.
#include "tools/descriptions/ConsoleScript.h"

#include <gtest/gtest.h>

#include <string>

#include "core/console/con_Console.h"
#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"
#include "tools/descriptions/SetupWriter.h"

namespace {

// Every test starts from freshly mapped, cleared console memory with the heap started and the
// console initialised, and the console is destroyed afterwards, so no variable registered by one
// test reaches the next.
class ConsoleScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
    host::ClearConsoleMemory();
    Mem_StartUp();
    con_Console::Get()->Init();
  }
  void TearDown() override { con_Console::Destroy(); }

  // The text is taken by value, so the stream reads a local copy that lives through the whole
  // ExecStream call.
  static void Run(std::string text) {
    io_MemoryStream stream(text.data(), static_cast<int>(text.size()), false);
    con_Console::Get()->ExecStream(&stream);
  }
};

TEST_F(ConsoleScriptTest, EveryKindOfValueReachesItsVariable) {
  con_Console* console = con_Console::Get();
  int count = 0, flag = 1, other = 0, changed = 0;
  float ratio = 0.0f, tiny = 0.0f;
  char title[32], empty[8], stem[32];
  console->AddInt("car", "count", &count, 0, &changed);
  console->AddBool("car", "flag", &flag, 1, &changed);
  console->AddFloat("car", "ratio", &ratio, &changed, 0.0f);
  console->AddFloat("car", "tiny", &tiny, &changed, 0.0f);
  console->AddString("car", "title", title, sizeof title, "", &changed);
  console->AddString("car", "empty", empty, sizeof empty, "x", &changed);
  console->AddString("car", "stem", stem, sizeof stem, "", &changed);
  // The same key in another zone must keep its 0, showing that a script line reaches only its own
  // zone.
  console->AddInt("other", "count", &other, 0, &changed);

  descriptions::ConsoleScript script("car");
  script.Comment("a comment line");
  script.Int("count", -17);
  script.Bool("flag", false);
  // Exact equality checks that the written float text reads back to the same bits, for an awkward
  // fraction and for a very small magnitude.
  script.Float("ratio", 1.0f / 270.0f);
  script.Float("tiny", 1e-30f);
  script.Text("title", "Monte Carlo; by night");
  script.Text("empty", "");
  script.Text("stem", "cars\\arcadia\\arcadia");
  Run(script.Str());

  EXPECT_EQ(count, -17);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(ratio, 1.0f / 270.0f);  // exactly
  EXPECT_EQ(tiny, 1e-30f);
  EXPECT_STREQ(title, "Monte Carlo; by night");
  EXPECT_STREQ(empty, "");
  EXPECT_STREQ(stem, "cars\\arcadia\\arcadia");
  EXPECT_EQ(other, 0);
  // A double quote in a text value is refused, and so is a value longer than the limit passed: 20
  // characters against 19.
  EXPECT_THROW(script.Text("title", "say \"hi\""), std::invalid_argument);
  EXPECT_THROW(script.Text("surname", "Twentycharactersname", 19), std::length_error);  // the reader keeps 19
}

// Each set-up file sets its keys in the zone its part is read in: run with a variable in
// that zone for every key it names, each takes the written value.
TEST_F(ConsoleScriptTest, EverySetUpLineReachesItsZone) {
  const std::pair<std::string, std::string> files[] = {
      {"shared", descriptions::SharedSetup()},
      {"soft_compound", descriptions::TyreSetup(1)},
      {"AIdriver", descriptions::AidsSetup("AIdriver")},
      {"arcadia_setup", descriptions::TeamSetup(0)},
      {"monza_setup", descriptions::TrackSetup(11)},
  };
  for (const auto& [zone, text] : files) {
    // Static, so the addresses handed to AddFloat stay valid until Run writes through them; each
    // file reuses the slots after its zone is removed.
    static float values[128];
    static char keys[128][48];
    int n = 0;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      // Lines starting with "//" are skipped. Every other line must start with "zone::", and its
      // key is the text up to the first space: "shared::grip 1.5" gives "grip".
      if (line.rfind("//", 0) == 0) continue;
      const std::string prefix = zone + "::";
      ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
      const std::string key = line.substr(prefix.size(), line.find(' ') - prefix.size());
      ASSERT_LT(n, 128);
      std::snprintf(keys[n], sizeof keys[n], "%s", key.c_str());
      // The default -12345 marks a key that was never set, which the check after Run reports.
      con_Console::Get()->AddFloat(zone.c_str(), keys[n], &values[n], nullptr, -12345.0f);
      ++n;
    }
    // More than 20 keys keeps a nearly empty file from passing trivially.
    ASSERT_GT(n, 20) << zone;
    Run(text);
    for (int i = 0; i < n; ++i) EXPECT_NE(values[i], -12345.0f) << zone << "::" << keys[i];
    // The zone is removed so the next file registers its variables fresh into the reused slots.
    con_Console::Get()->RemoveZone(zone.c_str());
  }
}

}  // namespace
