// The description files of the championship: one console script per driver
// ("drivers\<name>.txt"), team ("teams\<name>.txt") and circuit ("tracks\<name>.txt"),
// the teams' exhaust files ("teams\<name>exhaust.ini") and car data files
// ("<car model>.car"), the circuits' pit-strategy files ("tracks\<name>.stg") and the
// driver-list file of the whole field. The names come from core/files/RaceNames.h.
//
// Every file under "tracks\" named "*.txt" is a circuit, so the strategy files take the
// extension ".stg", and "tracks\defaultstrategy.txt" is never written: a circuit without
// a strategy file of its own takes the game's default table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/wad/PackWriter.h"

namespace descriptions {

// The driver-list file of all 22 drivers, in championship order (team by team).
inline constexpr const char* kFullFieldList = "fullfield.txt";
// A three-driver list (the first three of the championship): a race whose finishers
// all stand on the podium.
inline constexpr const char* kThreeDriverList = "threedrivers.txt";

// The figures of a circuit that follow from its generated geometry.
struct TrackFigures {
  float lapLengthKm = 5.0f;
  float pitdistance = 17.0f;  // the pit stop's lateral offset from the pit lane, metres
};

// The figures of circuit c (an index into names::kCircuits), from the circuit generator.
TrackFigures GeneratedFigures(int circuit);

// The files' texts and bytes, by index into the name tables.
std::string DriverScript(int driver);
std::string TeamScript(int team);
std::string TrackScript(int circuit, const TrackFigures& figures);
std::string ExhaustFile(int team);
std::vector<std::uint8_t> CarDataFile(int team);
std::string StrategyFile(int circuit);
std::string FullFieldList();
std::string ThreeDriverList();

// Their names on the disc.
std::string DriverScriptName(int driver);
std::string TeamScriptName(int team);
std::string TrackScriptName(int circuit);
std::string ExhaustFileName(int team);
std::string CarDataFileName(int team);
std::string StrategyFileName(int circuit);  // under "tracks\"

// Adds every description file, side file and the driver-list file to the pack, the
// circuits' descriptions with the figures given (the generated circuits' by default; a
// test that does not need them passes fixed ones and spares the generation).
void AddDescriptions(wad::PackWriter& pack, TrackFigures (*figures)(int circuit) = GeneratedFigures);

}  // namespace descriptions
