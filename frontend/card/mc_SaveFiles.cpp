#include "frontend/card/mc_SaveFiles.h"

#include <cstring>

#include "core/system/Options.h"
#include "frontend/helpers/fe_GameSlot.h"

const mc_FileEntry mc_FileTable[kMcFileCount] = {
    {"options", "d_opt", 1023},           {"timeattack", "d_ta", 6143},        {"garageslot0", "d_g0", 3071},
    {"garageslot1", "d_g1", 3071},        {"garageslot2", "d_g2", 3071},       {"game slot0", "d_gs0", 1023},
    {"game slot1", "d_gs1", 1023},        {"game slot2", "d_gs2", 1023},       {"game slot3", "d_gs3", 1023},
    {"game slot4", "d_gs4", 1023},        {"game slot5", "d_gs5", 1023},       {"game slot6", "d_gs6", 1023},
    {"game slot7", "d_gs7", 1023},        {"game slot8", "d_gs8", 1023},
};

int mc_FindFile(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < kMcFileCount; ++i)
    if (std::strcmp(mc_FileTable[i].name, name) == 0) return i;
  return -1;
}

namespace {

const char* const kDirectories[3] = {"/BEQRTE-71620", "/BAQRTU-82731", "/BIQRTJ-93842"};

int RegionIndex(int region) { return region >= 0 && region < 3 ? region : 1; }

void PutInt(std::uint8_t* at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

void PutFloat(std::uint8_t* at, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  PutInt(at, static_cast<std::int32_t>(u));
}

bool In(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

// Each checked options field: its byte offset and range.
struct Range {
  int offset;
  std::int32_t lo, hi;
};

const Range kOptionRanges[] = {
    {0x00, 0, 3},   {0x04, 0, 1},     {0x08, 0, 1},   {0x0C, 0, 1},     {0x10, 0, 1},   {0x14, 0, 1},
    {0x18, 0, 1},   {0x1C, 0, 1},     {0x20, 0, 1},   {0x24, 0, 1},     {0x28, 0, 1},   {0x2C, 0, 1},
    {0x30, 0, 1},   {0x34, 0, 5},     {0x38, 0, 3},   {0x3C, 3, 10},    {0x40, 0, 2},   {0x44, 0, 100},
    {0x48, 0, 100}, {0x4C, 0, 100},   {0x50, 0, 1},   {0x54, 0, 1},     {0x58, 0, 2},   {0x5C, 0, 1},
    {0x60, 0, 1},   {0x6C, -64, 64},  {0x70, -25, 25}, {0x7C, 0, 1},    {0x80, -1, 6},  {0x88, 0, 1},
    {0x8C, 0, 1},   {0x90, 0, 1},     {0x94, 0, 7},
};

std::int32_t Word(const OptionsRecord& o, int offset) {
  std::int32_t v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&o) + offset, 4);
  return v;
}

// Visits every checked field with its range: fn(offset, lo, hi) -> false stops.
template <class Fn>
bool EachOptionField(int region, Fn fn) {
  for (const Range& r : kOptionRanges)
    if (!fn(r.offset, r.lo, r.hi)) return false;
  // The controllers: a steering wheel mode more in Europe.
  const std::int32_t controllers = region == 0 ? 2 : 1;
  return fn(0x74, 0, controllers) && fn(0x78, 0, controllers);
}

}  // namespace

const char* mc_SaveDirectory(int region) { return kDirectories[RegionIndex(region)]; }

const char* mc_IconFileName(int region) { return kDirectories[RegionIndex(region)] + 1; }

