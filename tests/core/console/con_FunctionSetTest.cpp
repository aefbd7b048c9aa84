#include "core/console/con_FunctionSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/console/con_CommandBuffer.h"
#include "core/console/con_Console.h"
#include "core/console/con_Function.h"
#include "core/input/inp_Control.h"
#include "core/memory/mem_Heap.h"
#include "core/memory/mem_Pool.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"

namespace {

// An owner with one field of each kind, registered in zone "car" as a subsystem would.
struct Settings {
  int abs = 0;
  int laps = 0;
  float grip = 0;
  char name[4] = {};
  int changed = 0;
  std::vector<std::string> calls;

  int Pit(int argc, char** argv) {
    calls.push_back("pit " + std::to_string(argc) + " " + argv[0]);
    return 7;  // a member command's result is not passed on
  }
};

class ConRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
    host::ClearConsoleMemory();
    Mem_StartUp();
    con_Console* console = con_Console::Get();
    console->Init();
    console->AddBool("car", "abs", &s.abs, 1, &s.changed);
    console->AddInt("car", "laps", &s.laps, 5, &s.changed);
    console->AddFloat("car", "grip", &s.grip, &s.changed, 1.5f);
    console->AddString("car", "name", s.name, sizeof s.name, "abc", &s.changed);
    console->Add(new con_MemberFunction<Settings>("car", "pit", &s, &Settings::Pit));
  }
  void TearDown() override { con_Console::Destroy(); }

  void Run(const std::string& text) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    con_CommandBuffer::Get()->Add(copy.data());
    con_Console::Get()->Execute();
  }
  static std::string Describe(const char* zone, const char* name) {
    con_Function* f = con_FunctionSet::Get()->Find(zone, name);
    return f != nullptr ? f->Describe() : "<none>";
  }

  Settings s;
};

TEST_F(ConRegistryTest, RegistrationSetsInitialValuesButNotTheChangedFlag) {
  EXPECT_EQ(s.abs, 1);
  EXPECT_EQ(s.laps, 5);
  EXPECT_EQ(s.grip, 1.5f);
  EXPECT_STREQ(s.name, "abc");
  EXPECT_EQ(s.changed, 0);
  EXPECT_EQ(Describe("car", "abs"), "true");
  EXPECT_EQ(Describe("car", "laps"), "5");
  EXPECT_EQ(Describe("car", "grip"), "1.500000");
  EXPECT_EQ(Describe("car", "name"), "abc");
  EXPECT_EQ(Describe("car", "pit"), " : member con_Function");
  EXPECT_EQ(Describe("con", "zones"), " : C function");
  EXPECT_EQ(con_FunctionSet::Get()->Find("car", "ABS"), nullptr);  // names are case-sensitive
}

TEST_F(ConRegistryTest, ScriptsSetVariablesOfEachKind) {
  struct Case {
    const char* line;
    int abs, laps;
    float grip;
    const char* name;
    int changed;
  };
  // Applied in order, each starting from the state the one before left.
  const Case cases[] = {
      {"car::abs TRUE", 0, 5, 1.5f, "abc", 1},     // only "true" exactly sets a bool
      {"car::abs true", 1, 5, 1.5f, "abc", 1},
      {"car::abs", 0, 5, 1.5f, "abc", 0},          // no value toggles, flag untouched
      {"car::abs a b", 1, 5, 1.5f, "abc", 0},      // two values toggle too
      {"car::laps 12", 1, 12, 1.5f, "abc", 1},
      {"car::laps 3 4", 1, 12, 1.5f, "abc", 0},    // wrong count: nothing
      {"car::laps  ", 1, 0, 1.5f, "abc", 1},       // two blanks: an empty value reads 0
      {"car::laps 7  ", 1, 0, 1.5f, "abc", 0},     // value and an empty third word: nothing
      {"car::grip 1.5", 1, 0, 1.5f, "abc", 1},     // the same value still raises the flag
      {"car::grip -0.25", 1, 0, -0.25f, "abc", 1},
      {"car::name abcdef", 1, 0, -0.25f, "abc", 1},  // cut to the buffer
      {"car::name \"x y\"", 1, 0, -0.25f, "x y", 1},
      {"car::name  ", 1, 0, -0.25f, "", 1},
      {"car::name\tx", 1, 0, -0.25f, "", 0},       // a tab joins name and value: no entry
  };
  for (const Case& c : cases) {
    s.changed = 0;
    Run(c.line);
    EXPECT_EQ(s.abs, c.abs) << c.line;
    EXPECT_EQ(s.laps, c.laps) << c.line;
    EXPECT_EQ(s.grip, c.grip) << c.line;
    EXPECT_STREQ(s.name, c.name) << c.line;
    EXPECT_EQ(s.changed, c.changed) << c.line;
  }
}

