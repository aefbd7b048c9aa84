/*
 * Runs a generator of its own and counts each draw since seeding, so that the seed and the count
 * always pin down exactly which draws have been made.
 */
#include "world/weather/wx_Random.h"

#include "core/maths/crt_Random.h"
#include "core/system/sys_FrameTimer.h"

namespace {

u32 s_Seed = 0;
u32 s_Count = 0;
crt::Generator s_Generator(0);

}  // namespace

int wx_Random() {
  if (s_Count == 0) {
    // A seed taken from the clock is stored, so a later snapshot records it.
    if (s_Seed == 0) s_Seed = static_cast<u32>(Sys_FrameMilliseconds());
    s_Generator.Seed(s_Seed);
  }
  ++s_Count;
  return s_Generator.Rand();
}

void wx_RandomReset() {
  s_Seed = 0;
  s_Count = 0;
}

u32 wx_RandomSeed() { return s_Seed; }

u32 wx_RandomCount() { return s_Count; }

void wx_RandomRestore(u32 seed, u32 count) {
  s_Seed = seed;
  s_Count = count;
  s_Generator.Seed(seed);
  s_Generator.Advance(count);
}

void wx_RandomStartUp() {
  wx_RandomReset();
  s_Generator.Seed(0);
}
