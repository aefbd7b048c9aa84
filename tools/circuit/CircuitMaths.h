// The circuit generator's arithmetic: a seeded random sequence and the few
// transcendental functions it needs, from IEEE operations only (series and square
// roots), so that every machine writes the same circuits to the byte.
#pragma once

#include <cstdint>

namespace circuit {

inline constexpr double kPi = 3.14159265358979323846;

// Sine and cosine of any angle (radians), atan2 in [-pi, pi].
double Sin(double x);
double Cos(double x);
double Atan2(double y, double x);

// 3t^2 - 2t^3 on t clamped to [0, 1]: a step from 0 to 1 with level ends.
double SmoothStep(double t);

// A seeded sequence (SplitMix64).
class Random {
 public:
  explicit Random(std::uint64_t seed) : m_State(seed) {}
  std::uint64_t Next();
  // Uniform in [low, high).
  double Uniform(double low, double high);
  // Uniform in low .. high, both included.
  int Int(int low, int high);

 private:
  std::uint64_t m_State;
};

// The seed of a name (FNV-1a).
std::uint64_t NameSeed(const char* name);

}  // namespace circuit
