// Deterministic elementary functions: fixed argument reduction and fixed polynomials
// evaluated in double precision with IEEE operations only, so every compiler and
// machine computes the same bits (see math_Float.h).
#include "core/maths/math_Float.h"

#include <climits>
#include <limits>

namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// pi/2 split into two 30-bit parts and a remainder: k * kPio2A and k * kPio2B are exact
// for |k| < 2^23, so the reduction below is exact up to the last remainder term.
constexpr double kPio2A = 0x1.921fb54p+0;
constexpr double kPio2B = 0x1.10b46118p-30;
constexpr double kPio2C = 0x1.313198a2e037p-61;

// ln 2 split into a 32-bit part and the rest: k * kLn2Hi is exact for |k| < 2^21.
constexpr double kLn2Hi = 0x1.62e42feep-1;
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Reduces x to r in about [-pi/4, pi/4] with x = r + k pi/2; quadrant = k mod 4.
double ReduceHalfPi(double x, int* quadrant) {
  const double k = std::floor(x * kTwoOverPi + 0.5);
  const double r = ((x - k * kPio2A) - k * kPio2B) - k * kPio2C;
  double m = std::fmod(k, 4.0);
  if (m < 0.0) m += 4.0;
  *quadrant = static_cast<int>(m);
  return r;
}

// sin r for |r| <= pi/4: the Taylor series to r^17, whose remainder (below 1e-19) is
// far under a double's last place.
double SinKernel(double r) {
  if (r == 0.0) return r;  // keeps the sign of zero
  constexpr double s3 = -1.0 / 6.0, s5 = 1.0 / 120.0, s7 = -1.0 / 5040.0,
                   s9 = 1.0 / 362880.0, s11 = -1.0 / 39916800.0,
                   s13 = 1.0 / 6227020800.0, s15 = -1.0 / 1307674368000.0,
                   s17 = 1.0 / 355687428096000.0;
  const double z = r * r;
  double p = s17;
  p = p * z + s15;
  p = p * z + s13;
  p = p * z + s11;
  p = p * z + s9;
  p = p * z + s7;
  p = p * z + s5;
  p = p * z + s3;
  return r + (r * z) * p;
}

// cos r for |r| <= pi/4: the Taylor series to r^18.
double CosKernel(double r) {
  constexpr double c2 = -1.0 / 2.0, c4 = 1.0 / 24.0, c6 = -1.0 / 720.0,
                   c8 = 1.0 / 40320.0, c10 = -1.0 / 3628800.0, c12 = 1.0 / 479001600.0,
                   c14 = -1.0 / 87178291200.0, c16 = 1.0 / 20922789888000.0,
                   c18 = -1.0 / 6402373705728000.0;
  const double z = r * r;
  double p = c18;
  p = p * z + c16;
  p = p * z + c14;
  p = p * z + c12;
  p = p * z + c10;
  p = p * z + c8;
  p = p * z + c6;
  p = p * z + c4;
  p = p * z + c2;
  return 1.0 + z * p;
}

// atan t for |t| <= 1. Two half-angle steps, atan t = 2 atan(t / (1 + sqrt(1 + t^2))),
// bring |t| under tan(pi/16) ~ 0.199, where the series to t^25 is exact to a double.
double AtanKernel(double t) {
  if (t == 0.0) return t;  // keeps the sign of zero
  double u = t / (1.0 + std::sqrt(1.0 + t * t));
  u = u / (1.0 + std::sqrt(1.0 + u * u));
  const double z = u * u;
  double p = 1.0 / 25.0;
  p = p * z - 1.0 / 23.0;
  p = p * z + 1.0 / 21.0;
  p = p * z - 1.0 / 19.0;
  p = p * z + 1.0 / 17.0;
  p = p * z - 1.0 / 15.0;
  p = p * z + 1.0 / 13.0;
  p = p * z - 1.0 / 11.0;
  p = p * z + 1.0 / 9.0;
  p = p * z - 1.0 / 7.0;
  p = p * z + 1.0 / 5.0;
  p = p * z - 1.0 / 3.0;
  return 4.0 * (u + (u * z) * p);
}

