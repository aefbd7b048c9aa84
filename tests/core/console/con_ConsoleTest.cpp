/*
 * Tests the console singleton: the commands and backquote binding its Init registers, the state
 * cycle driven by key events, how an open console splits key presses from bound releases, running
 * a script from a stream, the history ring's eviction, and the "at" command that holds lines until
 * a frame. SetUp maps and clears the console memory, then restarts the heaps and the file system
 * in that order. TearDown destroys the console and the file system, so each test starts from the
 * kMade state. Commands are driven either through KeyEvent or by adding text to the command buffer
 * and calling Execute.
 */
#include "core/console/con_Console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console/con_Bindings.h"
#include "core/console/con_CommandBuffer.h"
#include "core/console/con_Function.h"
#include "core/console/con_FunctionSet.h"
#include "core/console/con_HeldLines.h"
#include "core/console/con_History.h"
#include "core/files/fs_FileSystem.h"
#include "core/files/io_MemoryStream.h"
#include "core/memory/mem_Heap.h"
#include "core/memory/mem_Pool.h"
#include "platform/mem/ConsoleMemory.h"

namespace {

class ConConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // An ASSERT here ends the test before the memory is cleared or used, and reports the mapping
    // error text.
    ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
    host::ClearConsoleMemory();
    // The heaps are rebuilt only after the clear, so they start on zeroed memory.
    Mem_StartUp();
    // The file system an earlier test made lived in the memory just cleared.
    fs_FileSystem::StartUp();
  }
  void TearDown() override {
    con_Console::Destroy();
    fs_FileSystem::Destroy();  // ExecFile may have made one
  }

  // A key event as the event system hands it on: to InputKey while the console is
  // open, otherwise to the bindings and then the queue.
  static void KeyEvent(int code, bool press) {
    con_KeyRecord r{};
    // 0x80 in flags marks a press; a release carries 0.
    r.flags = press ? 0x80 : 0;
    r.key = static_cast<s8>(code);
    con_Console* console = con_Console::Get();
    // Only an open console sees the raw key; a closed one runs the key's binding, and Execute then
    // drains whatever that queued.
    if (console->State() == con_Console::kOpen) {
      console->InputKey(r);
    } else {
      console->DispatchKey(r);
      console->Execute();
    }
  }
};

// Toggle is a no-op until Init, and Init moves the state to kClosedIdle.
TEST_F(ConConsoleTest, InitRegistersTheConsolesVocabulary) {
  con_Console* console = con_Console::Get();
  EXPECT_EQ(console->State(), con_Console::kMade);
  console->Toggle();
  EXPECT_EQ(console->State(), con_Console::kMade);  // nothing before Init
  console->Init();
  EXPECT_EQ(console->State(), con_Console::kClosedIdle);
  const char* names[][2] = {
      {"con", "exec"},    {"con", "alias"},    {"con", "unalias"}, {"con", "aliases"},
      {"con", "cmds"},    {"con", "funcs"},    {"con", "cvars"},   {"con", "buttons"},
      {"con", "zones"},   {"con", "bind"},     {"con", "unbind"},  {"con", "keynames"},
      {"con", "bindings"}, {"con", "module"},  {"root", "clear"},  {"root", "echo"},
      {"root", "rem"},    {"con", "toggleconsole"}, {"con", "history"}, {"root", "at"},
  };
  for (auto& n : names) EXPECT_NE(con_FunctionSet::Get()->Find(n[0], n[1]), nullptr) << n[0] << "::" << n[1];
  // A count of 20 matches the table above, so Init registers exactly those functions.
  EXPECT_EQ(con_FunctionSet::Get()->Count(), 20);
  EXPECT_STREQ(con_FunctionSet::Get()->Module(), "root");
  EXPECT_STREQ(con_Bindings::Get()->PressCommand('`'), "con::toggleconsole");
}

TEST_F(ConConsoleTest, TheBackquoteKeyCyclesOpenAndClosed) {
  con_Console* console = con_Console::Get();
  console->Init();
  // Starting from kClosedIdle, each press and release pair advances open, closed, closed idle,
  // then open again.
  const int expected[] = {con_Console::kOpen, con_Console::kClosed, con_Console::kClosedIdle,
                          con_Console::kOpen};
  for (int state : expected) {
    KeyEvent('`', true);
    KeyEvent('`', false);
    EXPECT_EQ(console->State(), state);
  }
}

