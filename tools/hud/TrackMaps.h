// The HUD's track maps: "maps\<name>" (128 x 128) for each of the 17 map rows, drawn
// from the racing line of the circuit whose "introNo" is the row, through the row's
// offsets, scales and rotation, so that the HUD's dots lie on the drawn track; and
// "maps\blobs" (8 x 8), the dot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/Png.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/wad/PackWriter.h"

namespace hudfiles {

// Where world (x, z) falls on row's map, in texels (the map's sprite spans the texels
// 0-128, its centre 64, 64 is the screen's 447, 274).
void MapTexel(int row, double x, double z, double& u, double& v);
// The map of row drawn from the circuit's racing line (RGBA, R lowest, alpha 0-128).
host::image::Image PaintTrackMap(int row, const circuit::Circuit& circuit);
host::image::Image PaintBlob();
// The file name of a row's map ("maps\great britain.dmp") and its ".dmp" bytes, drawn
// from the circuit of that introNo.
std::string TrackMapName(int row);
std::vector<std::uint8_t> TrackMapBytes(int row, const circuit::Circuit& circuit);
std::vector<std::uint8_t> BlobBytes();
// The map row of circuit i of the championship's order: its "introNo"; -1 for none.
int TrackMapRow(int circuitIndex);
// Adds maps\<name> for every circuit's row (circuits in the championship's order) and
// maps\blobs to the pack (the disc's file names hold no spaces).
void AddTrackMaps(wad::PackWriter& pack, const std::vector<circuit::Circuit>& circuits);

}  // namespace hudfiles