void mc_BuildIconSys(std::uint8_t* out, int region) {
  std::memset(out, 0, kMcIconSysSize);
  std::memcpy(out, "PS2D", 4);
  out[6] = 12;  // the title's second line starts at its full-width space before the year
  PutInt(out + 0x0C, 96);
  const std::int32_t corners[4][4] = {{128, 0, 0, 0}, {0, 128, 0, 0}, {0, 0, 128, 0}, {128, 128, 128, 0}};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 4; ++i) PutInt(out + 0x10 + 16 * c + 4 * i, corners[c][i]);
  const float lights[7][4] = {
      {0.5f, 0.5f, 0.5f, 0.0f},   {0.0f, -0.4f, -0.1f, 0.0f}, {-0.5f, -0.5f, 0.5f, 0.0f},  // directions
      {0.48f, 0.48f, 0.03f, 0.0f}, {0.5f, 0.33f, 0.2f, 0.0f},  {0.14f, 0.14f, 0.38f, 0.0f},  // colours
      {0.5f, 0.5f, 0.5f, 0.0f},                                                           // ambient
  };
  for (int l = 0; l < 7; ++l)
    for (int i = 0; i < 4; ++i) PutFloat(out + 0x50 + 16 * l + 4 * i, lights[l][i]);
  // "Vantra 2001" in full-width Shift-JIS: letters 0x8260 + (c - 'A') upper and
  // 0x8281 + (c - 'a') lower, digits 0x824F + d, the ideographic space 0x8140.
  static const std::uint8_t kTitle[] = {0x82, 0x75, 0x82, 0x81, 0x82, 0x8E, 0x82, 0x94, 0x82, 0x92, 0x82, 0x81,
                                        0x81, 0x40, 0x82, 0x51, 0x82, 0x4F, 0x82, 0x4F, 0x82, 0x50};
  std::memcpy(out + 0xC0, kTitle, sizeof kTitle);
  const char* icon = mc_IconFileName(region);
  for (int field = 0; field < 3; ++field) std::strncpy(reinterpret_cast<char*>(out + 0x104 + 64 * field), icon, 63);
}

int mc_OptionsValid(const OptionsRecord& options, int region) {
  return EachOptionField(region, [&](int offset, std::int32_t lo, std::int32_t hi) { return In(Word(options, offset), lo, hi); })
             ? 1
             : 0;
}

int mc_RepairOptions(OptionsRecord* options, int region) {
  int changed = 0;
  const OptionsRecord& start = Options_StartValues();
  auto* bytes = reinterpret_cast<std::uint8_t*>(options);
  EachOptionField(region, [&](int offset, std::int32_t lo, std::int32_t hi) {
    if (!In(Word(*options, offset), lo, hi)) {
      std::memcpy(bytes + offset, reinterpret_cast<const std::uint8_t*>(&start) + offset, 4);
      ++changed;
    }
    return true;
  });
  return changed;
}

int mc_GameSlotValid(const fe_GameSlotRecord& s, int region) {
  auto all = [](const std::int32_t* v, int n, std::int32_t lo, std::int32_t hi) {
    for (int i = 0; i < n; ++i)
      if (!In(v[i], lo, hi)) return false;
    return true;
  };
  // Each of n values (already in 0 to n - 1) once: the grid and the standings list every
  // driver, and every team, exactly once.
  auto once = [](const std::int32_t* v, int n) {
    bool seen[22] = {};
    for (int i = 0; i < n; ++i) {
      if (seen[v[i]]) return false;
      seen[v[i]] = true;
    }
    return true;
  };
  static const std::int32_t kDateLo[6] = {0, 1, 1, 0, 0, 0}, kDateHi[6] = {99, 12, 31, 23, 59, 59};
  for (int i = 0; i < 6; ++i)
    if (!In(s.date[i], kDateLo[i], kDateHi[i])) return 0;
  OptionsRecord options;
  std::memcpy(&options, s.options, sizeof options);
  // A first word of 1 starts the race at once on loading; no other non-zero value is
  // ever saved. Track 17 is the season's end.
  return In(s.first, 0, 1) && s.one == 1 && In(s.season, 0, 1) && In(s.track, 0, 17) && In(s.weekendWord, -1, 7) &&
                 In(s.driver, 0, 21) && In(s.seed, 0, 0x3FFF) && all(s.grid, 22, 0, 21) && all(s.top6, 6, 0, 21) &&
                 all(s.driverRows, 22, 0, 21) && all(s.driverPoints, 22, 0, 100000) && all(s.teamRows, 11, 0, 10) &&
                 all(s.teamPoints, 11, 0, 100000) && In(s.qualifyingDone, 0, 1) && mc_OptionsValid(options, region) &&
                 // mend: a slot that listed one driver twice on the grid or in the
                 // standings was taken, and the loaded season dropped another driver
                 // from its grid and tables for good.
                 once(s.grid, 22) && once(s.driverRows, 22) && once(s.teamRows, 11)
             ? 1
             : 0;
}
