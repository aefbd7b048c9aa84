// The runtime library's pseudo-random generator, srand and rand.
//
// The game draws from the console's C library generator, a linear congruential step
// seed = (seed * 1103515245 + 12345) mod 2^31 that returns the new seed (0 to 2^31 - 1);
// from seed 0 the first value is 12345. The host's C library uses another generator,
// so the game calls these and never <cstdlib>'s. Like the library's, there is one
// state for the whole program: the cameras, the directors, the weather, the crowds
// and the race server all re-seed and draw from it, and the order of their calls is
// part of the game's behaviour.
//
// crt::Generator is the same generator with a state of its own, for a caller whose
// draws must not depend on who else drew from the program's one (a race session draws
// from its own, so the presentation never changes a race).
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

class Generator {
 public:
  explicit Generator(std::uint32_t seed = 1) : m_Seed(seed) {}

  void Seed(std::uint32_t seed) { m_Seed = seed; }
  std::uint32_t State() const { return m_Seed; }
  // Steps the state and returns it, as rand.
  int Rand() {
    m_Seed = (m_Seed * 1103515245u + 12345u) & 0x7fffffffu;
    return static_cast<int>(m_Seed);
  }
  // Moves the state on by count steps, as count calls of Rand would, in O(log count):
  // the step composed with itself by repeated squaring.
  void Advance(std::uint64_t count);
  // The next draw scaled by 2^-31, in single precision: 0 to 1 (a draw within 64 of
  // 2^31 rounds to 1.0 itself).
  float Unit() { return static_cast<float>(Rand()) * (1.0f / 2147483648.0f); }

 private:
  std::uint32_t m_Seed;
};

}  // namespace crt
