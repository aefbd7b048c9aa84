// The landscapes of the generated circuits: for each circuit of the circuit generator,
// the scenery around its surface mesh, compiled into the landscape files
// "tracks\<t>\<t>.co1", ".co2" and ".co3" (one circuit, kSingleFileCircuit, as ".cod").
// The circuits with an odd index, and the ".cod" one, keep their lights in
// "tracks\<t>\<t>.lit"; the others after the landscape's textures.
//
// The road drawn is the surface driven on: every cross-section of the surface mesh, its
// cells of one kind joined across (a cross-section is straight and level, so joining
// them moves no point), textured by kind: tarmac, kerbs, grass and gravel run-off.
// Around it the terrain rises further out; a pit building stands behind the garages, a
// main grandstand across the straight and two more beside the track; trees are
// alpha-tested cards; barriers line the surface's edges; a ring of hills is the
// backdrop.
//
// Which scenery goes into which tree follows the trees' bands (near band B', far band
// C' from the track's nearLOD and farLOD):
//   root 0  the backdrop ring, relative to the camera (drawn whole, beyond B')
//   root 1  the terrain in coarse cells (between B' and C')
//   root 2  the terrain in fine cells (nearer than B'; opaque textures)
//   root 3  the road, the pit building and the grandstands (nearer than C')
//   root 4  the trees, as sorted leaves (nearer than B')
//   root 5  the barriers (nearer than B')
//
// Lights: the ambient light, the infinite "sun", the start lights "startlight06" to
// "startlight47" (spots over the start line, facing the grid, two for each lamp group),
// and the floodlights "yellite" and "wylit" over the first and the last garage, slanted
// out towards the track.
//
// Everything is computed in IEEE arithmetic with the circuit generator's own functions,
// so the same bytes come out on every run.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/circuit/CircuitGenerator.h"
#include "tools/landscape/LandscapeWriter.h"

namespace wad {
class PackWriter;
}

namespace landscape {

// The distances the track descriptions carry ("nearLOD", "farLOD", "farZ"): the trees
// are filled for these bands, and the backdrop, a fixed distance from the camera, lies
// inside the far distance.
inline constexpr float kNearLOD = 300.0f;
inline constexpr float kFarLOD = 1200.0f;
inline constexpr float kFarZ = 3600.0f;

// The circuit written as one ".cod" file.
inline constexpr int kSingleFileCircuit = 16;

// The landscape of a generated circuit (index into names::kCircuits).
Landscape Generate(const circuit::Circuit& circuit, int index);

// Its files, named as the game opens them.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> LandscapeFiles(const circuit::Circuit& circuit,
                                                                             int index);

// Adds the landscape files of one circuit (index into names::kCircuits) to the pack.
void AddLandscape(wad::PackWriter& pack, const circuit::Circuit& circuit, int index);

// Adds the landscape files of every circuit (circuit::GenerateAll's, in championship
// order) to the pack.
void AddLandscapes(wad::PackWriter& pack, const std::vector<circuit::Circuit>& circuits);

}  // namespace landscape
