// Fuzzes the two records the front end reads from a memory card: the options (152
// bytes) and a championship game slot (592 bytes). Any options bytes repaired for any
// region pass the check afterwards; a game slot that passes the check has every index
// the loading screen uses inside its table.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/system/Options.h"
#include "frontend/card/mc_SaveFiles.h"
#include "frontend/helpers/fe_GameSlot.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(OptionsRecord)) return 0;
  for (int region = 0; region < 3; ++region) {
    OptionsRecord options;
    std::memcpy(&options, data, sizeof options);
    const int valid = mc_OptionsValid(options, region);
    const int changed = mc_RepairOptions(&options, region);
    if ((valid == 1) != (changed == 0) || mc_OptionsValid(options, region) != 1) __builtin_trap();
  }
  if (size < sizeof(fe_GameSlotRecord)) return 0;
  fe_GameSlotRecord slot;
  std::memcpy(&slot, data, sizeof slot);
  for (int region = 0; region < 3; ++region) {
    if (!mc_GameSlotValid(slot, region)) continue;
    const int session = (slot.weekendWord + 1) % 8;
    if (session < 0 || slot.driver / 2 > 10 || slot.track > 17 || slot.first > 1) __builtin_trap();
    for (int row : slot.teamRows)
      if (row < 0 || row > 10) __builtin_trap();
  }
  return 0;
}