double AtanD(double x) {
  if (std::isnan(x)) return x;
  if (x > 1.0) return kHalfPi - AtanKernel(1.0 / x);
  if (x < -1.0) return -kHalfPi - AtanKernel(1.0 / x);
  return AtanKernel(x);
}

// Natural logarithm of a positive finite x: x = m 2^e with m in [sqrt(1/2), sqrt(2)),
// ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| <= 0.172, series to s^25.
double LogD(double x) {
  int e = 0;
  double m = std::frexp(x, &e);
  if (m < kSqrtHalf) {
    m *= 2.0;
    e -= 1;
  }
  const double s = (m - 1.0) / (m + 1.0);
  const double z = s * s;
  double p = 1.0 / 25.0;
  p = p * z + 1.0 / 23.0;
  p = p * z + 1.0 / 21.0;
  p = p * z + 1.0 / 19.0;
  p = p * z + 1.0 / 17.0;
  p = p * z + 1.0 / 15.0;
  p = p * z + 1.0 / 13.0;
  p = p * z + 1.0 / 11.0;
  p = p * z + 1.0 / 9.0;
  p = p * z + 1.0 / 7.0;
  p = p * z + 1.0 / 5.0;
  p = p * z + 1.0 / 3.0;
  const double atanh = s + (s * z) * p;
  const double de = static_cast<double>(e);
  return (de * kLn2Lo + 2.0 * atanh) + de * kLn2Hi;
}

// e^z: z = k ln 2 + r with |r| <= ln2 / 2, the series of e^r to r^14, scaled by 2^k.
double ExpD(double z) {
  if (std::isnan(z)) return z;
  if (z > 709.0) return kInf;
  if (z < -746.0) return 0.0;
  const double k = std::floor(z * kInvLn2 + 0.5);
  const double r = (z - k * kLn2Hi) - k * kLn2Lo;
  double p = 1.0 / 87178291200.0;
  p = p * r + 1.0 / 6227020800.0;
  p = p * r + 1.0 / 479001600.0;
  p = p * r + 1.0 / 39916800.0;
  p = p * r + 1.0 / 3628800.0;
  p = p * r + 1.0 / 362880.0;
  p = p * r + 1.0 / 40320.0;
  p = p * r + 1.0 / 5040.0;
  p = p * r + 1.0 / 720.0;
  p = p * r + 1.0 / 120.0;
  p = p * r + 1.0 / 24.0;
  p = p * r + 1.0 / 6.0;
  p = p * r + 0.5;
  p = p * r + 1.0;
  p = p * r + 1.0;
  return std::ldexp(p, static_cast<int>(k));
}

float ToFloat(double d) { return static_cast<float>(d); }

}  // namespace

double Double_Sin(double x) {
  if (!std::isfinite(x)) return kNaN;
  int q = 0;
  const double r = ReduceHalfPi(x, &q);
  switch (q) {
    case 0: return SinKernel(r);
    case 1: return CosKernel(r);
    case 2: return -SinKernel(r);
    default: return -CosKernel(r);
  }
}

double Double_Cos(double x) {
  if (!std::isfinite(x)) return kNaN;
  int q = 0;
  const double r = ReduceHalfPi(x, &q);
  switch (q) {
    case 0: return CosKernel(r);
    case 1: return -SinKernel(r);
    case 2: return -CosKernel(r);
    default: return SinKernel(r);
  }
}

double Double_Atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const bool yNegative = std::signbit(y);
  const bool xNegative = std::signbit(x);
  double a;
  if (y == 0.0) {
    a = xNegative ? kPi : 0.0;
  } else if (x == 0.0) {
    a = kHalfPi;
  } else if (std::isinf(y)) {
    a = std::isinf(x) ? (xNegative ? 3.0 * kQuarterPi : kQuarterPi) : kHalfPi;
  } else if (std::isinf(x)) {
    a = xNegative ? kPi : 0.0;
  } else {
    const double ay = std::fabs(y), ax = std::fabs(x);
    a = ay <= ax ? AtanKernel(ay / ax) : kHalfPi - AtanKernel(ax / ay);
    if (xNegative) a = kPi - a;
  }
  return yNegative ? -a : a;
}

