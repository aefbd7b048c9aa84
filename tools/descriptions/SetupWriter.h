// The set-up files of the car model: console scripts under "setups\", each setting the
// keys of one part in the zone the set-up reads it in:
//   "setups\shared.txt"                       zone "shared"
//   "setups\tyres\<compound>.txt"             zones "hard_compound", "soft_compound", "wets"
//   "setups\player.txt", "setups\AIdriver.txt"  zones "player", "AIdriver"
//   "setups\teams\<team>_setup.txt"           zone "<team>_setup"
//   "setups\dry_tracks\<circuit>_setup.txt"   zone "<circuit>_setup"
// Per-wheel keys name the front-left and rear-left wheels only; the set-up copies them
// to the right-hand wheels.
#pragma once

#include <string>

#include "tools/wad/PackWriter.h"

namespace descriptions {

std::string SharedSetup();
// compound 0 hard, 1 soft, 2 wet.
std::string TyreSetup(int compound);
std::string TyreSetupName(int compound);
// "player" or "AIdriver".
std::string AidsSetup(const char* part);
std::string TeamSetup(int team);
std::string TeamSetupName(int team);
std::string TrackSetup(int circuit);
std::string TrackSetupName(int circuit);

// Adds every set-up file to the pack.
void AddSetups(wad::PackWriter& pack);

}  // namespace descriptions
