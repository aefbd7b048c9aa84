/*
 * Checks the cue-script parser and the pads it drives. A table of scripts is parsed first, and
 * each one is either accepted with an empty error or refused with a "file:line: reason" message.
 * Then a machine run parses a script that attaches pad 1 at field 0, sets its buttons at field 2
 * and removes it at field 4. The run reads the pad as machine time passes to see each cue take
 * effect.
 */
#include "platform/inputscript/InputScript.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadHost.h"
#include "platform/pad/libpad.h"

namespace {

// Runs body on a machine with no disc, and the machine's status is 1 if the test has recorded any
// failure by then.
host::RunResult RunPads(const std::function<void()>& body) {
  host::MachineOptions options;
  options.disc = "";
  return host::RunMachine(options, [&] {
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
}

alignas(64) u8 g_Buffer[2][256];

TEST(InputScript, CuesApplyAtTheirFieldAndBadLinesAreNamed) {
  // Numbers are decimal (leading zeros and all) or hexadecimal after "0x", and each
  // must be one its device takes.
  const struct {
    const char* text;
    const char* error;  // "" when the script is taken
  } cases[] = {
      {"0 pad 0 attach 7\n5 pad 2 remove\n", "s.txt:2: pad port must be 0 or 1"},
      {"x pad 0 remove\n", "s.txt:1: a cue starts with its field number"},
      {"1 pad 0 stick 4 10\n", "s.txt:1: stick takes an index (0 to 3) and a value (0 to 255)"},
      {"1 wheel w blink\n", "s.txt:1: unknown wheel verb \"blink\""},
      // Cues go in field order; cues of one field in their lines' order.
      {"0 pad 0 attach 7\n# c\n500 pad 0 buttons 1\n500 pad 0 buttons 2\n50 pad 0 buttons 0\n",
       "s.txt:5: the cue's field 50 comes before field 500 of line 4: the cues go in field order"},
      {"0900 pad 0 attach 09\n", ""},
      {"0 pad 0 attach 016\n", "s.txt:1: attach takes a terminal ID (0 to 15)"},
      {"0x10 pad 0 buttons 0xFFFF\n", ""},
      {"0 pad 0 buttons 0x\n", "s.txt:1: buttons takes a 16-bit mask of held buttons"},
      {"0 pad 0 buttons +1\n", "s.txt:1: buttons takes a 16-bit mask of held buttons"},
      {"0 wheel w attach 65535 255\n", ""},
      {"0 wheel w attach 2147483647 0\n",
       "s.txt:1: attach takes a device type (0 to 65535) and a USB port (0 to 255)"},
      {"0 wheel w attach 18 256\n", "s.txt:1: attach takes a device type (0 to 65535) and a USB port (0 to 255)"},
  };
  for (const auto& c : cases) {
    std::string error;
    // A script counts as accepted exactly when its case expects the empty error, and its error
    // text must then stay empty too.
    EXPECT_EQ(host::script::ParseScript(c.text, "s.txt", &error), *c.error == '\0') << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // Clears cues that the accepted table scripts loaded, so the run below holds only its own
  // script.
  host::script::Reset();

  const host::RunResult r = RunPads([] {
    std::string why;
    ASSERT_TRUE(host::script::ParseScript("# a pad comes and goes\n"
                                          "0 pad 1 attach 4\n"
                                          "2 pad 1 buttons 0x10\n"
                                          "4 pad 1 remove\n",
                                          "s.txt", &why))
        << why;
    scePadPortOpen(1, 0, g_Buffer[1]);
    u8 data[20];
    scePadRead(1, 0, data);  // every library call applies the cues that are due
    EXPECT_TRUE(host::pad::HasPad(1));
    // With no buttons held the byte reads 0xFF, and holding 0x10 clears that bit, giving 0xEF
    // below.
    EXPECT_EQ(data[2], 0xFF);
    // This puts machine time one nanosecond past the start of field 2, so the buttons cue is due
    // at the next read.
    host::ConsumeTime(2 * host::kFieldNs + 1);
    scePadRead(1, 0, data);
    EXPECT_EQ(data[2], 0xEF);
    // Machine time is now 4 fields plus 1 ns, past field 4, so the state query applies the remove
    // cue.
    host::ConsumeTime(2 * host::kFieldNs);
    EXPECT_EQ(scePadGetState(1, 0), kPadStateDisconnected);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
