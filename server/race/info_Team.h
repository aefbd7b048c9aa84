// The description of one team: "teams\<name>.txt", a console script that sets the
// record's keys in the zone named after the record, with two side files: the exhaust
// points "teams\<name>exhaust.ini" and the car data file of the team's car model
// ("<model>.car").
//
// The team also keeps the pit services its two drivers share: the random pit plan of a
// race and the claims on the team's one pit box.
#pragma once

#include <vector>

#include "core/maths/Vector.h"

class info_Driver;
class info_Track;
class io_LineReader;
class io_Stream;
namespace crt {
class Generator;
}

class info_Team {
 public:
  static constexpr int kCarPointCount = 5;
  static constexpr int kCarDataBytes = 64;  // a word, then five points of three floats

  // Builds the record from a record name or a listed file name ("arcadia",
  // "teams\arcadia.txt"): keys and script, wheelstyle clamped to 0..10, the exhaust
  // file, the two driver records (building the driver list if needed), the points, and
  // the car data file of its model.
  explicit info_Team(const char* fileName);
  info_Team(const info_Team&) = delete;
  info_Team& operator=(const info_Team&) = delete;

  // Draws the pit plan of both drivers for a race at the track, from random (the
  // session's generator): the track's first strategy entry gives the number of stops,
  // moved by one either way by the draw; the second driver stops on multiples of the
  // race's laps / (stops + 1), the first on a jittered lap near them, never the same.
  // A team without one of its drivers plans only for the other.
  void PlanPitStops(const info_Track& track, crt::Generator& random);
  // The claim of a driver of this team on the pit box: 1 when the driver holds it (with
  // team order 1 every claim starts afresh, so the asker always gets it); otherwise the
  // team order, the box going to the driver only while the team-mate does not hold it.
  int ClaimPitBox(info_Driver* driver);
  // The second claim: 1 when the driver holds the box; else takes both marks unless the
  // team-mate holds the second one, and returns the second team order.
  int ClaimPitBoxAlt(info_Driver* driver);
  // Both team orders.
  void SetOrders(int value);

  // The readers of the side files. Each fills its output only from a whole, sound file;
  // a damaged one is refused with a message naming fileName and leaves the output as it
  // was.
  // Exhaust file: a line with the count n, then n lines "x y z".
  static bool ReadExhausts(io_LineReader& reader, const char* fileName, std::vector<Vec3>& exhausts);
  // Car data file: a word that is not used, then five points x y z (little-endian
  // floats), each stored with w = 1.
  static bool ReadCarData(io_Stream* stream, const char* fileName, Vec4 (&points)[kCarPointCount]);

  int changed;            // change marker of the record's variables
  char name[80];          // the file's base name; also the console zone
  char displayName[24];   // "name" "???": the team name shown
  char uppername[24];     // "uppername" "???"
  char driver1[16];       // "driver1" "driver1": record name of the first driver
  char driver2[16];       // "driver2" "driver2"
  char abbrev[8];         // "abbrev" "?????"
  char texture1[48];      // "texture1" "": car model texture to replace; empty for none
  char texture2[48];      // "texture2" "": the texture that replaces it
  char model[32];         // "model" "cars\default\default": path stem of the car model
  int teamno;             // "teamno" 1: pit garage; the pit paths "pit<n>", "pitstop<n>"
  int wheelstyle;         // "wheelstyle" 0: 0-10 (clamped)
  int issafteycar;        // "issafteycar" 0: 1 marks the safety car's entry
  float cockpitshift;     // "cockpitshift" 0.0: shift of the cockpit view
  int exhaustCount;       // from the exhaust file
  std::vector<Vec3> exhausts;
  info_Driver* driver1Record;  // null when no driver of that name exists
  info_Driver* driver2Record;
  int teamSeasonPoints;
  int teamLastDriverPoints;
  int teamWeekendPoints;
  int teamOrder;     // 1: no pit-box arbitration between the drivers
  int teamOrderAlt;  // returned by ClaimPitBoxAlt
  Vec4 carPoints[kCarPointCount];  // from the car data file, w = 1

 private:
  void Register();
  void LoadExhausts();
  void LoadCarData();
};
