// The module's race state: one record holding what a session knows (its mode, the race
// set-up and track blocks, the player sets and followed cars, the 22 car records, the
// positions, retirements and finish), reset by the session workers; and the small race
// helpers the module's Parts share: teams, surface classes and the module clock.
#pragma once

#include <cstdint>

#include "sonra/commentary/SndCarRecord.h"
#include "sonra/snd_Protocol.h"

struct SndPlayerSet;

// The module's session modes.
enum SndSessionMode : std::int32_t {
  kSndModeSingleRace = 0,
  kSndModeTimeAttack = 1,
  kSndModePractice = 2,
  kSndModeWeekendRace = 3,
  kSndModeSeasonRace = 4,
  kSndModeQuickRace = 5,  // quick race, split screen, free drive
  kSndModeFrontEnd = 6,
  kSndModeQualifying = 7,
  kSndModeDemoRace = 8,
};

struct SndRaceState {
  std::int32_t language;
  std::int32_t mode;
  snd_RaceSetup setup;
  std::int32_t track;
  snd_TrackInfo trackInfo;
  SndPlayerSet* players[2];
  std::int32_t followed[2];
  SndCarRecord cars[snd::kCarCount];
  std::int32_t claimChanges;
  std::int32_t retired[snd::kCarCount];
  std::int32_t retiredCount;
  std::int32_t byPosition[snd::kCarCount];  // car at race position p, or -1
  std::int32_t finishOrder[snd::kCarCount];
  std::int32_t presentation;
  std::int32_t raceStarted;
  std::int32_t raceStartTime;
  std::int32_t winnerKnown;
  std::int32_t playerFinished;
  std::int32_t winner;
  std::int32_t driver[2];
  std::int32_t replay;
  std::int32_t teamPitEntry[11];
  std::int32_t sessionTimerLength;
  std::int32_t sessionTimerStart;
  std::int32_t otherCarsMuted;
  std::int32_t zoneOverride;
  // Bit p (p 0-1; bit 2 for any other player number): a listener for player p was
  // refused this session and said so once.
  std::int32_t listenersRefused;
};

// The one record of the module.
SndRaceState* SndRace_Get();
// The fresh state of a session (mode 6, nothing claimed, no player sets).
void SndRaceState_Init(SndRaceState* race);
// A restart of the same session: the car records reset for the race, positions rebuilt
// from the grid, the player sets reset.
void SndRaceState_Reset(SndRaceState* race);

// A car id's record, or null outside 0-21.
SndCarRecord* SndRace_Car(int car);
bool SndRace_ValidCar(int car);

// Teams: car / 2, and the other car of the team.
int SndTeam_OfCar(int car);
int SndTeam_MateOf(int car);

// Surface classes of a wheel's surface code: 1-8, 33, 34 track; 17-24 class 1; 25-32
// class 2; 9-16 class 3; any other code none.
enum SndSurfaceClass : int {
  kSndSurfaceNone = -1,
  kSndSurfaceTrack = 0,
  kSndSurfaceClass1 = 1,
  kSndSurfaceClass2 = 2,
  kSndSurfaceClass3 = 3,
};
int SndSurface_Classify(int code);
bool SndSurface_IsTrack(int code);
bool SndSurface_IsClass1(int code);
bool SndSurface_IsClass2(int code);
bool SndSurface_IsClass3(int code);

// The module clock: whole seconds of race time (command 19).
void SndClock_Set(int seconds);
int SndClock_Get();

// The early/late race flag of the race frame: the followed car of player 1 in its first
// 3 or last 3 laps in modes 0 and 3-5, unless the race has ended.
void SndRace_UpdateEarlyLate();
int SndRace_EarlyLate();
// Set by the results (command 54).
void SndRace_SetEnded(int ended);
int SndRace_Ended();

// The module's 16-bit random counter (car sounds): module state only, stepped at each
// read, never read from host time.
int SndRandom_Next();

// host: the module's fresh state.
void SndRaceState_ResetData();
