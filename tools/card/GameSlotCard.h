// A memory card (a host directory, as the host's card store keeps it) holding a
// championship in progress: the region's save directory with the game's icon file and
// one "game slot<n>" record, written byte for byte as the game saves it.
#pragma once

#include <string>

#include "frontend/helpers/fe_GameSlot.h"

namespace cardfiles {

// A season's slot: the player's driver at the head of the drivers' standings, the
// others behind from the second's points down one point apart, in driver order (none
// below 0), the teams in team
// order with no points, the grid in driver order with qualifying done, the race options
// the program starts with at the shortest race length, and a fixed date.
struct SeasonSlot {
  int track = 0;         // 0-16 in calendar order; 17 the season's end
  int weekendWord = -1;  // the last session handed over (-1 none, 0-6)
  int driver = 0;        // the player's driver-name index, 0-21
  int points = 0;        // the player's points (0-100000)
  int second = 0;        // the points of the second in the standings
  int seed = 0;          // the season's random seed (0-0x3FFF)
};
fe_GameSlotRecord MakeSeasonSlot(const SeasonSlot& season);

// Writes the card: DIR/<save directory of the region>/ with the icon file and
// "game slot<slot>". False with a message for a region outside 0-2, a slot outside 0-8,
// a record the game would refuse (it shows such a slot as empty) or a write that fails.
bool WriteGameSlotCard(const std::string& dir, int region, int slot, const fe_GameSlotRecord& record,
                       std::string* error);

}  // namespace cardfiles
