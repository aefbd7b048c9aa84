// The description of one driver: "drivers\<name>.txt", a console script that sets the
// record's keys in the zone named after the record ("aldana::surname Aldana").
//
// The record is built once, with its list (info_DriverList), and then only read,
// apart from the race fields the race code writes: the grid place, points, the pit
// plan and the pit-box marks.
#pragma once

#include <vector>

class info_Driver {
 public:
  // Builds the record from a record name or a listed file name ("aldana",
  // "drivers\aldana.txt"): registers its keys with their defaults in its zone, runs its
  // script (a missing script leaves the defaults), derives reactiontostart and skill
  // and removes the zone again.
  explicit info_Driver(const char* fileName);
  info_Driver(const info_Driver&) = delete;
  info_Driver& operator=(const info_Driver&) = delete;

  // 1, and pitin = 1, when lap is one of the planned pit laps; else 0, pitin unchanged.
  int IsPitLap(int lap);
  // Every planned pit lap equal to lap becomes lap + 1, in place.
  void PostponePitLap(int lap);

  // Keys and their defaults, in the record's order. Texts longer than their field are
  // cut to it.
  char name[32];      // the file's base name; also the console zone
  int changed;        // change marker of the record's variables; 0 after the script
  int driverid;       // "driverid" 0: driver number, 0-31 (a row of the sector tables)
  char forename[16];  // "forename" "A"
  char surname[20];   // "surname" "Driver"
  char initname[24];  // "initname" "???": name with initial
  char uppername[24]; // "uppername" "???": name in capitals
  char nat_tla[4];    // "nat_tla" "???": three-letter nationality
  char abbrev[8];     // "abbrev" "?????": short name
  int car_num;        // "car_num" 69: race number on the car
  int alternate;      // "alternate" 0 (bool); cleared for one driver once the list exists
  int soundid;        // "soundid" 0: the commentary's spoken name
  float acceleration;    // "acceleration" 1.0: computer driver's throttle when accelerating
  float cornerAccel;     // "cornerAccel" 40.0: how early it accelerates out, dry
  float cornerAccelWet;  // "cornerAccelWet" 40.0: the same in the wet
  float aggression;      // "aggression" 0.5: 0..1
  float braking;         // "braking" -30.0: braking deceleration, negative
  float skill;           // derived: overall rating 0.05..1
  float qualifyingspeed;       // "qualifyingspeed" 0.15
  float qualifyingacc;         // "qualifyingacc" 0.15
  float qualifyingbraking;     // "qualifyingbraking" 0.15
  float qualifyingrandomness;  // "qualifyingrandomness" 0.5: chance of a poor lap
  float reactiontostart;  // "reactiontostart" 0.03: seconds; the script gives hundredths
  float startspeed;       // "startspeed" 20.0
  float gap;              // "gap" 4.0
  float safedistance;     // "safedistance" 5.0: margin on the braking distance, metres
  float blockingagg;      // "blockingagg" 0.5: how far it moves across to defend
  int garageno;                // "garageno" 1: the pit garage; its entry path is "pitin<n>"
  int qualifyingrandomnesson;  // "qualifyingrandomnesson" 1
  int qualability;             // "qualability" 10
  float racegoodone;    // "racegoodone" 0.0
  float racegoodtwo;    // "racegoodtwo" 0.0
  float racegoodthree;  // "racegoodthree" 0.0
  int gridPlace;        // qualifying position for the grid; -1 until one is known
  int seasonPoints;     // season points total
  int lastRacePoints;   // the points of the last race
  int pitBoxHeld;       // 1 while this driver holds the team's pit box
  int pitBoxHeldAlt;    // the second pit-box mark (ClaimPitBoxAlt)
  int pitin;            // "pitin" 0: 1 when the driver is due in
  std::vector<int> pitLaps;  // the planned pit laps of the coming race

 private:
  void Register();
};
