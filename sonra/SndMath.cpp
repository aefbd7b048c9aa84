/*
 * Integer helpers for the positional sound; each widens to 64 bits before multiplying, so products
 * of 32-bit coordinates do not overflow.
 */
#include "sonra/SndMath.h"

std::int64_t SndMath_Sqrt(std::int64_t n) {
  if (n < 2) return n;
  // Example n = 10: x = 5 and next = 3; then x = 3 and next = (3 + 3) / 2 = 3, which is not
  // smaller, so 3, the floor of the root, is returned.
  std::int64_t x = n / 2;
  for (;;) {
    const std::int64_t next = (x + n / x) / 2;
    if (next >= x) return x;
    x = next;
  }
}

std::int64_t SndMath_Dot3(const std::int32_t* a, const std::int32_t* b) {
  return static_cast<std::int64_t>(a[0]) * b[0] + static_cast<std::int64_t>(a[1]) * b[1] +
         static_cast<std::int64_t>(a[2]) * b[2];
}

void SndMath_RotateInv(const std::int32_t* m, const std::int32_t* v, std::int32_t* out) {
  for (int k = 0; k < 3; ++k) {
    // m[k], m[4 + k] and m[8 + k] are column k of rows 0-2 (stride 4), so this multiplies by the
    // transpose; with 4096 on the diagonal the shift by 12 returns v unchanged.
    const std::int64_t sum = static_cast<std::int64_t>(m[k]) * v[0] + static_cast<std::int64_t>(m[4 + k]) * v[1] +
                             static_cast<std::int64_t>(m[8 + k]) * v[2];
    out[k] = static_cast<std::int32_t>(sum >> 12);
  }
}

// Sum of the products a*c and b*d, in 64 bits.
std::int64_t SndMath_Cross2(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) { return a * c + b * d; }
