#include "core/maths/crt_Random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(CrtRandom, FollowsTheLinearCongruentialStep) {
  crt::srand(0);
  EXPECT_EQ(crt::rand(), 12345);
  // Any seed, the top bit included: the state is the last value returned.
  for (std::uint32_t seed : {0u, 1u, 42u, 3141931776u, 0xffffffffu}) {
    crt::srand(seed);
    std::uint64_t state = seed;
    for (int n = 0; n < 1000; ++n) {
      state = (state * 1103515245u + 12345u) % 2147483648u;
      ASSERT_EQ(crt::rand(), static_cast<int>(state)) << "seed " << seed << " draw " << n;
    }
  }
  // Re-seeding with a drawn value continues the same sequence.
  crt::srand(7);
  const int first = crt::rand();
  const int second = crt::rand();
  crt::srand(static_cast<std::uint32_t>(first));
  EXPECT_EQ(crt::rand(), second);
}

TEST(CrtRandom, AGeneratorOfItsOwnDrawsTheSameSequenceApart) {
  crt::srand(99);
  crt::Generator own(99);
  for (int n = 0; n < 100; ++n) ASSERT_EQ(own.Rand(), crt::rand()) << "draw " << n;
  crt::Generator copy = own;
  for (int n = 0; n < 10; ++n) own.Rand();
  EXPECT_EQ(crt::rand(), copy.Rand());  // the program's state did not move with own's
}

TEST(CrtRandom, AdvanceEqualsSteppingOneDrawAtATime) {
  for (std::uint32_t seed : {0u, 1u, 3141931776u, 0xffffffffu}) {
    crt::Generator stepped(seed);
    std::uint64_t done = 0;
    for (std::uint64_t count : {0u, 1u, 2u, 3u, 767u, 768u, 100000u}) {
      while (done < count) {
        stepped.Rand();
        ++done;
      }
      crt::Generator jumped(seed);
      jumped.Advance(count);
      ASSERT_EQ(jumped.State(), stepped.State()) << "seed " << seed << " count " << count;
    }
  }
  // The period is 2^31: a jump of exactly that lands where it started (a masked seed).
  crt::Generator g(12345);
  g.Advance(std::uint64_t{1} << 31);
  EXPECT_EQ(g.State(), 12345u);
}

}  // namespace
