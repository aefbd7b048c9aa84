// The game's single-precision maths functions.
//
// The race simulation must give the same bits on every run, with every compiler and on
// every machine. IEEE arithmetic (+ - * / and square root) is exactly rounded, so it
// does that as long as the build neither contracts nor reorders it (the build passes
// -ffp-contract=off and never -ffast-math). The C library's transcendental functions
// are not exactly rounded and differ between libraries and versions, so the game takes
// sine, cosine, tangent, arc tangent, arc cosine and power from here and never from
// <cmath>. Each is evaluated in double precision with fixed polynomials and fixed
// argument reduction, using nothing but IEEE operations, and rounded once to float:
// well within one unit in the last place of the float result, and identical bits
// everywhere.
//
// The exactly rounded <cmath> functions (sqrt, fabs, floor, ceil, trunc, fmod, ldexp,
// frexp) give the same bits everywhere and may be used directly; Float_Sqrt is here
// so that callers need not mix the two headers.
//
// Argument reduction for sine, cosine and tangent is exact for |x| below about 1.3e7;
// beyond that the results stay deterministic but lose accuracy (a float that large has
// a spacing of 1 or more, so its sine means little anyway).
#pragma once

#include <cmath>

// ---- Elementary functions, single precision in and out -----------------------------

inline float Float_Sqrt(float x) { return std::sqrt(x); }
float Float_Sin(float x);
float Float_Cos(float x);
float Float_Tan(float x);
float Float_Atan(float x);
// The angle of (x, y) in [-pi, pi], with the C library's signed-zero and infinity
// conventions.
float Float_Atan2(float y, float x);
float Float_Acos(float x);
// x to the power y, with the C library's special cases (pow(x, 0) = 1, pow(1, y) = 1,
// a negative base only with an integer exponent, signed zeros and infinities).
float Float_Pow(float x, float y);

// ---- The same in double precision, for the few places that compute in double ------
// About one unit in the last place of a double; deterministic like the above.

inline double Double_Sqrt(double x) { return std::sqrt(x); }
double Double_Sin(double x);
double Double_Cos(double x);
double Double_Atan2(double y, double x);

// ---- Conversion ---------------------------------------------------------------------

// Float to int, truncating toward zero. host: the console's conversion saturates out
// of range values at the largest or smallest int (its floats have no NaN; a NaN
// converts by its sign like an out-of-range value), where C++ leaves them undefined.
int Float_ToInt(float x);

// ---- The game's trigonometry and roots ----------------------------------------------

inline constexpr float kMath_Pi = 3.14159265358979323846f;
inline constexpr float kMath_TwoPi = 6.28318530717958647692f;

// Square root and reciprocal square root, computed in double precision.
float Math_Sqrt(float x);
float Math_RecipSqrt(float x);
// Cosine and sine of y = fmod(x + pi, 2 pi) - pi: the sum and the difference in
// single precision, the remainder in double. The remainder keeps the sign of x + pi,
// so y lies in [-pi, pi) for x >= -pi and below it otherwise.
float Math_Cos(float x);
float Math_Sin(float x);

// Snaps an angle to one of 1024 steps per turn and wraps it into [-pi, pi):
// ((int)((a + pi) * 1024 / 2pi) & 1023) * 2pi / 1024 - pi, truncating toward zero.
float Math_QuantiseAngle(float a);
// The cosine and sine of Math_QuantiseAngle(a): the bits of Float_Cos and Float_Sin of
// the snapped angle, looked up in a table of the 1024 steps.
void Math_QuantisedCosSin(float a, float& c, float& s);
