// Function curves: a one-dimensional function y = f(x) given as a list of (x, y)
// points, in two forms behind one interface: the piecewise-linear curve
// (fn_LinearCurve) and the curve tabulated at a whole-number spacing (fn_SampledCurve).
// Either is built from a point list or from a text file of numbers.
//
// The file is split into tokens at every tab, line feed or NUL character (each one
// character; spaces and carriage returns belong to the token), empty tokens skipped;
// each token is a number, and the numbers are taken in pairs (x, y). A file of lines
// "x<TAB>y" thus gives one point per line; numbers separated only by spaces are one
// token.
#pragma once

#include <vector>

struct fn_Point {
  float x;
  float y;
};

using fn_PointList = std::vector<fn_Point>;

// Appends the points of a function-curve text of size bytes: the first, third, fifth
// ... number starts a point (x, 0), the next one sets its y.
void fn_ParsePoints(const char* text, int size, fn_PointList& points);
// Appends the points of the file; a missing file adds none and says so.
void fn_LoadPoints(const char* fileName, fn_PointList& points);

class fn_Curve {
 public:
  virtual float Evaluate(float x) = 0;
  virtual ~fn_Curve() = default;
};
