// The trackside manager's per-track information: the pit-box spots of the twelve teams,
// the podium camera's eye and the reference sector times that the race rules learn and
// the classification projects with. One record for the program's life.
//
// File "tracks\skomaninf\<track>.bin" (or, failing that, "tracks\pits\pitpos<track>.bin"),
// 1824 bytes, little-endian, no header, read whole (a shorter file leaves the rest 0):
//   0    12 pit boxes {x, y, z, heading}, one per team index 0-11
//   192  the podium camera's eye x, y, z
//   204  three further triples (not read)
//   240  33 rows of 12 sector times in seconds: row 0 the reference of every driver,
//        row 1 + driverid that driver's own; column = skill level + 4 x sector
//
// Of the skinned figures this manager places, the podium ceremony (as far as the podium
// screen and the game flow need it) and the animation clock are there; pit crews and
// marshals are not part of the program yet.
#pragma once

#include <cstdint>

class sko_Podium;
class sko_Timer;

// The sector-time table: 33 rows of 12 floats (seconds).
using race_SectorTimes = float[33][12];

struct sko_TrackInfo {
  static constexpr int kBytes = 1824;
  static constexpr int kSectorRows = 33;

  float pitBoxes[12][4];
  float podiumEye[3];
  float unused[9];
  race_SectorTimes sectorTimes;
};
static_assert(sizeof(sko_TrackInfo) == sko_TrackInfo::kBytes);

struct sko_ManagerState {
  sko_TrackInfo trackInfo;  // first, so the file's offsets hold from the record's address
  std::int32_t infoLoaded;  // 1 once the track information was read in this session
  char trackName[40];       // the track it was read for
  sko_Podium* podium;       // the podium ceremony, or null
  sko_Timer* timer;         // the animation clock, or null
};

namespace sko_Manager {

// The one state record.
sko_ManagerState* Get();
// Reads the track information of the track (its file name, "monza") unless it was read
// for that track already in this session (the client, or the server's track load when
// no client has); then clamps the sector times. A track with neither file
// leaves the record zeroed and unloaded, with a message: false.
bool LoadInfo(const char* trackName);
// The track information of an open file's bytes (at most 1824; the rest zero), clamped.
void ReadInfo(const std::uint8_t* bytes, int count);
// The session is over: the next LoadInfo reads again.
void Forget();
// Starts the podium ceremony: makes sure the animation clock exists, makes the ceremony
// (paused, borrowed and may be null, is the client's pause word) with the default
// finishers {1, 2, 6}, and hands the podium screen the ceremony's fade level. The
// caller seats the real finishers and places it.
sko_Podium* CreatePodium(const int* paused = nullptr);
// Tears the trackside figures down: the podium ceremony and the animation clock, then
// the current podium screen, each pointer cleared; the next LoadInfo reads again.
// Twice in a row is harmless.
void DestroyAll();
// host: the record of an earlier machine is not this one's: zeroed.
void ForgetMachine();

}  // namespace sko_Manager

// Every sector time of the table outside 10..50 s (a NaN included) becomes 20 s, the
// value of a time not yet learned.
void race_ClampSectorTimes();
