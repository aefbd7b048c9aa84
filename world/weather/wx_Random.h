// The weather's replayable random source: the one sequence that the weather profiles,
// the noise maps and the weather controller draw from, kept as a seed and a count of
// the draws since seeding, which is all a weather snapshot needs to put it back.
//
// The source runs the runtime library's generator (crt::Generator: seed = seed x
// 1103515245 + 12345 mod 2^31) on a state of its own, so that only its own users move
// it. mend: the source used to draw from the program's one library generator, which the
// rain, the cockpit and the crowds re-seed every frame; the seed and count it kept then
// no longer described the sequence, and a restore replayed millions of draws one by one
// and still came out elsewhere. Its own state makes the seed and count exact, and a
// restore jumps straight to the count.
#pragma once

#include "platform/ee/eetypes.h"

// The next number, 0 to 2^31 - 1. When the draw count is 0 the generator is seeded
// first: with the stored seed, or, while that is 0, with the frame clock's milliseconds,
// which then become the seed. Callers scale the number themselves (most by 2^-31).
int wx_Random();
// Seed 0, count 0: the next draw seeds from the clock.
void wx_RandomReset();
// The state a snapshot carries.
u32 wx_RandomSeed();
u32 wx_RandomCount();
// Puts the source where a snapshot found it: the sequence of seed, moved on by count
// draws (in O(log count)). A count of 0 leaves the next draw to seed as usual.
void wx_RandomRestore(u32 seed, u32 count);
// host: a fresh machine starts from seed 0, count 0. On the world's start-up list.
void wx_RandomStartUp();
