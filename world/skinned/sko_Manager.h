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
// The manager also owns the skinned trackside objects of the client's session: the
// crowd (sko_Marshals), the pit crew, the podium ceremony, the cockpit (or helmets) and
// the animation clock. The client calls it at fixed points: Init when the track is
// loaded, CreatePitCrewAndCockpit or CreateHelmets when its controlled cars are known,
// CreatePodium for the ceremony, ResetPitCrew when stops are cancelled and DestroyAll
// when it goes.
#pragma once

#include <cstdint>

class sko_Client;
class sko_Cockpit;
class sko_Marshals;
class sko_PitCrew;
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
  sko_PitCrew* pitCrew;     // or null
  sko_Marshals* marshals;   // or null
  sko_Cockpit* cockpit;     // in-car or helmet mode, or null
};

namespace sko_Manager {

// The one state record.
sko_ManagerState* Get();
// Reads the track information of the track (its file name, "monza") unless it was read
// for that track already in this session (the client, or the server's track load when
// no client has); then clamps the sector times. A track with neither file stops the
// program on the fatal error screen.
void LoadInfo(const char* trackName);
// The same for the client's track; a client without its race description stops the
// program on the fatal error screen.
void LoadInfo(sko_Client* client);
// The track information of an open file's bytes (at most 1824; the rest zero), clamped.
void ReadInfo(const std::uint8_t* bytes, int count);
// The session is over: the next LoadInfo reads again.
void Forget();
// Starts the podium ceremony: makes sure the animation clock exists, makes the ceremony
// (paused, borrowed and may be null, is the client's pause word) with the default
// finishers {1, 2, 6}, and hands the podium screen the ceremony's fade level. The
// caller seats the real finishers and places it.
sko_Podium* CreatePodium(const int* paused = nullptr);
// The track is loaded: its information read (not on the track "test"), the crowd made
// when the race description's spare word is below 2, and the animation clock made
// sure of.
void Init(sko_Client* client);
// The controlled car is known: in a single race (game types 0 and 7) and in a weekend's
// race (types 3 and 4, session kind 7) the pit crew (with the pit board outside the
// single race) bound to entity 0 and reset; in every case the in-car cockpit unless
// one exists.
void CreatePitCrewAndCockpit(sko_Client* client);
// The session's pit crew, made (reset, with the model team's textures) when there is
// none.
sko_PitCrew* MakePitCrew(sko_Client* client);
// Two controlled cars: the cockpit in helmet mode.
void CreateHelmets(sko_Client* client);
// Cancels the pit crew's stop silently (messages 38 and 72).
void ResetPitCrew();
// Makes sure the animation clock exists.
sko_Timer* EnsureTimer();
// Tears the trackside objects down: the crowd, the pit crew, the podium ceremony, the
// cockpit and the animation clock, then the current podium screen, each pointer
// cleared; the next LoadInfo reads again. Twice in a row is harmless.
void DestroyAll();
// host: the record of an earlier machine is not this one's: zeroed.
void ForgetMachine();

}  // namespace sko_Manager

// Every sector time of the table outside 10..50 s (a NaN included) becomes 20 s, the
// value of a time not yet learned.
void race_ClampSectorTimes();
