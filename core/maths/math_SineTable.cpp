#include "core/maths/math_SineTable.h"

#include "core/maths/math_Float.h"

namespace {

float g_SineTable[kMath_SineTableSize];

// The module's initialiser: a pure computation, no kernel call and no console memory.
struct SineTableInit {
  SineTableInit() { Math_BuildSineTable(); }
} g_SineTableInit;

}  // namespace

void Math_BuildSineTable() {
  for (int i = kMath_SineTableFirst; i <= kMath_SineTableLast; ++i)
    // The game's own double-precision sine, so the table has the same bits everywhere.
    g_SineTable[i - kMath_SineTableFirst] = static_cast<float>(Double_Sin(static_cast<double>(i) / 320.0));
}

const float* Math_SineTable() { return g_SineTable - kMath_SineTableFirst; }
