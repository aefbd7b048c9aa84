/*
 * Runs FatalErrorScreen inside a host machine and checks the halt status, the text the machine
 * reports and what reaches stderr, then checks that the same call with no machine running ends the
 * whole process.
 */
#include "core/system/FatalErrorScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/Host.h"
#include "platform/machine/Machine.h"

namespace {

TEST(FatalErrorScreen, ShowsTheMessageAndHaltsWithTheFatalStatus) {
  struct Case {
    const char* name;
    int (*body)();
    std::string text;
  };
  // Static so that the captureless lambdas can set it; it stays false only if FatalErrorScreen
  // never returns to its caller.
  static bool ranOn = false;
  const Case cases[] = {
      {"a % from an argument is shown literally",
       [] {
         FatalErrorScreen("Couldn't open %s (%d)", "tracks\\100%d.txt", 5);
         ranOn = true;
         return 0;
       },
       "Couldn't open tracks\\100%d.txt (5)"},
      {"a long message is cut at 4,999 characters",
       [] {
         const std::string longText(6000, 'e');
         FatalErrorScreen("%s", longText.c_str());
         ranOn = true;
         return 0;
       },
       std::string(4999, 'e')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stderr is captured around RunMachine because the screen also prints the message there,
    // besides the text returned in RunResult.
    testing::internal::CaptureStderr();
    const host::RunResult r = host::RunMachine(host::MachineOptions{}, c.body);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.status, host::kExitFatal);
    EXPECT_EQ(r.text, c.text);
    EXPECT_NE(shown.find(c.text), std::string::npos);
    EXPECT_FALSE(ranOn);
  }
}

// Called with no machine at all (a tool or test that uses the game's code directly),
// the screen still prints and the program ends with the fatal status.
TEST(FatalErrorScreenDeathTest, EndsTheProgramWhenNoMachineRuns) {
  // EXPECT_EXIT runs the call in a child process, so the exit ends only that child; the pattern
  // must appear in the child's stderr.
  EXPECT_EXIT(FatalErrorScreen("Missing %s", "monza.txt"), testing::ExitedWithCode(host::kExitFatal),
              "Missing monza.txt");
}

}  // namespace