TEST_F(ConRegistryTest, DispatchFindsZoneAndNameInTheFirstWord) {
  // The log lives in this test (its blocks in the console heap go before the heap is
  // cleared for the next test); the commands reach it through a pointer.
  static std::vector<std::string>* calls;
  std::vector<std::string> log;
  calls = &log;
  con_Console* console = con_Console::Get();
  console->AddCFunction("cam", "next", [](int, char** argv) { return calls->push_back("cam " + std::string(argv[0])), 0; });
  console->AddCFunction("root", "next", [](int, char** argv) { return calls->push_back("root " + std::string(argv[0])), 0; });
  console->AddCFunction("", "next", [](int, char** argv) { return calls->push_back("empty " + std::string(argv[0])), 0; });
  console->AddCFunction("root", "@next", [](int, char** argv) { return calls->push_back("at " + std::string(argv[0])), 0; });
  Run("cam::next; next; ::next; @cam::next; @next; cam:next; cam:; cam::; nothing::next; con::module cam; next");
  EXPECT_EQ(log, (std::vector<std::string>{"cam cam", "root next", "empty ::next", "cam @cam",
                                           "at @next", "cam next"}));
  // After RemoveZone nothing of the zone answers.
  log.clear();
  console->RemoveZone("cam");
  Run("cam::next");
  EXPECT_TRUE(log.empty());
  calls = nullptr;
}

TEST_F(ConRegistryTest, MemberCommandsGetTheWholeLine) {
  Run("car::pit now 2");
  EXPECT_EQ(s.calls, (std::vector<std::string>{"pit 3 car"}));
}

TEST_F(ConRegistryTest, TheFirstRegistrationWinsUntilItIsRemoved) {
  int other = 0;
  con_Console* console = con_Console::Get();
  console->AddInt("car", "laps", &other, 9, nullptr);
  EXPECT_EQ(other, 9);  // the refused entry was built, so its variable took its value
  Run("car::laps 3");
  EXPECT_EQ(s.laps, 3);
  EXPECT_EQ(other, 9);

  console->Remove("car", "laps");
  console->Unregister("car", "grip");
  console->Unregister("car", "grip");  // not registered: nothing
  EXPECT_EQ(con_FunctionSet::Get()->Find("car", "laps"), nullptr);
  EXPECT_EQ(con_FunctionSet::Get()->Find("car", "grip"), nullptr);
  console->AddInt("car", "laps", &other, 4, nullptr);
  Run("car::laps 8");
  EXPECT_EQ(other, 8);
  EXPECT_EQ(s.laps, 3);

  const int before = con_FunctionSet::Get()->Count();
  console->RemoveZone("car");
  EXPECT_EQ(con_FunctionSet::Get()->Count(), before - 4);  // abs, name, pit, laps
}

