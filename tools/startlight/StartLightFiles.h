// The start lights' files on the demo disc, under "startlight\":
//   "startlightorig.msh"  the gantry the player's camera sees swing down: a bar of five
//                         lamp columns, its textures "gantry.tga" (the frame) and
//                         "panel.tga" (the dark face the lamps sit in);
//   "startlight.lts"      its lamps "startlightNN", two per column, numbered 06/07,
//                         16/17, 26/27, 36/37 and 46/47 (one pair in each group);
//   "startlightflare.tga" the lamps' glow (64 x 64, the texels a sprite spans); "lightflare.tga" the floodlights' beams (the
//                         upper right quarter the upright strips, the lower half the pool
//                         of light on the ground).
//
// The model hangs from its pivot at the origin: it spans z -2.6 to 2.6 (the columns run
// from z = 2 to z = -2, left to right as the camera sees it), y -0.45 to 0.45, and faces
// -x. Vertices are stored negated, as the renderer's models are; a lamp at model point
// p is written (-p.x, -p.y, p.z), since the game reads it back as (x, y, -z).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/iso/IsoTree.h"
#include "tools/mesh/MeshWriter.h"

namespace startlight {

// Lamp i (0-9) of the model: its number and model position.
struct Lamp {
  int number;
  float x, y, z;
};
std::vector<Lamp> GantryLamps();

std::vector<std::uint8_t> GantryMeshBytes();
std::vector<std::uint8_t> GantryLightBytes();

void AddStartLightFiles(iso::Tree& tree);

}  // namespace startlight
