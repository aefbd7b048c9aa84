/*
 * Tests the key bindings on a fresh console: key names become codes, bind and unbind fill or clear
 * a key's press and release halves, and key, mouse and joystick records queue the bound commands.
 * Each fixture test registers t::x, which logs its arguments. Run executes script text at once,
 * while records only queue until Queued executes them.
 */
#include "core/console/con_Bindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/console/con_CommandBuffer.h"
#include "core/console/con_Console.h"
#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"

namespace {

// Null, empty and unknown names give -127, and a single character gives its own code. One leading
// +, - or * is dropped, so "++p" fails, and a bare "-" is the minus key. Names match in upper case
// only.
TEST(ConKeyCode, NamesAndCharacters) {
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {
      {nullptr, -127},    {"", -127},          {"a", 97},          {"`", 96},
      {"-", 45},          {"+p", 112},         {"-p", 112},        {"*p", 112},
      {"ESCAPE", -126},   {"escape", -127},    {"F1", -115},       {"F12", -104},
      {"PAUSE", -103},    {"HOME", -99},       {"UPARROW", -98},   {"*UPARROW", -98},
      {"DEL", -90},       {"MOUSE1", -86},     {"MOUSEY", -82},    {"JOY1", -81},
      {"JOY32", -50},     {"JOYTHROTTLE", -46}, {"AUX9", -37},     {"SEMICOLON", 59},
      {"F13", -127},      {"++p", -127},       {"\xA7", -89},
  };
  for (const Case& c : cases) EXPECT_EQ(con_KeyCode(c.name), c.code) << (c.name ? c.name : "null");
}

// The console's bindings with a recorder in zone "t"; Queued() runs the queue and
// returns what it ran.
class ConBindingsTest : public ::testing::Test {
 protected:
  // The recorder's log belongs to the test (its blocks in the console heap go before the
  // heap is cleared for the next test); the command reaches it through a pointer.
  static std::vector<std::string>*& CallsLog() {
    // Note is a plain function pointer, so it reaches the current test's vector through this
    // static.
    static std::vector<std::string>* calls = nullptr;
    return calls;
  }
  static std::vector<std::string>& Calls() { return *CallsLog(); }
  // Drops the command name and joins the rest with "|": "t::x a b" logs "a|b", and no arguments
  // log an empty string.
  static int Note(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? "|" : "") + std::string(argv[i]);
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
    con_Console::Get()->AddCFunction("t", "x", &Note);
  }
  void TearDown() override {
    con_Console::Destroy();
    CallsLog() = nullptr;
  }

  std::vector<std::string> m_Calls;

  void Run(const std::string& text) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    con_CommandBuffer::Get()->Add(copy.data());
    con_Console::Get()->Execute();
  }
  // Dispatch and the Apply methods only queue; this runs the queue into an emptied log.
  static std::vector<std::string> Queued() {
    Calls().clear();
    con_Console::Get()->Execute();
    return Calls();
  }
  static con_KeyRecord Key(int code, bool press, bool repeat = false) {
    con_KeyRecord r{};
    r.flags = press ? 0x80 : 0;
    r.key = static_cast<s8>(code);
    r.repeat = repeat ? 1 : 0;
    return r;
  }
  con_Bindings* b = con_Bindings::Get();
};

TEST_F(ConBindingsTest, BindPrefixesChooseTheHalves) {
  // "*" binds both halves, "+" only the press and "-" only the release, while a bare "-" is the
  // minus key and binds its press.
  Run("con::bind *UPARROW \"t::x in\"; con::bind +p \"t::x pause\"; con::bind -p \"t::x up\"; con::bind - \"t::x minus\"");
  EXPECT_STREQ(b->PressCommand(-98), "t::x in");
  EXPECT_STREQ(b->ReleaseCommand(-98), "t::x in");
  EXPECT_STREQ(b->PressCommand('p'), "t::x pause");
  EXPECT_STREQ(b->ReleaseCommand('p'), "t::x up");
  EXPECT_STREQ(b->PressCommand('-'), "t::x minus");
  EXPECT_EQ(b->ReleaseCommand('-'), nullptr);

  char bindWord[] = "bind", unknown[] = "NOSUCHKEY", cmd[] = "t::x";
  char* argv[] = {bindWord, unknown, cmd};
  // An unknown key name makes the three-word call return 1, while the two-word call returns 0.
  EXPECT_EQ(b->CmdBind(3, argv), 1);
  EXPECT_EQ(b->CmdBind(2, argv), 0);

  // "-p" clears only the release half, and a bare name clears only the press half.
  Run("con::unbind -p; con::unbind UPARROW");
  EXPECT_STREQ(b->PressCommand('p'), "t::x pause");
  EXPECT_EQ(b->ReleaseCommand('p'), nullptr);
  EXPECT_EQ(b->PressCommand(-98), nullptr);
  EXPECT_STREQ(b->ReleaseCommand(-98), "t::x in");
  Run("con::unbind *UPARROW; con::unbind p extra");
  EXPECT_EQ(b->ReleaseCommand(-98), nullptr);
  EXPECT_STREQ(b->PressCommand('p'), "t::x pause");
  EXPECT_EQ(b->ClearPress('p', con_Bindings::kPress), 1);
  EXPECT_EQ(b->ClearPress('p', con_Bindings::kPress), 0);
}

