/*
 * Builds one track record from its console script, then its pit-strategy table. The constructor
 * binds the keys with their defaults, runs "tracks\<name>.txt", normalises a few fields and calls
 * LoadStrategy. LoadStrategy fills the table with defaults and then overwrites it only from a
 * whole, valid strategy file. A file-level flag remembers that the shared default strategy file is
 * missing, so later tracks skip that lookup; StartUp clears the flag.
 */
#include "server/race/info_Track.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "core/console/con_Console.h"
#include "core/files/fs_FileSystem.h"
#include "core/files/io_LineReader.h"
#include "core/maths/math_Float.h"
#include "core/text/str_Path.h"
#include "core/text/str_String.h"

namespace {

constexpr const char* kDefaultStrategyFile = "defaultstrategy.txt";

// Set once "tracks\defaultstrategy.txt" has been found missing: every later track that
// names it takes the default table without asking the file system again.
bool s_DefaultStrategyMissing = false;

// The integer at the start of a line, as "%d" reads it, saturated at the int's range.
int LineInt(const char* line) {
  const long value = std::strtol(line, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

void info_Track::StartUp() { s_DefaultStrategyMissing = false; }

info_Track::info_Track(const char* fileName) {
  Str_BaseName(name, fileName);
  Register();

  char path[64];
  std::snprintf(path, sizeof path, "tracks\\%s.txt", name);
  // described is 1 unless ExecFile returns -1; the fields keep their defaults either way.
  described = con_Console::Get()->ExecFile(path) != -1 ? 1 : 0;

  // Any positive DrawWater becomes 1, and zero or negative becomes 0.
  DrawWater = DrawWater > 0 ? 1 : 0;
  changed = 0;
  raceGripDry = raceGripWet = 0.0f;

  // This must run after the script, because the script may name another StrategyFile.
  LoadStrategy();

  // For a track that sets areyoumonaco to 1, aiCurves is 2.5 whatever the script gave.
  if (areyoumonaco == 1) aiCurves = 2.5f;

  con_Console::Get()->RemoveZone(name);
}

void info_Track::Register() {
  con_Console* console = con_Console::Get();
  const char* zone = name;
  console->AddString(zone, "name", displayName, sizeof displayName, "Name", &changed);
  console->AddString(zone, "race", race, sizeof race, "Race", &changed);
  console->AddInt(zone, "laps", &laps, 50, &changed);
  console->AddFloat(zone, "lapLengthKm", &lapLengthKm, &changed, 5.0f);
  console->AddString(zone, "model", model, sizeof model, "model", &changed);
  console->AddInt(zone, "numFiles", &numFiles, 100, &changed);
  console->AddFloat(zone, "nearLOD", &nearLOD, &changed, 350.0f);
  console->AddFloat(zone, "farLOD", &farLOD, &changed, 350.0f);
  console->AddFloat(zone, "nearLOD2", &nearLOD2, &changed, 200.0f);
  console->AddFloat(zone, "farLOD2", &farLOD2, &changed, 800.0f);
  console->AddFloat(zone, "farZ", &farZ, &changed, 2000.0f);
  console->AddInt(zone, "InvertedPits", &InvertedPits, 0, &changed);
  console->AddFloat(zone, "FuelPerLap", &FuelPerLap, &changed, 1.0f);
  console->AddInt(zone, "Climate", &Climate, 0, &changed);
  console->AddFloat(zone, "ChanceofWeathChange", &ChanceofWeathChange, &changed, 1.0f);
  console->AddFloat(zone, "AmbientLevel", &AmbientLevel, &changed, 1.0f);
  console->AddString(zone, "SkyPal", SkyPal, sizeof SkyPal, "defaultsky.pal", &changed);
  console->AddString(zone, "CloudPal", CloudPal, sizeof CloudPal, "defaultclouds.pal", &changed);
  console->AddFloat(zone, "WindSpeed", &WindSpeed, &changed, 0.1f);
  console->AddString(zone, "DustFile", DustFile, sizeof DustFile, "defaultdust.txt", &changed);
  console->AddInt(zone, "DrawWater", &DrawWater, 0, &changed);
  console->AddFloat(zone, "WaterLevel", &WaterLevel, &changed, -10.0f);
  console->AddFloat(zone, "aiCurves", &aiCurves, &changed, 2.5f);
  console->AddFloat(zone, "FuelPerLapKg", &FuelPerLapKg, &changed, 2.0f);
  console->AddFloat(zone, "FrictionDryNovice", &FrictionDryNovice, &changed, 1.4f);
  console->AddFloat(zone, "FrictionDryAmateur", &FrictionDryAmateur, &changed, 1.8f);
  console->AddFloat(zone, "FrictionDrySemiPro", &FrictionDrySemiPro, &changed, 2.3f);
  console->AddFloat(zone, "FrictionDryPro", &FrictionDryPro, &changed, 2.5f);
  console->AddFloat(zone, "FrictionWetNovice", &FrictionWetNovice, &changed, 1.4f);
  console->AddFloat(zone, "FrictionWetAmateur", &FrictionWetAmateur, &changed, 1.8f);
  console->AddFloat(zone, "FrictionWetSemiPro", &FrictionWetSemiPro, &changed, 2.3f);
  console->AddFloat(zone, "FrictionWetPro", &FrictionWetPro, &changed, 2.5f);
  console->AddFloat(zone, "pitdistance", &pitdistance, &changed, 17.0f);
  console->AddInt(zone, "areyoumonaco", &areyoumonaco, 0, &changed);
  console->AddInt(zone, "introNo", &introNo, 0, &changed);
  console->AddFloat(zone, "introOffsetX", &introOffsetX, &changed, 80.0f);
  console->AddFloat(zone, "introOffsetY", &introOffsetY, &changed, 68.0f);
  console->AddInt(zone, "introKeyX", &introKeyX, 490, &changed);
  console->AddInt(zone, "introKeyY", &introKeyY, 150, &changed);
  console->AddInt(zone, "introKeyLeft", &introKeyLeft, 0, &changed);
  console->AddString(zone, "StrategyFile", StrategyFile, sizeof StrategyFile, kDefaultStrategyFile, &changed);
  console->AddFloat(zone, "pitcam0dist", &pitcam0dist, &changed, -5.5f);
  console->AddFloat(zone, "pitcam0ang", &pitcam0ang, &changed, -1.53f);
  console->AddFloat(zone, "pitcam0height", &pitcam0height, &changed, 6.0f);
  console->AddFloat(zone, "pitcam0targetheight", &pitcam0targetheight, &changed, -1.0f);
  console->AddFloat(zone, "pitcam1dist", &pitcam1dist, &changed, -4.0f);
  console->AddFloat(zone, "pitcam1ang", &pitcam1ang, &changed, 0.0f);
  console->AddFloat(zone, "pitcam1height", &pitcam1height, &changed, 5.0f);
  console->AddFloat(zone, "pitcam1targetheight", &pitcam1targetheight, &changed, 0.0f);
  console->AddFloat(zone, "pitcam2dist", &pitcam2dist, &changed, -5.5f);
  console->AddFloat(zone, "pitcam2ang", &pitcam2ang, &changed, -1.53f);
  console->AddFloat(zone, "pitcam2height", &pitcam2height, &changed, 6.0f);
  console->AddFloat(zone, "pitcam2targetheight", &pitcam2targetheight, &changed, -1.0f);
  console->AddInt(zone, "soundid", &soundid, 0, &changed);
  console->AddBool(zone, "grid_odd", &grid_odd, 0, &changed);
}

// ---------------------------------------------------------------------------------------
// The pit-strategy table

void info_Track::DefaultStrategy(info_PitStrategy (&table)[kStrategyCount]) {
  // Entry i gets id i, 1 stop, low 1 and high 99, so PlanPitStops keeps one stop unless the
  // estimate reaches either end.
  for (int i = 0; i < kStrategyCount; ++i) table[i] = info_PitStrategy{i, 1, 1, 99};
}

void info_Track::LoadStrategy() {
  // The defaults go in first, so a missing or refused file leaves them in place.
  DefaultStrategy(strategy);
  const bool isDefault = Str_Compare(StrategyFile, kDefaultStrategyFile) == 0;
  // The missing-file flag applies only to the default name. A track-specific file that is missing
  // is looked up again for every track that names it.
  if (s_DefaultStrategyMissing && isDefault) return;
  char path[48];
  std::snprintf(path, sizeof path, "tracks\\%s", StrategyFile);
  io_Stream* stream = fs_FileSystem::Get().Open(path);
  if (stream == nullptr) {
    if (isDefault) s_DefaultStrategyMissing = true;
    return;
  }
  io_LineReader reader(stream);
  ReadStrategy(reader, path, strategy);
}

// Each entry is two lines: an id line, then "stops low high". Entries fill a local table, which is
// copied into table only after every entry has passed.
bool info_Track::ReadStrategy(io_LineReader& reader, const char* fileName,
                              info_PitStrategy (&table)[kStrategyCount]) {
  // mend: the eleven entries were read whatever the file held: a short file gave
  // entries of zeros, and a stop count of any size went to the pit planner, which
  // plans one stop after another up to that count. A file without eleven whole entries,
  // or with a stop count outside 0 to kMaxStops, is refused and the table kept.
  info_PitStrategy read[kStrategyCount];
  for (int i = 0; i < kStrategyCount; ++i) {
    const char* idLine = reader.ReadLine();
    // An empty id line counts as the end of the file.
    if (idLine[0] == '\0') {
      std::printf("Strategy %s: the file ends after %d of its %d entries; it is not used\n", fileName, i,
                  kStrategyCount);
      return false;
    }
    // The id is not checked, so a line without a leading number gives id 0.
    read[i].id = LineInt(idLine);
    const char* line = reader.ReadLine();
    float stops = 0.0f;
    float low = 0.0f;
    float high = 0.0f;
    // A missing second line reads as empty, so it fails this test too.
    if (std::sscanf(line, "%f %f %f", &stops, &low, &high) != 3) {
      std::printf("Strategy %s: entry %d has no three numbers \"stops low high\"; the file is not used\n",
                  fileName, i);
      return false;
    }
    read[i].stops = Float_ToInt(stops);
    read[i].lowPercent = Float_ToInt(low);
    read[i].highPercent = Float_ToInt(high);
    // Only the stop count is range-checked; low and high are taken as they come.
    if (read[i].stops < 0 || read[i].stops > kMaxStops) {
      std::printf("Strategy %s: entry %d plans %d stops, not 0 to %d; the file is not used\n", fileName, i,
                  read[i].stops, kMaxStops);
      return false;
    }
  }
  for (int i = 0; i < kStrategyCount; ++i) table[i] = read[i];
  return true;
}
