#include "core/console/con_CommandBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/console/con_AliasTable.h"
#include "core/console/con_Console.h"
#include "core/console/con_Function.h"
#include "core/console/con_FunctionSet.h"
#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"
#include "tests/core/TestDisc.h"

namespace {

using Words = std::vector<std::string>;

Words Tokenise(const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  char* argv[con_CommandBuffer::kMaxWords];
  const int argc = con_CommandBuffer::Tokenise(copy.data(), argv);
  return Words(argv, argv + argc);
}

Words Split(const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  char* pieces[con_CommandBuffer::kMaxPieces];
  const int count = con_CommandBuffer::Split(copy.data(), pieces);
  return Words(pieces, pieces + count);
}

std::string Repeat(const std::string& item, int n, const std::string& separator) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? separator : "") + item + std::to_string(i);
  return s;
}

TEST(ConTokeniser, SplitsWordsByTheScriptRules) {
  struct Case {
    const char* text;
    Words words;
  };
  const Case cases[] = {
      {"", {}},
      {"name value", {"name", "value"}},
      {"name value ", {"name", "value"}},                 // the one blank ending a word goes with it
      {"name value  ", {"name", "value", ""}},            // further blanks make an empty last word
      {"name  ", {"name", ""}},
      {"   ", {""}},                                      // only blanks: one empty word
      {"  name   value", {"name", "value"}},              // leading and repeated blanks
      {"name\tvalue", {"name\tvalue"}},                   // a tab does not separate
      {"name\rvalue x", {"name\rvalue", "x"}},            // nor does a CR inside a word
      {"\tname value", {"name", "value"}},                // but tabs are skipped before a word
      {"name \"two words\" value", {"name", "two words", "value"}},
      {"name \"a;b\"", {"name", "a;b"}},
      {"name \"open to the end", {"name", "open to the end"}},
      {"a // b", {"a", "//", "b"}},
      {"a\nb", {"a", "b"}},
      {"a \n b", {"a", "", "b"}},                         // an LF where a word starts is an empty word
      {"\xC2\xA0x y", {"x", "y"}},                        // bytes from 0x80 up are blanks
  };
  for (const Case& c : cases) EXPECT_EQ(Tokenise(c.text), c.words) << "text: " << c.text;
}

TEST(ConTokeniser, KeepsTheFirst32Words) {
  const Words words = Tokenise(Repeat("w", 40, " "));
  ASSERT_EQ(words.size(), 32u);
  EXPECT_EQ(words.front(), "w0");
  EXPECT_EQ(words.back(), "w31");
}

TEST(ConSplit, CutsCommandsAtSemicolonsOutsideQuotes) {
  struct Case {
    const char* text;
    Words pieces;
  };
  const Case cases[] = {
      {"", {}},
      {"// a; b", {}},
      {" // a; b", {" // a", " b"}},  // only a line's start makes a comment
      {"a; b; c", {"a", " b", " c"}},
      {"a;;b", {"a", "", "b"}},
      {";a", {"", "a"}},
      {"a;", {"a"}},
      {"say \"x;y\"; z", {"say \"x;y\"", " z"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.text), c.pieces) << "text: " << c.text;
  const Words forty = Split(Repeat("c", 40, ";"));
  ASSERT_EQ(forty.size(), 32u);
  EXPECT_EQ(forty.back(), "c31");
}

// A console on freshly mapped console memory, with a recorder command in zone "t"
// that notes every line it receives.
class ConScriptTest : public ::testing::Test {
 protected:
  // The recorder's log belongs to the test (its blocks in the console heap go before the
  // heap is cleared for the next test); the commands reach it through a pointer.
  static Words*& CallsLog() {
    static Words* calls = nullptr;
    return calls;
  }
  static Words& Calls() { return *CallsLog(); }
  // Notes "t::<name>" and the further words, "|"-separated.
  static int Note(const char* name, int argc, char** argv) {
    std::string line = std::string("t::") + name;
    for (int i = 1; i < argc; ++i) line += "|" + std::string(argv[i]);
    Calls().push_back(line);
    return 0;
  }

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
    host::ClearConsoleMemory();
    Mem_StartUp();
    CallsLog() = &m_Calls;
    con_Console::Get()->Init();
    con_Console* console = con_Console::Get();
    console->AddCFunction("t", "a", [](int argc, char** argv) { return Note("a", argc, argv); });
    console->AddCFunction("t", "b", [](int argc, char** argv) { return Note("b", argc, argv); });
    console->AddCFunction("t", "c", [](int argc, char** argv) { return Note("c", argc, argv); });
    console->AddCFunction("t", "d", [](int argc, char** argv) { return Note("d", argc, argv); });
    console->AddCFunction("t", "next", [](int argc, char** argv) { return Note("next", argc, argv); });
  }
  void TearDown() override {
    con_Console::Destroy();
    CallsLog() = nullptr;
  }

  Words m_Calls;

  void Run(const std::string& text) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    con_CommandBuffer::Get()->Add(copy.data());
    con_Console::Get()->Execute();
  }
  void RunStream(const std::string& script) {
    io_MemoryStream stream(const_cast<char*>(script.data()), static_cast<int>(script.size()), false);
    con_Console::Get()->ExecStream(&stream);
  }
};

TEST_F(ConScriptTest, RunsScriptLinesWithCommentsQuotesAndSeveralCommands) {
  RunStream(
      "// a comment; t::a is not run\r\n"
      "t::a 1; t::b \"x ; y\"\r\n"
      "\r\n"
      "  // t::a: blanks before the slashes make the word // the command's name\n"
      "t::c // x; t::a\r"
      "t::d last line without a break");
  EXPECT_EQ(Calls(), (Words{"t::a|1", "t::b|x ; y", "t::c|//|x", "t::a", "t::d|last|line|without|a|break"}));
}

