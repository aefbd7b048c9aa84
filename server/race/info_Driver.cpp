/*
 * Builds one driver record from its console script: keys are bound with defaults in a zone named
 * after the record, the script runs, the race fields are reset, the start reaction and skill are
 * derived, driverid is checked and the zone is dropped. Afterwards the race code reads pitLaps,
 * which info_Team::PlanPitStops fills, through IsPitLap and PostponePitLap.
 */
#include "server/race/info_Driver.h"

#include <cmath>
#include <cstdio>

#include "core/console/con_Console.h"
#include "core/text/str_Path.h"

info_Driver::info_Driver(const char* fileName) {
  pitBoxHeld = pitBoxHeldAlt = 0;
  Str_BaseName(name, fileName);
  // Register runs before ExecFile so the keys the script sets are already bound to the fields, and
  // keys it leaves out keep Register's defaults.
  Register();

  char path[64];
  std::snprintf(path, sizeof path, "drivers\\%s.txt", name);
  con_Console::Get()->ExecFile(path);

  // The script's assignments mark changed, so it is cleared afterwards; the race fields then start
  // empty: no grid place, no points, no pit plan.
  changed = 0;
  gridPlace = -1;
  seasonPoints = lastRacePoints = 0;
  pitBoxHeld = pitBoxHeldAlt = 0;
  pitLaps.clear();

  // The script gives the start reaction in hundredths of a second.
  reactiontostart = reactiontostart * 0.01f;

  // With the defaults, |40 × 0.025| = 1, |-30 × 0.0333| = 1 and aggression 0.5 give (1 + 1 + 0.5)
  // / 3 ≈ 0.83.
  skill = (std::fabs(cornerAccel * 0.025f) + std::fabs(braking * 0.033333335f) + aggression) *
          0.33333334f;
  if (skill > 1.0f) skill = 1.0f;
  // A negative result becomes 0.05, not 0.
  if (skill < 0.0f) skill = 0.05f;

  // mend: driverid was used as it came, but it picks the driver's row of the 32-row
  // sector-time tables, so a number outside 0-31 read outside them. Such a number is
  // refused and the driver keeps the default 0.
  if (driverid < 0 || driverid > 31) {
    std::printf("Driver %s: driverid %d is outside 0-31; it stays 0\n", name, driverid);
    driverid = 0;
  }

  con_Console::Get()->RemoveZone(name);
}

void info_Driver::Register() {
  con_Console* console = con_Console::Get();
  const char* zone = name;
  console->AddInt(zone, "driverid", &driverid, 0, &changed);
  console->AddString(zone, "forename", forename, sizeof forename, "A", &changed);
  console->AddString(zone, "surname", surname, sizeof surname, "Driver", &changed);
  console->AddString(zone, "initname", initname, sizeof initname, "???", &changed);
  console->AddString(zone, "uppername", uppername, sizeof uppername, "???", &changed);
  console->AddString(zone, "nat_tla", nat_tla, sizeof nat_tla, "???", &changed);
  console->AddString(zone, "abbrev", abbrev, sizeof abbrev, "?????", &changed);
  console->AddInt(zone, "car_num", &car_num, 69, &changed);
  console->AddBool(zone, "alternate", &alternate, 0, &changed);
  console->AddInt(zone, "soundid", &soundid, 0, &changed);
  console->AddFloat(zone, "acceleration", &acceleration, &changed, 1.0f);
  console->AddFloat(zone, "cornerAccel", &cornerAccel, &changed, 40.0f);
  console->AddFloat(zone, "cornerAccelWet", &cornerAccelWet, &changed, 40.0f);
  console->AddFloat(zone, "aggression", &aggression, &changed, 0.5f);
  console->AddFloat(zone, "braking", &braking, &changed, -30.0f);
  console->AddFloat(zone, "qualifyingspeed", &qualifyingspeed, &changed, 0.15f);
  console->AddFloat(zone, "qualifyingacc", &qualifyingacc, &changed, 0.15f);
  console->AddFloat(zone, "qualifyingbraking", &qualifyingbraking, &changed, 0.15f);
  console->AddFloat(zone, "qualifyingrandomness", &qualifyingrandomness, &changed, 0.5f);
  console->AddFloat(zone, "reactiontostart", &reactiontostart, &changed, 0.03f);
  console->AddFloat(zone, "startspeed", &startspeed, &changed, 20.0f);
  console->AddFloat(zone, "gap", &gap, &changed, 4.0f);
  console->AddFloat(zone, "safedistance", &safedistance, &changed, 5.0f);
  console->AddFloat(zone, "blockingagg", &blockingagg, &changed, 0.5f);
  console->AddInt(zone, "garageno", &garageno, 1, &changed);
  console->AddInt(zone, "qualifyingrandomnesson", &qualifyingrandomnesson, 1, &changed);
  console->AddInt(zone, "qualability", &qualability, 10, &changed);
  console->AddFloat(zone, "racegoodone", &racegoodone, &changed, 0.0f);
  console->AddFloat(zone, "racegoodtwo", &racegoodtwo, &changed, 0.0f);
  console->AddFloat(zone, "racegoodthree", &racegoodthree, &changed, 0.0f);
  console->AddInt(zone, "pitin", &pitin, 0, &changed);
}

// IsPitLap searches the plan linearly. A match also sets pitin to 1, and nothing here clears it
// again.
int info_Driver::IsPitLap(int lap) {
  for (int planned : pitLaps) {
    if (planned == lap) {
      pitin = 1;
      return 1;
    }
  }
  return 0;
}

// Every entry equal to lap moves, so duplicates move together. An entry already at lap + 1 stays
// where it is, and the two then match.
void info_Driver::PostponePitLap(int lap) {
  for (int& planned : pitLaps) {
    if (planned == lap) planned = lap + 1;
  }
}
