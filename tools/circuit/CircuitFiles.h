// The files of a generated circuit, by the names the game opens them under.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/circuit/CircuitGenerator.h"

namespace wad {
class PackWriter;
}

namespace circuit {

// The circuit's files ("tracks\monza\monza.sod", "tracks\monza\monza.crv",
// "tracks\events\monza_racingline.tce", "_pitlane.tce", "_camevents.tce",
// "tracks\grids\monza_grid.pos", "_pits.pos", "_cameras.pos",
// "tracks\skomaninf\monza.bin", "tracks\cameras\cammonza.txt"), in that order.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> CircuitFiles(const Circuit& circuit);

// The race director's camera script of the circuit: a position for each of its cameras
// (every other circuit one fewer), each with its own mix of shots.
std::string CameraScriptFor(const Circuit& circuit);

// Every circuit of the championship, generated, in championship order.
std::vector<Circuit> GenerateAll();

// Adds the files of every circuit (GenerateAll's) to the pack, the surfaces and curves
// stored as they are.
void AddCircuits(wad::PackWriter& pack, const std::vector<Circuit>& circuits);

}  // namespace circuit