TEST_F(ConBindingsTest, KeyRecordsQueueCopiesOfTheBoundCommands) {
  con_Console::Get()->Bind("*UPARROW", "t", "x");
  con_Console::Get()->Bind("-r", "t", "x");
  Run("con::bind k \"t::x 1; t::x 2\"");

  b->Dispatch(Key(-98, true));
  b->Dispatch(Key(-98, false));
  // The * binding queues on both press and release, and t::x with no arguments logs an empty line
  // each time.
  EXPECT_EQ(Queued(), (std::vector<std::string>{"", ""}));
  // A command holding ";" runs whole on every press: the binding is never split.
  b->Dispatch(Key('k', true));
  b->Dispatch(Key('k', true, true));  // a repeated press queues again
  EXPECT_EQ(Queued(), (std::vector<std::string>{"1", "2", "1", "2"}));
  EXPECT_STREQ(b->PressCommand('k'), "t::x 1; t::x 2");
  b->Dispatch(Key('r', false, true));  // a repeated release queues nothing
  EXPECT_TRUE(Queued().empty());
  b->Dispatch(Key('r', false));
  EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(ConBindingsTest, MouseAndJoystickRecordsQueueValuesAndLevels) {
  Run("con::bind MOUSEX \"t::x mx\"; con::bind MOUSEY \"t::x my\"; con::bind MOUSE1 \"t::x b1\"; con::bind -MOUSE1 \"t::x b1up\"");
  con_MouseRecord mouse{};
  // Each entry holds a kind, a value and a third field. Kinds 1 and 2 send the value to MOUSEX and
  // MOUSEY. Kind 3 sends the third field, plus "+" or "-" from the value's 0x80 bit, to MOUSE1's
  // press or release half.
  mouse.entries[0] = {1, 5, 0};
  mouse.entries[1] = {2, -2, 0};
  mouse.entries[2] = {3, 0x80, 1};
  mouse.entries[3] = {4, 0x80, 1};  // MOUSE2 is unbound
  mouse.entries[4] = {3, 0, 2};
  mouse.entries[5] = {9, 1, 1};     // unknown kind
  mouse.count = 6;
  b->ApplyInputRecords(mouse);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"mx|5", "my|-2", "b1|1|+", "b1up|2|-"}));
  EXPECT_EQ(mouse.lastX[0], 5);
  EXPECT_EQ(mouse.lastY[1], -2);
  mouse.count = 1000;  // a damaged count stays within the 64 entries
  b->ApplyInputRecords(mouse);
  // The zeroed entries past the sixth queue nothing, so the clamped pass gives the same four
  // commands.
  EXPECT_EQ(Queued().size(), 4u);

  Run("con::bind JOY1 \"t::x j1\"; con::bind -JOY1 \"t::x j1\"; con::bind -JOY2 \"t::x j2\"; con::bind JOYX \"t::x jx\"; con::bind JOYTHROTTLE \"t::x th\"");
  con_JoystickRecord joy{};
  joy.buttons[0] = 1;
  joy.x = -7;
  joy.throttle = 3;
  joy.previousThrottle = 3;
  // Buttons are sent as levels on every call, and so is the axis. The throttle sends nothing while
  // it equals previousThrottle.
  b->ApplyJoystickState(joy);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"j1|+", "j2|-", "jx|-7"}));
  joy.buttons[0] = 0;
  joy.throttle = 4;
  // Releasing JOY1 switches to its release half, and the throttle change from 3 to 4 is now sent.
  b->ApplyJoystickState(joy);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"j1|-", "j2|-", "jx|-7", "th|4"}));
  EXPECT_EQ(joy.previousX, -7);
}

TEST_F(ConBindingsTest, LongCommandsAndZonesAreBoundWhole) {
  // A camera's name used as its zone may be longer than the old 64-byte buffers.
  const std::string zone(80, 'c');
  con_Console::Get()->Bind("MOUSEX", zone.c_str(), "orbit_longitude");
  EXPECT_EQ(std::string(b->PressCommand(-83)), zone + "::orbit_longitude");
  con_Console::Get()->Unbind("MOUSEX");
  EXPECT_EQ(b->PressCommand(-83), nullptr);

  const std::string words(300, 'w');
  Run("con::bind MOUSEX \"t::x " + words + "\"");
  con_MouseRecord mouse{};
  mouse.entries[0] = {1, 12345, 0};
  mouse.count = 1;
  b->ApplyInputRecords(mouse);
  EXPECT_EQ(Queued(), (std::vector<std::string>{words + "|12345"}));
}

TEST_F(ConBindingsTest, AFullPoolLeavesTheKeyUnbound) {
  const std::string big(1500, 'z');
  // One 1500-byte command fits the pool; a second does not, so b stays unbound rather than holding
  // a cut text.
  b->SetPress('a', big.c_str(), con_Bindings::kPress);
  EXPECT_NE(b->PressCommand('a'), nullptr);
  b->SetPress('b', big.c_str(), con_Bindings::kPress);
  EXPECT_EQ(b->PressCommand('b'), nullptr);
  // Rebinding a key to its own text keeps it.
  b->SetPress('a', b->PressCommand('a'), con_Bindings::kPress);
  EXPECT_EQ(std::string(b->PressCommand('a')), big);
}

}  // namespace
