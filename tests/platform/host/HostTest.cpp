// The start routine's options and the test harness's fresh machines.
#include "platform/host/Host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ee/eekernel.h"
#include "platform/inputscript/InputScript.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/pad/PadWait.h"

namespace {

// Everything ParseHostOptions reports for one command line: whether it accepted it, the machine
// options, the arguments left for the program, whether help was asked for, and the error text.
struct Parsed {
  bool ok;
  host::MachineOptions options;
  std::vector<std::string> program;
  bool help;
  std::string error;
};

// Prepends "game" as argv[0], then points argv at the strings of args, the by-value parameter,
// which outlives the call. Parsed p{} value-initialises every field, so fields the parser leaves
// alone compare as false, zero or empty.
Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "game");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  Parsed p{};
  p.ok = host::ParseHostOptions(static_cast<int>(argv.size()), argv.data(), &p.options, &p.program,
                                &p.help, &p.error);
  return p;
}

// Host options are read only up to the first argument that is not one: "--" ends them and is
// itself dropped, "-batch" ends them and everything after it goes to the program untouched, and
// argv[0] always stays first.
TEST(HostOptions, SplitsHostOptionsFromTheProgramsOwnArguments) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> program;
    std::string disc;
  } cases[] = {
      {{"--disc=demo.iso", "-journal", "a.jnl"}, {"game", "-journal", "a.jnl"}, "demo.iso"},
      {{"--disc", "demo.iso", "--", "--disc=x"}, {"game", "--disc=x"}, "demo.iso"},
      {{"-batch", "--disc=demo.iso"}, {"game", "-batch", "--disc=demo.iso"}, ""},
      {{}, {"game"}, ""},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.program, c.program);
    EXPECT_EQ(p.options.disc, c.disc);
  }
}

// virtualTime is true unless --real-time appears, and --real-time wins in either order with
// --headless. The rejected cases cover a value where none is allowed, a missing value, an unknown
// option, negative or non-numeric numbers, trailing junk, a reversed range, more than 16 GS
// threads and an empty value. A date may use a space or a 'T' before the time, and 29 February
// passes only in a leap year.
TEST(HostOptions, ChoosesTheTimeModeAndRejectsBadOptions) {
  const struct {
    std::vector<std::string> args;
    bool ok;
    bool virtualTime;
  } cases[] = {
      {{"--real-time"}, true, false},
      {{"--headless"}, true, true},
      {{"--headless", "--real-time"}, true, false},
      {{"--real-time", "--headless"}, true, false},
      {{"--max-time=2.5", "--deadlock-after=3"}, true, true},
      {{"--max-time=abc"}, false, true},
      {{"--max-time=-1"}, false, true},
      {{"--bogus"}, false, true},
      {{"--headless=1"}, false, true},
      {{"--disc"}, false, true},
      {{"--date=2001-13-01 00:00:00"}, false, true},
      {{"--date=2001-06-30 12:00:00"}, true, true},
      {{"--date=2001-02-29 12:00:00"}, false, true},  // the clock's own rule: no such day
      {{"--date=2004-02-29T12:00:00"}, true, true},
      {{"--gs-capture=f.gscap", "--gs-capture-frame=0"}, true, true},
      {{"--gs-capture-frame=-1"}, false, true},
      {{"--gs-capture-frame=3x"}, false, true},
      {{"--frame-list=1,5,10-20"}, true, true},
      {{"--frame-list=a-b"}, false, true},
      {{"--frame-list=20-10"}, false, true},
      {{"--gs-threads=0", "--gs-threads=16"}, true, true},
      {{"--gs-threads=17"}, false, true},
      {{"--gs-threads=-1"}, false, true},
      {{"--gs-threads="}, false, true},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.args);
    // c.args[0] labels the failing case; every case has at least one argument.
    EXPECT_EQ(p.ok, c.ok) << c.args[0] << ": " << p.error;
    if (p.ok) { EXPECT_EQ(p.options.virtualTime, c.virtualTime) << c.args[0]; }
    // Every rejection must come with an explanation.
    if (!p.ok) { EXPECT_FALSE(p.error.empty()); }
  }
  // --help does not drop the options before it: maxSeconds still reads 2.5.
  const Parsed p = Parse({"--max-time=2.5", "--help"});
  EXPECT_TRUE(p.help);
  EXPECT_DOUBLE_EQ(p.options.maxSeconds, 2.5);
  EXPECT_EQ(Parse({"--gs-threads=4"}).options.gsThreads, 4);
  // The help text must mention every entry of the HostOptions table as "--name".
  const std::string help = host::HostOptionsHelp("game");
  for (const host::HostOption& o : host::HostOptions())
    EXPECT_NE(help.find(std::string("--") + o.name), std::string::npos) << o.name;
}

// Entry copies its argv here so the test can check it after Start has returned.
std::vector<std::string> g_seen;

// Checks that argv is null-terminated at argc and that thread 0, as ReferThreadStatus reports it,
// runs at priority 32, then returns 7 so the test can see Start pass the entry's status through.
int Entry(int argc, char** argv) {
  g_seen.assign(argv, argv + argc);
  EXPECT_EQ(argv[argc], nullptr);
  ThreadParam self{};
  ReferThreadStatus(0, &self);
  EXPECT_EQ(self.currentPriority, 32);
  return 7;
}

