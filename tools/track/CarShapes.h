// The collision shapes of a car model, one ".sld" file per piece: the model's path stem
// followed by "_body", "_ffin" (front wing), "_bfin" (rear wing) and "_nose". Body
// coordinates: x to the right, y up, z forward. Standing on its wheels under its own
// weight the car has the ground about 0.2 below y = 0 (0.25 with the suspension fully
// out), so the floor (y = -0.12, its contact points 0.01 lower) rides about 0.07 above
// it and touches the ground only when the car pitches or lands hard.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wad {
class PackWriter;
}

namespace track {

// The model every car's shape part is read from, besides the teams' own models.
inline constexpr const char* kDefaultCarModel = "cars\\default\\default";

// The four files of the model with that stem, body first.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> CarShapeFiles(const std::string& stem);

// Adds the shapes of the default model and of every team's model to the pack.
void AddCarShapes(wad::PackWriter& pack);

}  // namespace track
