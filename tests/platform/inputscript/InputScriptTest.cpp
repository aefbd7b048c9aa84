#include "platform/inputscript/InputScript.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadHost.h"
#include "platform/pad/libpad.h"

namespace {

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
  std::string error;
  EXPECT_FALSE(host::script::ParseScript("0 pad 0 attach 7\n5 pad 2 remove\n", "s.txt", &error));
  EXPECT_EQ(error, "s.txt:2: pad port must be 0 or 1");
  EXPECT_FALSE(host::script::ParseScript("x pad 0 remove\n", "s.txt", &error));
  EXPECT_FALSE(host::script::ParseScript("1 pad 0 stick 4 10\n", "s.txt", &error));
  EXPECT_FALSE(host::script::ParseScript("1 wheel w blink\n", "s.txt", &error));
  // Cues go in field order; cues of one field in their lines' order.
  EXPECT_FALSE(host::script::ParseScript("0 pad 0 attach 7\n# c\n500 pad 0 buttons 1\n500 pad 0 buttons 2\n"
                                         "50 pad 0 buttons 0\n", "s.txt", &error));
  EXPECT_EQ(error, "s.txt:5: the cue's field 50 comes before field 500 of line 4: the cues go in field order");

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
    EXPECT_EQ(data[2], 0xFF);
    host::ConsumeTime(2 * host::kFieldNs + 1);
    scePadRead(1, 0, data);
    EXPECT_EQ(data[2], 0xEF);
    host::ConsumeTime(2 * host::kFieldNs);
    EXPECT_EQ(scePadGetState(1, 0), kPadStateDisconnected);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
