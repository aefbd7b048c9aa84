// The precomputed sine table: sin(i / 320) for i from -1005 to 3014 (about -pi to 3 pi
// in steps of 1/320 radian), each computed in double precision and stored as a float.
// Users index it with an angle x 320, truncated toward zero, and take a cosine as the
// entry of the angle + pi/2.
#pragma once

inline constexpr int kMath_SineTableFirst = -1005;
inline constexpr int kMath_SineTableLast = 3014;
inline constexpr int kMath_SineTableSize = kMath_SineTableLast - kMath_SineTableFirst + 1;  // 4,020

// Fills the table; the module's initialiser does it before the program's entry.
void Math_BuildSineTable();
// Entry 0 of the table: valid indices run from kMath_SineTableFirst to
// kMath_SineTableLast.
const float* Math_SineTable();