TEST_F(ConScriptTest, CommandsQueuedBeforeAnExecRunFirst) {
  // A script runs its lines at once, behind whatever was already queued.
  con_CommandBuffer* buffer = con_CommandBuffer::Get();
  char first[] = "t::a; t::b";
  buffer->Add(first);
  RunStream("t::c\nt::d\n");
  EXPECT_EQ(Calls(), (Words{"t::a", "t::b", "t::c", "t::d"}));
}

TEST_F(ConScriptTest, LongStreamLinesAreRunWhole) {
  const std::string word(1500, 'x');  // longer than a fixed 400-byte line
  RunStream("t::a " + word + "\n");
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0], "t::a|" + word);
}

TEST_F(ConScriptTest, AliasesExpandWithTheirArguments) {
  Run("con::alias go \"t::next 1\"");
  Run("go 2; t::a");
  Run("con::alias two \"t::a; t::b\"");
  Run("two");
  Run("con::alias go t::c");  // the first definition stays
  Run("go");
  Run("con::unalias go");
  Run("go; con::unalias nothing; con::alias; con::alias only");
  EXPECT_EQ(Calls(), (Words{"t::next|1|2", "t::a", "t::a", "t::b", "t::next|1"}));
  EXPECT_EQ(con_AliasTable::Get()->Find("go"), nullptr);
  EXPECT_EQ(con_AliasTable::Get()->Find("only"), nullptr);
}

TEST_F(ConScriptTest, AliasExpansionKeepsTheArgumentsThatFit) {
  Run("con::alias long \"t::a " + std::string(235, 'x') + "\"");
  Run("long 12345678 123 4");  // 240 + 9 = 249 fits, + 4 = 253 fits, then 255 does not
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0], "t::a|" + std::string(235, 'x') + "|12345678|123");
}

TEST_F(ConScriptTest, AnAliasThatExpandsToItselfEnds) {
  Run("con::alias loop \"t::a; loop\"");
  Run("loop");
  EXPECT_EQ(Calls().size(), static_cast<size_t>(con_CommandBuffer::kMaxAliasExpansions));
  EXPECT_TRUE(con_CommandBuffer::Get()->IsEmpty());
  // Once the queue has drained, aliases expand again.
  Calls().clear();
  Run("con::alias once t::b");
  Run("once");
  EXPECT_EQ(Calls(), (Words{"t::b"}));
}

TEST_F(ConScriptTest, AFullLinePoolDropsCommandsInsteadOfCorruptingMemory) {
  // 30 commands of 100 characters each cannot all be queued in 2048 bytes.
  std::string line;
  for (int i = 0; i < 30; ++i) line += (i ? ";" : "") + std::string("t::a ") + std::string(95, 'y');
  Run(line);
  EXPECT_GT(Calls().size(), 0u);
  EXPECT_LT(Calls().size(), 30u);
  Calls().clear();
  Run("t::b");  // the pool is usable again once the queue has run
  EXPECT_EQ(Calls(), (Words{"t::b"}));
}

TEST(ConExec, RunsScriptFilesFromTheDisc) {
  iso::Tree tree;
  tree.AddFile("debug.ini", std::string_view("// set-up\r\nroot::note a; con::exec scripts\\more.ini\r\n\r\nroot::note last"));
  tree.AddFile("scripts/more.ini", std::string_view("root::note b\nroot::note c\n"));
  tree.AddFile("loop.ini", std::string_view("root::note loop\ncon::exec loop.ini\n"));
  const host::RunResult run = RunWithDisc(tree, [] {
    // The log lives in the machine's run (its blocks in the machine's heap go with it);
    // the command reaches it through a pointer.
    static Words* log;
    Words calls;
    log = &calls;
    con_Console* console = con_Console::Get();
    console->Init();
    console->AddCFunction("root", "note", [](int argc, char** argv) {
      return log->push_back(argc > 1 ? argv[1] : ""), 0;
    });
    // The rest of the line that holds the exec runs before the script's first line.
    EXPECT_EQ(console->ExecFile("debug.ini"), 0);
    EXPECT_EQ(calls, (Words{"a", "b", "c", "last"}));
    calls.clear();
    EXPECT_EQ(console->ExecFile("missing.ini"), -1);
    EXPECT_EQ(console->ExecFile("..\\debug.ini"), -1);
    EXPECT_EQ(console->ExecFile("cdrom0:\\debug.ini"), -1);
    EXPECT_TRUE(calls.empty());
    // A script that runs itself stops at the nesting limit instead of overflowing.
    Con_ExecScript("loop.ini");
    EXPECT_EQ(calls.size(), static_cast<size_t>(con_CommandBuffer::kMaxExecDepth));
    con_Console::Destroy();
    log = nullptr;
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

TEST(ConDiscName, KeepsNamesInsideTheDisc) {
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"debug.ini", true},        {"tracks\\monza.txt", true}, {"a/b..c/d", true},
      {"..hidden", true},         {"", false},                 {"\\debug.ini", false},
      {"/etc/passwd", false},     {"host0:debug.ini", false},  {"..\\x", false},
      {"tracks\\..\\..\\x", false}, {"a/..", false},           {"c:x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Con_IsDiscName(c.name), c.ok) << c.name;
  EXPECT_FALSE(Con_IsDiscName(nullptr));
}

}  // namespace
