/*
 * Turns a generated Circuit into the game's track files and adds them to a pack. CircuitFiles
 * lists ten (path, bytes) pairs for a circuit, built by the track and camera writers.
 * CameraScriptFor derives a shot script from the camera positions and a hash of the circuit's
 * name. GenerateAll builds every circuit, and AddCircuits packs each file, storing surfaces and
 * curves raw and compressing the rest.
 */
#include "tools/circuit/CircuitFiles.h"

#include "core/files/RaceNames.h"
#include "tools/camera/CameraScriptWriter.h"
#include "tools/track/CurveSetWriter.h"
#include "tools/wad/PackWriter.h"

namespace circuit {

namespace {

// The text's bytes with no terminator added.
std::vector<std::uint8_t> Bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

std::vector<std::uint8_t> CurveFile(const Circuit& circuit) {
  std::vector<track::CurveRecord> records;
  for (const Curve& c : circuit.curves) {
    track::CurveRecord r;
    r.name = c.name;
    // Closed curves carry flagB 1 and open ones 0.
    r.flagB = c.closed ? 1 : 0;
    for (const Point& p : c.points) r.points.push_back({p.x, p.y, p.z});
    records.push_back(std::move(r));
  }
  return track::CurveSetBytes(records);
}

}  // namespace

std::string CameraScriptFor(const Circuit& circuit) {
  // The shots of each camera, varied by the circuit's name so that circuits differ.
  static const char* const kShots[] = {
      "N+CV", "W TU2+R", "L+s6", "N A_5+W TD3I", "C+S", "W+N TUD2V", "L+R+C", "W A 3+N D9",
  };
  constexpr int kShotCount = static_cast<int>(sizeof kShots / sizeof kShots[0]);
  // A djb2 hash of the name: for "a", 5381 * 33 + 97 = 177670.
  unsigned hash = 5381;
  for (char c : circuit.name) hash = hash * 33u + static_cast<unsigned char>(c);
  camera::CameraScript script;
  const int points = static_cast<int>(circuit.cameras.size());
  // Every other circuit leaves its last camera to the default shot.
  script.positions = points > 1 && (hash & 1u) != 0 ? points - 1 : points;
  for (int p = 0; p < script.positions; ++p) {
    // The shot is (hash / 2 + 3p) mod 8. For "a", 88835 mod 8 = 3 gives "N A_5+W TD3I" at p = 0,
    // then 6 gives "L+R+C" at p = 1. Since 3 and 8 share no factor, eight positions in a row each
    // get a different shot.
    std::string letters = kShots[(hash / 2u + static_cast<unsigned>(p) * 3u) % kShotCount];
    // The street circuit's tunnel camera is covered.
    if (circuit.name == "montecar" && p == 2) letters += " P";
    script.pairs.push_back({p, letters});
  }
  // Throws std::invalid_argument if a letters line breaks the writer's rules; the fixed shots and
  // " P" keep within them.
  return camera::CameraScriptText(script);
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> CircuitFiles(const Circuit& circuit) {
  const std::string& t = circuit.name;
  // Paths use backslashes, as the game's file names do.
  return {
      {"tracks\\" + t + "\\" + t + ".sod", track::SurfaceFileBytes(circuit.surface)},
      {"tracks\\" + t + "\\" + t + ".crv", CurveFile(circuit)},
      {"tracks\\events\\" + t + "_racingline.tce", Bytes(track::EventListText(circuit.racingLineEvents))},
      {"tracks\\events\\" + t + "_pitlane.tce", Bytes(track::EventListText(circuit.pitLaneEvents))},
      {"tracks\\events\\" + t + "_camevents.tce", Bytes(track::EventListText(circuit.cameraEvents))},
      {"tracks\\grids\\" + t + "_grid.pos", track::PositionSetBytes(circuit.grid)},
      {"tracks\\grids\\" + t + "_pits.pos", track::PositionSetBytes(circuit.pits)},
      {"tracks\\grids\\" + t + "_cameras.pos", track::PositionSetBytes(circuit.cameras)},
      {"tracks\\skomaninf\\" + t + ".bin", track::TrackInfoBytes(circuit.info)},
      {"tracks\\cameras\\cam" + t + ".txt", Bytes(CameraScriptFor(circuit))},
  };
}

std::vector<Circuit> GenerateAll() {
  std::vector<Circuit> circuits;
  // Circuits are generated in index order, so each vector position is its circuit's index.
  for (int i = 0; i < names::kCircuitCount; ++i) circuits.push_back(Generate(i));
  return circuits;
}

void AddCircuits(wad::PackWriter& pack, const std::vector<Circuit>& circuits) {
  for (const Circuit& circuit : circuits) {
    for (auto& [name, bytes] : CircuitFiles(circuit)) {
      // The surface and the curves are floats that hardly compress: stored as they are.
      const bool big = name.ends_with(".sod") || name.ends_with(".crv");
      pack.Add(name, std::move(bytes), big ? wad::PackWriter::Store::Raw : wad::PackWriter::Store::Best);
    }
  }
}

}  // namespace circuit
