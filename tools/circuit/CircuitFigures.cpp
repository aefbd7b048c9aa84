/*
 * Builds one CircuitFigures per circuit index on first request, from a generation without the
 * surface, and caches it. Each entry is heap-owned by a function-static array, so the returned
 * reference stays valid for the rest of the program.
 */
#include "tools/circuit/CircuitFigures.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "core/files/RaceNames.h"
#include "tools/circuit/CircuitGenerator.h"

namespace circuit {

const CircuitFigures& Figures(int index) {
  static std::unique_ptr<CircuitFigures> figures[names::kCircuitCount];
  // An out-of-range index throws before the cache array is touched.
  if (index < 0 || index >= names::kCircuitCount) throw std::out_of_range("no circuit " + std::to_string(index));
  std::unique_ptr<CircuitFigures>& f = figures[index];
  if (!f) {
    const Circuit c = GenerateWithoutSurface(index);
    f = std::make_unique<CircuitFigures>();
    f->name = names::kCircuits[index];
    f->lapLengthKm = c.lapLength / 1000.0;
    f->racingLinePoints = c.racingLinePoints;
    f->pitDistance = kPitDistance;
    f->startFinishPoint = c.startFinishPoint;
    f->sectorTimes = c.sectorTimes;
    // The column at index 3 is added over the three sectors; casting the first term makes the
    // whole sum double.
    f->referenceLapSeconds = static_cast<double>(c.sectorTimes[0][3]) + c.sectorTimes[1][3] + c.sectorTimes[2][3];
  }
  return *f;
}

}  // namespace circuit
