// The garage's set-up records: the player's car set-up as the garage screen edits it
// (wing angles, ride height, steering, brakes, springs, dampers, anti-roll bars and
// cambers, gear ratios, fuel and tyre choice), 120 bytes, which the garage writes into
// the car's set-up entry of the simulator set-up. A client sends it with msg_ObjectCommand
// sub-command 4 and the server hands it to garage_WriteCarSetup.
//
// The garage screen and the record's fields belong to the garage, which is not part of
// the program yet: here the record is kept as the stored set-up of the entry's car (at
// most one per set-up entry) and not yet applied to the set-up.
#pragma once

#include <cstdint>

struct sim_SetupEntry;

struct garage_SetupRecord {
  static constexpr int kBytes = 120;
  std::uint8_t bytes[kBytes];
};

// Keeps the record as the stored set-up of the entry's car.
void garage_WriteCarSetup(const sim_SetupEntry* entry, const garage_SetupRecord& record);
// The stored record of the entry, or null when none was written.
const garage_SetupRecord* garage_StoredSetup(const sim_SetupEntry* entry);
// host: forgets the previous machine's records. On the HUD's start-up list.
void garage_ForgetMachine();