// The largest load the "command" pool holds at one time: the console's own entries,
// several hundred permanent variables and commands of the subsystems, and the keys a
// description script registers while it runs (about 60 for a track, 55 for a team
// set-up part), with room to spare.
TEST_F(ConRegistryTest, TheLargestLoadFitsWithRoomToSpare) {
  static int ints[200];
  static float floats[100];
  static char strings[50][32];
  static char names[520][12];
  con_Console* console = con_Console::Get();
  int n = 0;
  auto name = [&n]() {
    std::snprintf(names[n], sizeof names[n], "v%d", n);
    return names[n++];
  };
  for (int i = 0; i < 200; ++i) console->AddInt("perm", name(), &ints[i], i, nullptr);
  for (int i = 0; i < 100; ++i) console->AddFloat("perm", name(), &floats[i], nullptr, 1.0f);
  for (int i = 0; i < 50; ++i) console->AddString("perm", name(), strings[i], 32, "x", nullptr);
  for (int i = 0; i < 50; ++i) console->Add(new con_MemberFunction<Settings>("perm", name(), &s, &Settings::Pit));
  const int permanent = n;
  for (const int keys : {60, 55}) {
    SCOPED_TRACE(keys);
    const int first = n;
    for (int i = 0; i < keys; ++i) console->AddFloat("description", name(), &floats[i], nullptr, 2.0f);
    for (int i = 0; i < n; ++i) {
      const char* zone = i < permanent ? "perm" : "description";
      if (i >= permanent && i < first) continue;  // the previous description's keys are gone
      ASSERT_NE(con_FunctionSet::Get()->Find(zone, names[i]), nullptr) << names[i];
    }
    EXPECT_GT(con_Function::Pool().FreeBytes(), con_Console::kCommandPoolBytes / 4);
    console->RemoveZone("description");
  }
}

// A pool filled to its last entry, then one more: the program stops, naming the pool.
TEST_F(ConRegistryTest, AFullCommandPoolStopsTheProgramNamingThePool) {
  static int values[1000];
  static char names[1000][12];
  con_Console* console = con_Console::Get();
  mem_Pool& pool = con_Function::Pool();
  int count = 0;
  int block = 0;  // what one int variable takes of the pool
  while (count == 0 || pool.FreeBytes() >= block) {
    ASSERT_LT(count, 1000);
    std::snprintf(names[count], sizeof names[count], "v%d", count);
    const int before = pool.FreeBytes();
    console->AddInt("many", names[count], &values[count], count + 1, nullptr);
    if (count == 0) block = before - pool.FreeBytes();
    ASSERT_NE(con_FunctionSet::Get()->Find("many", names[count]), nullptr) << count;
    ++count;
  }
  EXPECT_GT(count, 700);
  EXPECT_EXIT(console->AddInt("many", "one_more", &values[0], 0, nullptr), testing::ExitedWithCode(host::kExitFatal),
              "Console: the \"command\" pool is full \\(65536 bytes\\)");
}

// Before the console's Init the pool has no block: an entry is left out, but its
// variable still takes its initial value.
TEST(ConRegistryBeforeInit, EntriesAreLeftOutButVariablesSet) {
  std::string error;
  ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
  host::ClearConsoleMemory();
  Mem_StartUp();
  con_Console::StartUp();
  int value = 0;
  con_Console::Get()->AddInt("early", "value", &value, 9, nullptr);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(con_FunctionSet::Get()->Find("early", "value"), nullptr);
  // A console that never ran Init leaves the function set to its maker.
  con_FunctionSet::Destroy();
  con_Console::Destroy();
}

class Button : public inp_Control {
 public:
  const char* Describe() override { return down ? "DOWN" : "UP"; }
  int Set(int argc, char** argv) override {
    if (argc == 2 && argv[1][0] == '+') down = 1;
    if (argc == 2 && argv[1][0] == '-') down = 0;
    return 0;
  }
  int down = 0;
};

TEST_F(ConRegistryTest, ControlCommandsForwardToTheControl) {
  Button button;
  con_Console::Get()->AddControl("cam", "move_in", &button);
  EXPECT_EQ(con_FunctionSet::Get()->Find("cam", "move_in")->Kind(), con_Function::kPlain);
  Run("cam::move_in +");
  EXPECT_EQ(button.down, 1);
  EXPECT_EQ(Describe("cam", "move_in"), "DOWN");
  Run("cam::move_in -");
  EXPECT_EQ(button.down, 0);
}

}  // namespace
