// The module's race record of each car (22, car ids 0-21; team = car / 2): what the game
// has told it of the car, filled by the race-event commands and the car sound states and
// read by the car sounds and the commentary. 124 words per car.
#pragma once

#include <cstdint>

#include "sonra/snd_Protocol.h"

struct SndPitVisit {
  std::int32_t entryValue;  // the value reported with the pit-lane entry
  std::int32_t exitTime;    // module clock at the exit
  std::int32_t stopTime;    // 0 when the car did not stop
  std::int32_t laps;        // laps completed at the exit
};

struct SndCarEvent {
  std::int32_t kind;       // 0x10000-0xFF0000
  std::int32_t parameter;  // 0x100-0xFF00
};

struct SndCarRecord {
  std::int32_t unused0;
  std::int32_t plannedStops;     // 1
  std::int32_t plannedLap[4];    // 2-5: laps after which the stops are made
  snd_CarState state;            // 6-31: the last car sound state; its car number is the claim mark
  std::int32_t gridPosition;     // 32: 0 pole, -1 no part
  std::int32_t wasInFirstSix;    // 33
  std::int32_t position;         // 34: 0 leader
  std::int32_t warningPushed;    // 35: an event of kind 0x60000 went into the ring
  std::int32_t wheelClass[4];    // 36-39: surface class 0-3 under each wheel
  std::int32_t wheelOff[4];      // 40-43: the same with class 3 as 0
  std::int32_t speed;            // 44: written by the player car sound
  snd_ContactReport contact;     // 45-52: the last contact report
  std::int32_t soundZone;        // 53
  std::int32_t unused54;
  std::int32_t status;           // 55: 7 status bits, 127 all present
  std::int32_t statusLost;       // 56
  std::int32_t cannotRun;        // 57
  std::int32_t damage;           // 58: damage bits OR-ed in
  std::int32_t retiredValue;     // 59
  std::int32_t retiredAt;        // 60: module clock
  std::int32_t pitState;         // 61: 0 track, 1 pit lane, 2 stopped, 3 stop time, 4 in the box
  std::int32_t pitEntryValue;    // 62
  std::int32_t stopTime;         // 63
  std::int32_t unused64[2];
  SndPitVisit pitHistory[4];     // 66-81: a ring indexed by pitCount mod 4
  std::int32_t pitCount;         // 82
  std::int32_t unused83[2];
  std::int32_t firstParam;       // 85: the first tyre value
  std::int32_t param;            // 86: the latest; 2 is the wet-weather setting
  std::int32_t paramCount;       // 87: values received minus one
  SndCarEvent events[4];         // 88-95
  std::int32_t eventIndex;       // 96
  std::int32_t laps;             // 97
  std::int32_t lapInPit;         // 98
  std::int32_t bestLap;          // 99: ms, 0 none
  std::int32_t unused100;
  std::int32_t lastLap;          // 101
  std::int32_t slowestLap;       // 102: the slowest lap that was not a best lap
  std::int32_t unused103;
  std::int32_t lapRing[4];       // 104-107: by (lap - 1) mod 4
  std::int32_t lapOutcome;       // 108
  std::int32_t lapTrend;         // 109
  std::int32_t rpmRing[8];       // 110-117
  std::int32_t rpmIndex;         // 118
  std::int32_t rpmAverage;       // 119
  std::int32_t loudness;         // 120: 4096ths
  std::int32_t gear;             // 121
  std::int32_t downShiftHold;    // 122
  std::int32_t upShiftHold;      // 123
};
static_assert(sizeof(SndCarRecord) == 124 * 4);
static_assert(offsetof(SndCarRecord, state) == 6 * 4 && offsetof(SndCarRecord, gridPosition) == 32 * 4 &&
              offsetof(SndCarRecord, contact) == 45 * 4 && offsetof(SndCarRecord, soundZone) == 53 * 4 &&
              offsetof(SndCarRecord, pitHistory) == 66 * 4 && offsetof(SndCarRecord, firstParam) == 85 * 4 &&
              offsetof(SndCarRecord, events) == 88 * 4 && offsetof(SndCarRecord, laps) == 97 * 4 &&
              offsetof(SndCarRecord, lapRing) == 104 * 4 && offsetof(SndCarRecord, rpmRing) == 110 * 4 &&
              offsetof(SndCarRecord, upShiftHold) == 123 * 4);

// Lap outcomes and trends.
enum SndLapOutcome : std::int32_t {
  kSndLapNothing = 0,
  kSndLapBest = 5,         // the first or a best lap
  kSndLapSlowest = 6,      // slower than the slowest earlier lap
  kSndLapFarSlower = 7,    // 20,001 ms or more slower than the slowest earlier lap
  kSndLapSlowestInPit = 8,
};
enum SndLapTrend : std::int32_t {
  kSndTrendNone = 0,
  kSndTrendMixed = 1,
  kSndTrendFastest = 2,
  kSndTrendSlowest = 3,
  kSndTrendFarSlower = 4,  // goes with outcome 7; the four-lap look is skipped
};

inline constexpr int kSndRpmRest = 4000;
inline constexpr int kSndLoudnessRest = 2296;
inline constexpr int kSndLoudnessDownShift = 3696;

void SndCarRecord_Init(SndCarRecord* r);
void SndCarRecord_ResetForRace(SndCarRecord* r);
bool SndCarRecord_IsClaimed(const SndCarRecord* r);
void SndCarRecord_SetInfo(SndCarRecord* r, const std::int32_t* words);  // five words
void SndCarRecord_SetParam(SndCarRecord* r, int value);
void SndCarState_Apply(SndCarRecord* r, const snd_CarState& state);
void SndCarRecord_SetGridPosition(SndCarRecord* r, int p);
void SndCarRecord_SetPosition(SndCarRecord* r, int p);
// -> false when the lap counter is negative (refused before it indexes the lap ring).
bool SndCarRecord_LapTime(SndCarRecord* r, int lap, int timeMs);
void SndCarRecord_Status(SndCarRecord* r, int bits);
void SndCarRecord_Damage(SndCarRecord* r, int bits);
void SndCarRecord_Retired(SndCarRecord* r, int value, int now);
void SndCarRecord_PitLaneEnter(SndCarRecord* r, int value);
void SndCarRecord_PitStopStart(SndCarRecord* r);
void SndCarRecord_PitStopTime(SndCarRecord* r, int t);
void SndCarRecord_PitBoxArrive(SndCarRecord* r);
void SndCarRecord_PitLaneExit(SndCarRecord* r, int now);
void SndCarState_PushEvent(SndCarRecord* r, int kind, int parameter);

bool SndCarRecord_IsOut(const SndCarRecord* r);
int SndCarRecord_MissingParts(const SndCarRecord* r);
// -> 1 + the index of the planned stop made after the coming lap, or 0.
int SndCarRecord_PlannedStop(const SndCarRecord* r);
bool SndCarRecord_HasWetSetting(const SndCarRecord* r);
// The shorter way round the lap between the two cars' lap distances.
int SndCarRecord_Distance(const SndCarRecord* a, const SndCarRecord* b, int lapLength);