TEST_F(ConConsoleTest, AnOpenConsoleTakesPressesButLetsBoundReleasesRun) {
  // Static, because only capture-free lambdas convert to the plain function pointers AddCFunction
  // takes.
  static int pauses, releases;
  pauses = releases = 0;
  con_Console* console = con_Console::Get();
  console->Init();
  console->AddCFunction("root", "pause", [](int, char**) { return ++pauses, 0; });
  console->AddCFunction("root", "up", [](int, char**) { return ++releases, 0; });
  console->Bind("+p", "root", "pause");
  console->Bind("-p", "root", "up");
  console->SetState(con_Console::kOpen);
  con_KeyRecord press{0x80, 'p', 0, 0, {}};
  // InputKey returns 1 when it keeps a press, so "+p" never runs.
  EXPECT_EQ(console->InputKey(press), 1);
  con_KeyRecord release{0, 'p', 0, 0, {}};
  // A release returns 0, and its "-p" binding runs.
  EXPECT_EQ(console->InputKey(release), 0);
  // The fourth field set to 1 keeps this release from running "-p" a second time, so releases
  // stays 1.
  con_KeyRecord repeated{0, 'p', 0, 1, {}};
  console->InputKey(repeated);
  EXPECT_EQ(pauses, 0);
  EXPECT_EQ(releases, 1);

  // Once the backquote key is bound to something else, it no longer closes the console.
  console->Bind("`", "root", "pause");
  // The open console keeps the press, so "pause" does not run and the console stays open.
  KeyEvent('`', true);
  EXPECT_EQ(console->State(), con_Console::kOpen);
  EXPECT_EQ(pauses, 0);
}

TEST_F(ConConsoleTest, ExecStreamAndTeardownLeaveThePoolsEmpty) {
  static int runs;
  runs = 0;
  con_Console* console = con_Console::Get();
  console->Init();
  // runs grows by argc per call: the script's two lines add 1 and 3, making 4. The blank line and
  // the "//" line run nothing.
  console->AddCFunction("root", "go", [](int argc, char**) { return runs += argc, 0; });
  std::string script = "go\r\ngo 1 2\n\n// go\n";
  io_MemoryStream stream(script.data(), static_cast<int>(script.size()), false);
  EXPECT_EQ(console->ExecStream(&stream), 0);
  EXPECT_EQ(runs, 4);
  // A file that is not found gives -1 rather than 0.
  EXPECT_EQ(console->ExecFile("missing.ini"), -1);
  const int heapBefore = Mem_GlobalHeap().AllocatedBytes() + Mem_SmallHeap().AllocatedBytes();
  con_Console::Destroy();
  EXPECT_LT(Mem_GlobalHeap().AllocatedBytes() + Mem_SmallHeap().AllocatedBytes(), heapBefore);
  // Every pooled function entry allocated has also been released.
  EXPECT_EQ(con_Function::Pool().AllocCount() - con_Function::Pool().ReleaseCount(), 0);
}

