// The runtime library's pseudo-random generator, srand and rand.
//
// The game draws from the console's C library generator, a linear congruential step
// seed = (seed * 1103515245 + 12345) mod 2^31 that returns the new seed (0 to 2^31 - 1);
// from seed 0 the first value is 12345. The host's C library uses another generator,
// so the game calls these and never <cstdlib>'s. Like the library's, there is one
// state for the whole program: the cameras, the directors, the weather, the crowds
// and the race server all re-seed and draw from it, and the order of their calls is
// part of the game's behaviour.
#pragma once

#include <cstdint>

namespace crt {

inline constexpr int kRandMax = 0x7fffffff;

// Sets the state. A program that never calls it starts from seed 1.
void srand(std::uint32_t seed);
// Steps the state and returns it.
int rand();
// host: a fresh machine's program starts from seed 1 again, whatever the previous
// machine of this process drew. On the core's start-up list.
void StartUp();

}  // namespace crt
