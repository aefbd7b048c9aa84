#include "core/maths/crt_Random.h"

namespace crt {
namespace {
Generator g_generator;
}  // namespace

void srand(std::uint32_t seed) { g_generator.Seed(seed); }

void StartUp() { g_generator.Seed(1); }

int rand() { return g_generator.Rand(); }

}  // namespace crt
