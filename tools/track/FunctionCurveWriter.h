// Writes function-curve text files: one point a line, "x<TAB>y" (numbers in the
// shortest form that reads back to the same float).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace track {

std::string FunctionCurveText(const std::vector<std::pair<float, float>>& points);

}  // namespace track
