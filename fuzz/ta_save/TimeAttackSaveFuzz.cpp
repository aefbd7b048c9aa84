// Fuzzes the reader of the memory-card save "timeattack": a save is taken whole or
// refused whole, and every name it leaves in the table ends within its field.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/app/ta_RecordTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ta_RecordTable table;
  const ta_RecordTable before = table;
  std::int32_t settings[ta_RecordTable::kSettingsWords] = {7, 7, 7, 7};
  const bool read = table.ReadSave(data, static_cast<int>(size), settings);
  if (!read) {
    if (std::memcmp(&before, &table, sizeof table) != 0 || settings[0] != 7) __builtin_trap();
    return 0;
  }
  if (size != static_cast<std::size_t>(ta_RecordTable::kSaveBytes)) __builtin_trap();
  for (int e = 0; e < ta_RecordTable::kEntries; ++e)
    for (const auto& place : table.EntryAt(e).places) {
      if (std::memchr(place.name, 0, sizeof place.name) == nullptr) __builtin_trap();
      if (std::memchr(place.second, 0, sizeof place.second) == nullptr) __builtin_trap();
      if (ta_RecordTable::Rank(&table.EntryAt(e), place.lap.time) > ta_RecordTable::kPlaces) __builtin_trap();
    }
  return 0;
}
