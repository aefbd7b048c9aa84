/*
 * Checks console-driven input controls: a button bound to a key through the console, the words a
 * button's Set accepts, and axis and split-axis values with a dead zone. Each test's fixture maps
 * and clears console memory, starts the heaps, then initialises the console, and destroys the
 * console afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/console/con_Console.h"
#include "core/input/evt_Event.h"
#include "core/input/evt_EventSystem.h"
#include "core/input/inp_AxisControl.h"
#include "core/input/inp_ButtonControl.h"
#include "core/input/inp_SplitAxisControl.h"
#include "core/memory/mem_Heap.h"
#include "platform/mem/ConsoleMemory.h"

namespace {

class InputControls : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::MapConsoleMemory(&error)) << error;
    host::ClearConsoleMemory();
    Mem_StartUp();
    con_Console::Get()->Init();
  }
  void TearDown() override { con_Console::Destroy(); }

  // A key event through the event system's default key handler.
  static void Key(int code, bool press) {
    // Builds the key record by hand and hands it straight to the default key handler, skipping the
    // event queue; flag 0x80 marks a press.
    evt_KeyEvent event;
    event.m_Record.flags = press ? 0x80 : 0;
    event.m_Record.key = static_cast<s8>(code);
    evt_OnConsoleKey(&event);
  }
};

TEST_F(InputControls, AKeyBoundToAButtonHoldsItDownWhileTheKeyIsHeld) {
  inp_ButtonControl button;
  con_Console* console = con_Console::Get();
  console->AddControl("cam", "move_in", &button);
  console->Bind("*m", "cam", "move_in");
  Key('m', true);
  EXPECT_EQ(button.Value(), 1);
  EXPECT_STREQ(button.Describe(), "DOWN");
  Key('m', false);
  EXPECT_EQ(button.Value(), 0);
  EXPECT_STREQ(button.Describe(), "UP");

  // While the console is open key presses only reach its own input.
  console->SetState(con_Console::kOpen);
  // Pressing with the console open must leave the bound button up.
  Key('m', true);
  EXPECT_EQ(button.Value(), 0);
}

TEST_F(InputControls, ButtonArguments) {
  // The cases show that "+" presses, "-" releases, a lone name toggles, an unknown word or a third
  // word leaves the state as it was, and Set returns 0 every time.
  struct Case {
    std::vector<const char*> words;
    int before, after;
  } cases[] = {
      {{"move_in", "+"}, 0, 1}, {{"move_in", "-"}, 1, 0}, {{"move_in"}, 0, 1},     {{"move_in"}, 1, 0},
      {{"move_in", "x"}, 1, 1}, {{"move_in", "5", "+"}, 0, 0},
  };
  for (const Case& c : cases) {
    inp_ButtonControl button;
    std::vector<char*> argv;
    for (const char* w : c.words) argv.push_back(const_cast<char*>(w));
    // A case that starts pressed is first driven down with "+".
    if (c.before) {
      char* down[] = {const_cast<char*>("move_in"), const_cast<char*>("+")};
      button.Set(2, down);
    }
    EXPECT_EQ(button.Set(static_cast<int>(argv.size()), argv.data()), 0);
    EXPECT_EQ(button.Value(), c.after) << c.words.size() << " words";
  }
}

TEST_F(InputControls, AxesFromCommandsAndTheDeadZone) {
  inp_AxisControl axis(1.0f);
  con_Console* console = con_Console::Get();
  console->AddControl("cam", "orbit_longitude", &axis);
  char* set[] = {const_cast<char*>("orbit_longitude"), const_cast<char*>("5")};
  axis.Set(2, set);
  EXPECT_EQ(axis.Value(), 5.0f);
  EXPECT_STREQ(axis.Describe(), "5.000000");
  // Passing only the name keeps the last value, while a word that is not a number sets 0.
  axis.Set(1, set);
  EXPECT_EQ(axis.Value(), 5.0f);
  char* word[] = {const_cast<char*>("orbit_longitude"), const_cast<char*>("left")};
  axis.Set(2, word);
  EXPECT_EQ(axis.Value(), 0.0f);

  inp_SplitAxisControl split(-1.0f, 1.0f);
  split.SetDeadZone(0.1f);
  const struct {
    const char* input;
    float value;
  } cases[] = {{"1000", 1.0f}, {"550", 0.5f}, {"50", 0.0f}, {"-1000", -1.0f}, {"-550", -0.5f}};
  for (const auto& c : cases) {
    char* argv[] = {const_cast<char*>("yaw"), const_cast<char*>(c.input)};
    split.Set(2, argv);
    EXPECT_NEAR(split.Value(), c.value, 1e-6) << c.input;
  }
}

}  // namespace
