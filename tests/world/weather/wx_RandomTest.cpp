#include "world/weather/wx_Random.h"

#include <gtest/gtest.h>

#include "core/maths/crt_Random.h"
#include "core/system/sys_FrameTimer.h"

namespace {

TEST(WeatherRandom, SeedsOnTheFirstDrawFromTheStoredSeedOrTheClock) {
  // A stored seed: the sequence of the library generator from it.
  wx_RandomRestore(4242, 0);
  crt::Generator expected(4242);
  for (int n = 0; n < 5; ++n) EXPECT_EQ(wx_Random(), expected.Rand());
  EXPECT_EQ(wx_RandomCount(), 5u);
  // No seed: the frame clock's milliseconds become the seed (6 frames = 100 ms).
  sys_FrameTimer::StartUp();
  for (int f = 0; f < 6; ++f) sys_FrameTimer::Advance();
  wx_RandomReset();
  EXPECT_EQ(wx_Random(), crt::Generator(100).Rand());
  EXPECT_EQ(wx_RandomSeed(), 100u);
  EXPECT_EQ(wx_RandomCount(), 1u);
  sys_FrameTimer::StartUp();
}

TEST(WeatherRandom, ARestoreContinuesTheSequenceWhereTheSnapshotTookIt) {
  for (u32 count : {1u, 2u, 767u, 100000u}) {
    wx_RandomRestore(31337, 0);
    for (u32 n = 0; n < count; ++n) wx_Random();
    const u32 seed = wx_RandomSeed(), taken = wx_RandomCount();
    int next[3];
    for (int& v : next) v = wx_Random();
    wx_RandomReset();
    wx_Random();  // elsewhere meanwhile
    wx_RandomRestore(seed, taken);
    for (int v : next) ASSERT_EQ(wx_Random(), v) << "after " << count << " draws";
    EXPECT_EQ(wx_RandomCount(), taken + 3);
  }
}

TEST(WeatherRandom, TheLibraryGeneratorDoesNotMoveIt) {
  wx_RandomRestore(7, 0);
  crt::Generator expected(7);
  EXPECT_EQ(wx_Random(), expected.Rand());
  crt::srand(12345);  // the rain, the cockpit, the crowds re-seed the library's
  crt::rand();
  EXPECT_EQ(wx_Random(), expected.Rand());
}

}  // namespace
