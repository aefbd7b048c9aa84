/*
 * Builds a championship game-slot record from a SeasonSlot and writes it, with the card icon, into
 * a region's save directory. MakeSeasonSlot fills the standings, grid, teams, date and options.
 * WriteGameSlotCard checks the region, the slot and mc_GameSlotValid before touching the disk,
 * creates the directory, then writes the icon and the record, stopping at the first failure.
 */
#include "tools/card/GameSlotCard.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/system/Options.h"
#include "frontend/card/mc_SaveFiles.h"
#include "tools/frontend/CardIcon.h"

namespace cardfiles {

namespace fs = std::filesystem;

fe_GameSlotRecord MakeSeasonSlot(const SeasonSlot& season) {
  fe_GameSlotRecord r{};
  r.one = 1;
  r.season = 1;
  r.track = season.track;
  r.weekendWord = season.weekendWord;
  r.driver = season.driver;
  r.seed = season.seed;
  r.qualifyingDone = 1;
  // Row 0 is the player's driver with their own points; the other drivers fill rows 1 onward in
  // driver order.
  int row = 0;
  r.driverRows[row] = season.driver;
  r.driverPoints[row++] = season.points;
  for (int d = 0; d < 22; ++d) {
    r.grid[d] = d;
    if (d == season.driver || row == 22) continue;  // a driver outside 0-21 fails the record's check
    r.driverRows[row] = d;
    // With second = 50, row 1 gets 50, row 2 gets 49 and so on, with nothing below 0.
    const int points = season.second - (row - 1);
    r.driverPoints[row++] = points > 0 ? points : 0;
  }
  for (int t = 0; t < 11; ++t) r.teamRows[t] = t;
  // The top six are the first six standings rows, so the player's driver comes first.
  for (int i = 0; i < 6; ++i) r.top6[i] = r.driverRows[i];
  const int date[6] = {1, 6, 15, 12, 0, 0};
  std::memcpy(r.date, date, sizeof date);
  OptionsRecord options = Options_StartValues();
  // Race length 0 is the shortest race; every other option keeps its starting value.
  options.raceLength = 0;
  std::memcpy(r.options, &options, sizeof options);
  return r;
}

namespace {

bool Put(const fs::path& file, const void* bytes, std::size_t size, std::string* error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // The stream is checked after close, so a failed flush also counts as a failed write.
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace

bool WriteGameSlotCard(const std::string& dir, int region, int slot, const fe_GameSlotRecord& record,
                       std::string* error) {
  if (region < 0 || region > 2) {
    *error = "region " + std::to_string(region) + " is none of 0-2";
    return false;
  }
  if (slot < 0 || slot >= kFeGameSlots) {
    *error = "slot " + std::to_string(slot) + " is none of 0-" + std::to_string(kFeGameSlots - 1);
    return false;
  }
  if (!mc_GameSlotValid(record, region)) {
    *error = "the game slot has a field the game never writes: it would show as empty";
    return false;
  }
  // The path skips the first character of the region's save directory name.
  const fs::path save = fs::path(dir) / (mc_SaveDirectory(region) + 1);
  std::error_code ec;
  fs::create_directories(save, ec);
  if (ec) {
    *error = "cannot make " + save.string() + ": " + ec.message();
    return false;
  }
  const std::vector<std::uint8_t> icon = fedata::CardIconBytes();
  // && stops at the first failed Put: if the icon fails, the record is not written, and the error
  // holds the first failure.
  return Put(save / mc_IconFileName(region), icon.data(), icon.size(), error) &&
         Put(save / ("game slot" + std::to_string(slot)), &record, sizeof record, error);
}

}  // namespace cardfiles