float Float_Sin(float x) { return ToFloat(Double_Sin(x)); }
float Float_Cos(float x) { return ToFloat(Double_Cos(x)); }

float Float_Tan(float x) {
  if (!std::isfinite(x)) return static_cast<float>(kNaN);
  int q = 0;
  const double r = ReduceHalfPi(x, &q);
  const double s = SinKernel(r), c = CosKernel(r);
  return ToFloat((q & 1) ? -c / s : s / c);
}

float Float_Atan(float x) { return ToFloat(AtanD(x)); }
float Float_Atan2(float y, float x) { return ToFloat(Double_Atan2(y, x)); }

float Float_Acos(float x) {
  // (1 - x)(1 + x) is exact in double for a float x, so sin(acos x) loses nothing.
  const double d = x;
  return ToFloat(Double_Atan2(std::sqrt((1.0 - d) * (1.0 + d)), d));
}

float Float_Pow(float xf, float yf) {
  const double x = xf, y = yf;
  if (y == 0.0 || x == 1.0) return 1.0f;
  if (std::isnan(x) || std::isnan(y)) return static_cast<float>(kNaN);
  const double ax = std::fabs(x);
  if (std::isinf(y)) {
    if (ax == 1.0) return 1.0f;
    return ((ax < 1.0) == (y < 0.0)) ? static_cast<float>(kInf) : 0.0f;
  }
  const bool yInteger = std::floor(y) == y;
  const bool yOdd = yInteger && std::fmod(y, 2.0) != 0.0;
  if (x == 0.0) {
    if (y < 0.0) return yOdd ? std::copysign(static_cast<float>(kInf), xf) : static_cast<float>(kInf);
    return yOdd ? xf : 0.0f;
  }
  if (std::isinf(x)) {
    const float magnitude = y < 0.0 ? 0.0f : static_cast<float>(kInf);
    return (x < 0.0 && yOdd) ? -magnitude : magnitude;
  }
  if (x < 0.0 && !yInteger) return static_cast<float>(kNaN);
  const double r = ExpD(y * LogD(ax));
  return ToFloat((x < 0.0 && yOdd) ? -r : r);
}

int Float_ToInt(float x) {
  if (std::isnan(x)) return std::signbit(x) ? INT_MIN : INT_MAX;
  if (x >= 2147483648.0f) return INT_MAX;
  if (x < -2147483648.0f) return INT_MIN;
  return static_cast<int>(x);
}

float Math_Sqrt(float x) { return ToFloat(std::sqrt(static_cast<double>(x))); }

float Math_RecipSqrt(float x) { return ToFloat(1.0 / std::sqrt(static_cast<double>(x))); }

namespace {
// fmod(x + pi, 2pi) - pi: the remainder is exact, so only the sum and the difference
// round.
float WrapAngle(float x) {
  const float shifted = x + kMath_Pi;
  const float remainder = ToFloat(std::fmod(static_cast<double>(shifted), static_cast<double>(kMath_TwoPi)));
  return remainder - kMath_Pi;
}
}  // namespace

float Math_Cos(float x) { return Float_Cos(WrapAngle(x)); }
float Math_Sin(float x) { return Float_Sin(WrapAngle(x)); }

namespace {
int QuantisedStep(float a) { return Float_ToInt((a + kMath_Pi) * 162.97466f) & 0x3ff; }
float StepAngle(int step) { return static_cast<float>(step) * 0.0061359233f - kMath_Pi; }

// The cosine and sine of each step's angle, computed once (rotations by snapped angles
// are made for every wheel of every car at every state record).
struct StepTable {
  float cosine[1024];
  float sine[1024];
  StepTable() {
    for (int step = 0; step < 1024; ++step) {
      cosine[step] = Float_Cos(StepAngle(step));
      sine[step] = Float_Sin(StepAngle(step));
    }
  }
};
}  // namespace

float Math_QuantiseAngle(float a) { return StepAngle(QuantisedStep(a)); }

void Math_QuantisedCosSin(float a, float& c, float& s) {
  static const StepTable table;
  const int step = QuantisedStep(a);
  c = table.cosine[step];
  s = table.sine[step];
}
