// What the game keeps on a memory card: one save directory per region with the
// platform's icon record ("icon.sys") and the icon, fourteen data files each with a
// placeholder file that keeps its space until it is written, and the checks of the two
// records the front end owns (the options and the championship game slots). All
// numbers on the card are little-endian.
#pragma once

#include <cstdint>

struct OptionsRecord;
struct fe_GameSlotRecord;

struct mc_FileEntry {
  const char* name;         // the data file
  const char* placeholder;  // its placeholder
  int placeholderSize;      // bytes: the data file's clusters less one byte
};

inline constexpr int kMcFileCount = 14;
extern const mc_FileEntry mc_FileTable[kMcFileCount];
// The table's entry of a file name, or -1.
int mc_FindFile(const char* name);

// The region's save directory, with its leading "/" ("/BEQRTE-71620"), and the icon
// file's name in it (the directory's name without the "/").
const char* mc_SaveDirectory(int region);
const char* mc_IconFileName(int region);

inline constexpr int kMcIconSysSize = 964;
// Builds "icon.sys" for the region's icon file into out (kMcIconSysSize bytes).
void mc_BuildIconSys(std::uint8_t* out, int region);

// The options record's checks: 1 when every field is in its range (the controllers'
// range depends on the region). mc_RepairOptions puts every field that is out of range
// back to the value the program starts with and returns how many it changed.
int mc_OptionsValid(const OptionsRecord& options, int region);
int mc_RepairOptions(OptionsRecord* options, int region);

// A game slot's checks: 1 when every field is one the game can have written (a slot
// that fails shows as empty).
int mc_GameSlotValid(const fe_GameSlotRecord& slot, int region);
