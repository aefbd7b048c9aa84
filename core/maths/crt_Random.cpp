#include "core/maths/crt_Random.h"

namespace crt {
namespace {
std::uint32_t g_seed = 1;
}  // namespace

void srand(std::uint32_t seed) { g_seed = seed; }

void StartUp() { g_seed = 1; }

int rand() {
  g_seed = (g_seed * 1103515245u + 12345u) & 0x7fffffffu;
  return static_cast<int>(g_seed);
}

}  // namespace crt
