/*
 * Sine, cosine, atan2 and a smoothstep built only from argument reduction, power series and square
 * roots, plus a SplitMix64 sequence and an FNV-1a name hash to seed it. The only state anywhere is
 * a Random's counter.
 */
#include "tools/circuit/CircuitMaths.h"

#include <cmath>

namespace circuit {

namespace {

// Angle brought into [-pi, pi].
double Reduce(double x) {
  // Takes off the nearest whole number of turns, so 7.0 loses one turn: 7 - 2pi ≈ 0.717.
  const double turns = std::nearbyint(x / (2.0 * kPi));
  return x - turns * (2.0 * kPi);
}

// The Taylor series of sine to the 27th power: exact to about 1e-15 on [-pi, pi].
double SinSeries(double x) {
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 13; ++n) {
    // Each term is the one before times -x²/((2n)(2n+1)), so n = 1 gives -x³/6.
    term = -term * x2 / static_cast<double>((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

// atan on [0, 1], by halving the angle twice and the series on what is left (<= 0.2).
double AtanUnit(double x) {
  // The half-angle step t/(1+sqrt(1+t²)) is applied twice: x = 1 gives y ≈ 0.414 and z ≈ 0.199,
  // and the result is four times atan(z).
  const double y = x / (1.0 + std::sqrt(1.0 + x * x));
  const double z = y / (1.0 + std::sqrt(1.0 + y * y));
  const double z2 = z * z;
  double term = z;
  double sum = z;
  for (int n = 1; n <= 12; ++n) {
    term = -term * z2;
    sum += term / static_cast<double>(2 * n + 1);
  }
  return 4.0 * sum;
}

}  // namespace

double Sin(double x) { return SinSeries(Reduce(x)); }

double Cos(double x) { return SinSeries(Reduce(x + kPi / 2.0)); }

double Atan2(double y, double x) {
  if (x == 0.0 && y == 0.0) return 0.0;
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  // Folds into the first octant. Atan2(-1, -1) gives pi/4, then 3pi/4 because x < 0, then -3pi/4
  // because y < 0.
  double a = ay <= ax ? AtanUnit(ay / ax) : kPi / 2.0 - AtanUnit(ax / ay);
  if (x < 0.0) a = kPi - a;
  return y < 0.0 ? -a : a;
}

double SmoothStep(double t) {
  if (t <= 0.0) return 0.0;
  if (t >= 1.0) return 1.0;
  return t * t * (3.0 - 2.0 * t);
}

std::uint64_t Random::Next() {
  std::uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Random::Uniform(double low, double high) {
  // Keeps the top 53 bits and scales them into [0, 1).
  const double unit = static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
  return low + (high - low) * unit;
}

int Random::Int(int low, int high) {
  const std::uint64_t span = static_cast<std::uint64_t>(high - low + 1);
  return low + static_cast<int>(Next() % span);
}

std::uint64_t NameSeed(const char* name) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (const char* p = name; *p != '\0'; ++p) {
    h ^= static_cast<unsigned char>(*p);
    h *= 0x100000001B3ull;
  }
  return h;
}

}  // namespace circuit
