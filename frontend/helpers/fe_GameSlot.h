// A championship (or a single race weekend) in progress saved to a memory card as
// "game slot<n>": the 592-byte game slot record filled from the season's state, after
// the card's format is checked (an unformatted card is offered a format first).
#pragma once

#include <cstddef>

#include "platform/ee/eetypes.h"

struct fe_GameSlotRecord {
  s32 first;               // the caller's first word; on load non-zero starts the race at once
  s32 one;                 // 1
  s32 season;              // 1 in the championship season (game mode 4), else 0
  s32 track;               // the mode's track cursor
  s32 weekendWord;         // the last session handed over
  s32 driver;              // the player's driver-name index
  s32 seed;                // the season's random seed
  s32 grid[22];            // the starting order
  s32 top6[6];             // places 1-6 of the last race
  s32 driverRows[22];      // drivers' standings: driver-name indices
  s32 driverPoints[22];    //   and their points
  s32 teamRows[11];        // teams' standings: team indices
  s32 teamPoints[11];      //   and their points
  s32 date[6];             // local year (two digits), month, day, hour, minute, second
  s32 second;              // the caller's second word
  s32 third;               // the caller's third word
  u8 options[152];         // the options record at the time of the save
  s32 qualifyingDone;      // qualifying has set the grid
};
static_assert(sizeof(fe_GameSlotRecord) == 592, "a game slot is 592 bytes");
static_assert(offsetof(fe_GameSlotRecord, grid) == 0x1C && offsetof(fe_GameSlotRecord, top6) == 0x74 &&
                  offsetof(fe_GameSlotRecord, driverRows) == 0x8C && offsetof(fe_GameSlotRecord, teamRows) == 0x13C &&
                  offsetof(fe_GameSlotRecord, date) == 0x194 && offsetof(fe_GameSlotRecord, options) == 0x1B4 &&
                  offsetof(fe_GameSlotRecord, qualifyingDone) == 0x24C,
              "the game slot's fields stand where the card file has them");

inline constexpr int kFeGameSlots = 9;

// Fills the record from the season's state, the clock and the options.
void fe_FillGameSlot(fe_GameSlotRecord* record, int first, int second, int third);

// Saves the season to "game slot<slot>" on the card in port: -1 while it is still
// working (call again next frame: a format question or a format is pending), 0 once the
// save is posted to the memory-card manager, 1 when the player declined to format the
// card (nothing is written).
int fe_SaveGameSlot(int port, int slot, int first, int second, int third);

// The record of the last save posted.
const fe_GameSlotRecord& fe_LastGameSlot();

// host: forgets the previous machine's save in progress.
void fe_ForgetGameSlot();