TEST_F(ConConsoleTest, HistoryDropsTheOldestLinesWhenThePoolIsFull) {
  con_Console::Get()->Init();
  con_History* history = con_Console::Get()->History();
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->WriteIndex(), 0);  // the constructor's commit stored nothing
  EXPECT_EQ(history->EditMode(), 1);

  std::snprintf(history->EditLine(), con_History::kEditLineSize, "first");
  history->Commit();
  EXPECT_STREQ(history->Line(0), "first");
  EXPECT_EQ(history->EditLine()[0], '\0');
  EXPECT_EQ(history->WriteIndex(), 1);
  EXPECT_EQ(history->BrowseIndex(), 1);

  // Lines of 100 characters: about eight fit beside the edit line in 1024 bytes.
  for (int i = 0; i < 20; ++i) history->AddLine((std::to_string(i) + std::string(98, 'h')).c_str());
  // One committed line plus 20 added lines gives 21.
  EXPECT_EQ(history->WriteIndex(), 21);
  EXPECT_EQ(history->Line(0), nullptr);  // "first" went first
  int held = 0;
  for (int i = 0; i < con_History::kLines; ++i) held += history->Line(i) != nullptr;
  EXPECT_GE(held, 5);
  EXPECT_LT(held, 10);
  EXPECT_EQ(history->Line(20)[0], '1');  // the newest stays
  EXPECT_EQ(std::string(history->Line(20)).substr(0, 2), "19");

  // The ring wraps at 256.
  for (int i = 0; i < 300; ++i) history->AddLine("x");
  // With the 256 slots the comment above names, 321 leaves the index at 65.
  EXPECT_EQ(history->WriteIndex(), (21 + 300) % con_History::kLines);
  // A line that cannot fit even in an empty pool is dropped.
  history->AddLine(std::string(2000, 'y').c_str());
  // The refused line leaves the write index where it was.
  EXPECT_EQ(history->WriteIndex(), (21 + 300) % con_History::kLines);
  EXPECT_EQ(history->FlipEditMode(), 0);
}

}  // namespace

namespace {

std::uint64_t g_TestFrame = 0;
// SetFrameSource takes a plain function, so the test steers the frame through this global.
std::uint64_t TestFrame() { return g_TestFrame; }
std::vector<std::string>* g_HeldRuns = nullptr;
// Joins the arguments after argv[0] with single spaces, so "t::x early two" records "early two".
int NoteHeld(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  g_HeldRuns->push_back(line);
  return 0;
}

}  // namespace

// "at FRAME LINE": lines wait for their frame and run in the order they were held, from
// con_Console::Execute or the tick's ReleaseDue; malformed, over-long lines and a full
// list are refused whole.
TEST_F(ConConsoleTest, AtHoldsLinesUntilTheirFrame) {
  std::vector<std::string> runs;
  g_HeldRuns = &runs;
  con_HeldLines::StartUp();
  con_HeldLines::SetFrameSource(&TestFrame);
  g_TestFrame = 0;
  con_Console* console = con_Console::Get();
  console->Init();
  console->AddCFunction("t", "x", &NoteHeld);
  auto run = [](std::string text) {
    // The buffer handed to Add carries an explicit terminator.
    text.push_back('\0');
    con_CommandBuffer::Get()->Add(text.data());
    con_Console::Get()->Execute();
  };
  run("at 5 t::x late");
  // The quotes make the held line a single argument, so "early one" is recorded as one string.
  run("at 3 \"t::x early one\"");
  run("at 3 t::x early two");
  const std::string tooLong = "at 1 t::x " + std::string(260, 'a');
  // A negative frame, a missing line, a non-numeric frame and a 260-character line are each
  // refused, leaving the three good ones.
  for (const std::string& bad : {std::string("at -1 t::x a"), std::string("at 7"), std::string("at x7 t::x a"), tooLong})
    run(bad);
  EXPECT_EQ(con_HeldLines::HeldCount(), 3);
  g_TestFrame = 2;
  // Frame 2 is before every held frame, so Execute releases nothing.
  console->Execute();
  EXPECT_TRUE(runs.empty());
  g_TestFrame = 3;
  // At frame 3 both lines for that frame run, in the order they were held.
  EXPECT_EQ(con_HeldLines::ReleaseDue(), 2);
  EXPECT_EQ(runs, (std::vector<std::string>{"early one", "early two"}));
  g_TestFrame = 100;
  console->Execute();
  EXPECT_EQ(runs.back(), "late");
  EXPECT_EQ(con_HeldLines::HeldCount(), 0);
  // kMaxLines + 1 attempts: the list fills, and the last line is refused.
  for (int i = 0; i <= con_HeldLines::kMaxLines; ++i) run("at 200 t::x " + std::to_string(i));
  EXPECT_EQ(con_HeldLines::HeldCount(), con_HeldLines::kMaxLines);
  con_HeldLines::StartUp();
  // Cleared so that NoteHeld cannot reach the vector local to this test once it is gone.
  g_HeldRuns = nullptr;
}
