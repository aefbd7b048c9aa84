// The model's 4-point interpolation kernel: for the position i / 256 between the second
// and third of four consecutive source samples (oldest first), the weights of a cubic
// B-spline, (1 - f)^3 / 6, (3f^3 - 6f^2 + 4) / 6, (-3f^3 + 3f^2 + 3f + 1) / 6 and f^3 / 6,
// in 1/32768 and rounded so that every row sums to 0x7F80. Like the chip's own Gaussian
// table (which is not reproduced here) it is a smoothing kernel: at i = 0 it weighs the
// three middle samples about 1/6, 2/3, 1/6. Computed at compile time in integers.
#pragma once

#include <array>
#include <cstdint>

namespace host::spu2 {

inline constexpr int kInterpSteps = 256;
inline constexpr int kInterpSum = 0x7F80;

struct InterpKernel {
  std::array<std::array<std::int16_t, 4>, kInterpSteps> row{};
};

inline constexpr InterpKernel MakeInterpKernel() {
  InterpKernel k;
  constexpr std::int64_t D = kInterpSteps;
  constexpr std::int64_t whole = 6 * D * D * D;  // the weights' common denominator
  for (std::int64_t f = 0; f < D; ++f) {
    const std::int64_t w[4] = {
        (D - f) * (D - f) * (D - f),
        3 * f * f * f - 6 * f * f * D + 4 * D * D * D,
        -3 * f * f * f + 3 * f * f * D + 3 * f * D * D + D * D * D,
        f * f * f,
    };
    int sum = 0, largest = 0;
    for (int t = 0; t < 4; ++t) {
      const int tap = static_cast<int>((w[t] * kInterpSum + whole / 2) / whole);
      k.row[static_cast<std::size_t>(f)][static_cast<std::size_t>(t)] = static_cast<std::int16_t>(tap);
      sum += tap;
      if (w[t] > w[largest]) largest = t;
    }
    k.row[static_cast<std::size_t>(f)][static_cast<std::size_t>(largest)] =
        static_cast<std::int16_t>(k.row[static_cast<std::size_t>(f)][static_cast<std::size_t>(largest)] + kInterpSum - sum);
  }
  return k;
}

inline constexpr InterpKernel kInterp = MakeInterpKernel();

}  // namespace host::spu2