TEST(HostStart, RunsTheEntryWithTheProgramsArgumentsAndReturnsItsStatus) {
  // "--disc=" with an empty value is accepted. The count 6 excludes the trailing null pointer that
  // Entry checks for.
  std::vector<std::string> args = {"game", "--headless", "--disc=", "--max-time=5", "-journal", "x"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  EXPECT_EQ(host::Start(6, argv.data(), Entry), 7);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"game", "-journal", "x"}));

  std::vector<std::string> bad = {"game", "--max-time=x"};
  std::vector<char*> badv = {bad[0].data(), bad[1].data(), nullptr};
  // A bad option makes Start return kExitBadOptions instead of the entry's 7.
  EXPECT_EQ(host::Start(2, badv.data(), Entry), host::kExitBadOptions);
}

// A headless run stops its machine the wait's length after the program began to wait for
// a press, with status 7, what drove it and the options that would drive it: from its
// first wait without a script; once an input script's last cue has been applied with
// one; anew after a pause in the waiting (a race between two front ends). A run that
// someone can answer waits on.
TEST(HostRunMachine, StopsARunWaitingForAPadNothingCanPress) {
  // nobody sets stopWhenPadsAwaited. The expected stops trace as follows: 10 s of waiting from
  // field 0; the last cue at field 300, which is 5 s at 60 fields a second, plus 10 s gives 15;
  // and waiting up to 4 s, a pause until 6 s, then 10 s anew gives 16.
  const struct Case {
    const char* name;
    bool nobody;
    const char* script;  // parsed at boot ("" none)
    double pauseAt;      // machine seconds where the waiting pauses for 2 s (0 none)
    double stopsAt;      // expected stop (0: runs to its end)
    const char* drove;
  } cases[] = {
      {"no script", true, "", 0, 10, "headless with no input script, the program waited 10 s"},
      {"a window", false, "", 0, 0, ""},
      {"cues to 5 s", true, "0 pad 0 attach 7\n300 pad 0 buttons 0x4000\n", 0, 15,
       "headless with the input script \"s.txt\" played to its last cue (field 300), the program waited 10 s"},
      {"a script without cues", true, "# nothing\n", 0, 10, "the input script \"s.txt\", which has no cues"},
      {"a pause at 4 s", true, "", 4, 16, "headless with no input script"},
  };
  for (const Case& c : cases) {
    host::MachineOptions options;
    options.stopWhenPadsAwaited = c.nobody;
    std::uint64_t stoppedAt = 0;
    const auto r = host::RunMachine(options, [&] {
      std::string error;
      if (*c.script) EXPECT_TRUE(host::script::ParseScript(c.script, "s.txt", &error)) << error;
      // 1200 fields are 20 machine seconds, which is long enough for every expected stop. The "a
      // window" case runs all of them and returns 0.
      for (int field = 0; field < 60 * 20; ++field) {
        // Recorded before each wait, so after the run it holds the machine time of the field in
        // which the machine stopped.
        stoppedAt = host::Now();
        host::script::ApplyDueCues();
        const double seconds = static_cast<double>(stoppedAt) * 1e-9;
        // The program skips the wait only during [pauseAt, pauseAt + 2).
        if (c.pauseAt == 0 || seconds < c.pauseAt || seconds >= c.pauseAt + 2) host_AwaitPadPress();
        host::ConsumeTime(host::kFieldNs);
      }
      return 0;
    });
    if (c.stopsAt > 0) {
      EXPECT_EQ(r.status, host::kExitNobodyAtThePads) << c.name;
      EXPECT_NE(r.text.find(c.drove), std::string::npos) << c.name << ": " << r.text;
      EXPECT_NE(r.text.find("--input-script"), std::string::npos) << r.text;
      // 0.04 s is a little over two 60 Hz fields of about 16.7 ms each.
      EXPECT_NEAR(static_cast<double>(stoppedAt) * 1e-9, c.stopsAt, 0.04) << c.name;  // a field or two
    } else {
      EXPECT_EQ(r.status, 0) << c.name << ": " << r.text;
    }
  }
}

// The second run must again see zeroed memory, time 0, thread id 1 and semaphore id 1, even though
// the first run wrote 0xdeadbeef, created a semaphore and consumed time.
TEST(HostRunMachine, EveryRunBootsAFreshMachine) {
  for (int run = 0; run < 2; ++run) {
    const auto r = host::RunMachine(host::MachineOptions{}, [] {
      auto* word = static_cast<std::uint32_t*>(host::EePointer(0x00400000, 4));
      EXPECT_EQ(*word, 0u);  // zeroed console memory
      *word = 0xdeadbeef;
      EXPECT_EQ(host::Now(), 0u);
      EXPECT_EQ(GetThreadId(), 1);
      SemaParam p{};
      p.max_count = 1;
      EXPECT_EQ(CreateSema(&p), 1);
      host::ConsumeTime(host::kFieldNs * 2);
      // Halt's status and text become the run's result in place of the lambda's return of 0.
      host::Halt(host::kExitFatal, "halted");
      return 0;
    });
    EXPECT_EQ(r.status, host::kExitFatal);
    EXPECT_EQ(r.text, "halted");
  }
}

}  // namespace
