/*
 * Keeps at most one set-up record per set-up entry in a fixed table of 32 slots, keyed by the
 * entry pointer; a read returns a pointer into that table.
 */
#include "hud/garage/garage_Setup.h"

namespace {

// One per set-up entry.
constexpr int kEntries = 32;

struct Stored {
  const sim_SetupEntry* entry;
  garage_SetupRecord record;
};
Stored s_Stored[kEntries] = {};

Stored* Find(const sim_SetupEntry* entry) {
  for (Stored& s : s_Stored) {
    if (s.entry == entry) return &s;
  }
  return nullptr;
}

}  // namespace

void garage_WriteCarSetup(const sim_SetupEntry* entry, const garage_SetupRecord& record) {
  if (entry == nullptr) return;
  Stored* slot = Find(entry);
  // A slot whose entry is null is free, so Find(nullptr) gives the first free slot; when all 32
  // slots hold other entries, nothing is stored.
  if (slot == nullptr) slot = Find(nullptr);
  if (slot == nullptr) return;  // every entry has a record already
  slot->entry = entry;
  slot->record = record;
}

const garage_SetupRecord* garage_StoredSetup(const sim_SetupEntry* entry) {
  if (entry == nullptr) return nullptr;
  const Stored* slot = Find(entry);
  return slot != nullptr ? &slot->record : nullptr;
}

void garage_ForgetMachine() {
  for (Stored& s : s_Stored) s.entry = nullptr;
}
