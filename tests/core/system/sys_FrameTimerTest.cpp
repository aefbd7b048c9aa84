#include "core/system/sys_FrameTimer.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/ee/eekernel.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"

namespace {

TEST(FrameTimer, CountsFramesInSixtiethsOfASecond) {
  sys_FrameTimer::StartUp();
  sys_FrameTimer::Start();
  struct Case {
    int frames;  // total advances so far
    int milliseconds;
  };
  const Case cases[] = {{0, 0}, {1, 16}, {2, 33}, {3, 50}, {60, 1000}, {61, 1016}, {3600, 60000}};
  int frames = 0;
  for (const Case& c : cases) {
    float time = sys_FrameTimer::GetTime();
    while (frames < c.frames) {
      time = sys_FrameTimer::Advance();
      ++frames;
    }
    EXPECT_EQ(Sys_FrameMilliseconds(), c.milliseconds) << c.frames;
    EXPECT_FLOAT_EQ(sys_FrameTimer::GetTime(), time);
    EXPECT_FLOAT_EQ(time, static_cast<float>(c.frames) * 0.016666668f) << c.frames;
    if (c.frames == 60) { EXPECT_FLOAT_EQ(time, 1.0f); }
  }
  // A replayed frame-time event sets the clock, and the frame counter follows it (as it
  // stood when the event was recorded).
  sys_FrameTimer::SetTime(12.5f);
  EXPECT_EQ(sys_FrameTimer::GetTime(), 12.5f);
  EXPECT_EQ(Sys_FrameMilliseconds(), 12500);
  sys_FrameTimer::Tick();
  sys_FrameTimer::Advance();
  sys_FrameTimer::Tick();
  EXPECT_EQ(sys_FrameTimer::CurrentMilliseconds(), 12516);
  EXPECT_EQ(sys_FrameTimer::DeltaMilliseconds(), 16);
  // A time the counter cannot hold leaves it as it is.
  for (const float bad : {1.05e33f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    sys_FrameTimer::SetTime(bad);
    EXPECT_EQ(Sys_FrameMilliseconds(), 12516) << bad;
  }
}

// The second clock counts the lines of timer 3, across its 16-bit wrap.
TEST(FrameTimer, HardwareClockCountsTimer3AcrossItsWrap) {
  const host::RunResult r = host::RunMachine(host::MachineOptions{}, [] {
    sys_FrameTimer::StartUp();
    // Bring timer 3 to 65,535, read, then 11 lines later (it wrapped to 10), read again.
    const u32 now = ReadT3Count() & 0xFFFF;
    host::ConsumeTime(((65535 - now) & 0xFFFF) * host::kLineNs + host::kLineNs / 2);
    if ((ReadT3Count() & 0xFFFF) != 65535) return 10;
    const std::int64_t before = sys_FrameTimer::ReadHardwareClock();
    host::ConsumeTime(11 * host::kLineNs);
    if ((ReadT3Count() & 0xFFFF) != 10) return 11;
    const std::int64_t after = sys_FrameTimer::ReadHardwareClock();
    return after - before == 11LL * 300000000 / 15360 ? 0 : 12;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
