// The figures of the generated circuits that the track descriptions ("tracks\<t>.txt")
// and other writers need, without their files: what the generator decided for each
// circuit of names::kCircuits.
#pragma once

#include <array>

namespace circuit {

struct CircuitFigures {
  const char* name;                                 // the record and folder name
  double lapLengthKm;                               // the racing line's length
  int racingLinePoints;                             // about one a metre
  float pitDistance;                                // the fast lane's offset from the "pitlane" curve, metres
  int startFinishPoint;                             // racing-line point of "lap sf"
  double referenceLapSeconds;                       // the sum of the skill-level-3 sector times
  std::array<std::array<float, 4>, 3> sectorTimes;  // [sector][skill level], seconds
};

// The figures of circuit names::kCircuits[index] (generated on the first request).
const CircuitFigures& Figures(int index);

}  // namespace circuit
