#include "core/maths/crt_Random.h"

namespace crt {
namespace {
Generator g_generator;
}  // namespace

void Generator::Advance(std::uint64_t count) {
  if (count == 0) return;
  // x -> a x + c (mod 2^31), applied count times, is x -> A x + C. Squaring the step
  // (a, c) gives (a a, a c + c); unsigned arithmetic wraps mod 2^32, which keeps the low
  // 31 bits exact.
  std::uint32_t a = 1103515245u, c = 12345u;
  std::uint32_t totalA = 1u, totalC = 0u;
  for (; count != 0; count >>= 1) {
    if (count & 1u) {
      totalA = totalA * a;
      totalC = totalC * a + c;
    }
    c = c * a + c;
    a = a * a;
  }
  m_Seed = (m_Seed * totalA + totalC) & 0x7fffffffu;
}

void srand(std::uint32_t seed) { g_generator.Seed(seed); }

void StartUp() { g_generator.Seed(1); }

int rand() { return g_generator.Rand(); }

}  // namespace crt
