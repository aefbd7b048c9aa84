// Integer vector maths of the positional sound: square roots by Newton's iteration,
// dot products and the inverse rotation by a matrix of 4096ths.
#pragma once

#include <cstdint>

// n below 2 is its own root; else Newton's iteration from n / 2 while it decreases.
std::int64_t SndMath_Sqrt(std::int64_t n);
std::int64_t SndMath_Dot3(const std::int32_t* a, const std::int32_t* b);
// out[k] = (v . column k of m) >> 12, m being three rows of four words.
void SndMath_RotateInv(const std::int32_t* m, const std::int32_t* v, std::int32_t* out);
std::int64_t SndMath_Cross2(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d);
