/*
 * Holds the module's single race record and the small globals beside it: the clock, the early/late
 * flag, the ended flag and the random state. SndRaceState_Init builds a fresh session.
 * SndRaceState_Reset restarts a race while keeping the mode, track, player sets and followed cars.
 * SndRaceState_ResetData zeroes everything before calling Init.
 */
#include "sonra/SndRaceState.h"

#include <cstring>

#include "sonra/SndPlayerSet.h"

namespace {

SndRaceState g_Race;
int g_Clock = 0;
// Rewritten by every SndRace_UpdateEarlyLate call, which clears it first so each early return
// leaves 0.
int g_EarlyLate = 0;
int g_Ended = 0;
std::uint32_t g_Random = 0x1234;

}  // namespace

SndRaceState* SndRace_Get() { return &g_Race; }

// Leaves language, setup, retired, finishOrder and presentation as they were;
// SndRaceState_ResetData zeroes the record first so they start at 0.
void SndRaceState_Init(SndRaceState* r) {
  r->mode = kSndModeFrontEnd;
  r->claimChanges = 0;
  r->retiredCount = 0;
  r->track = 0;
  r->trackInfo.linePoint = -1;
  r->trackInfo.standCount = 0;
  r->players[0] = r->players[1] = nullptr;
  r->followed[0] = r->followed[1] = -1;
  for (int c = 0; c < snd::kCarCount; ++c) {
    SndCarRecord_Init(&r->cars[c]);
    r->byPosition[c] = -1;
  }
  for (std::int32_t& e : r->teamPitEntry) e = -1;
  r->raceStarted = r->raceStartTime = r->winnerKnown = r->playerFinished = 0;
  r->replay = r->otherCarsMuted = r->zoneOverride = 0;
  r->listenersRefused = 0;
  r->winner = r->driver[0] = r->driver[1] = -1;
  r->sessionTimerLength = 3600;
  r->sessionTimerStart = 0;
}

void SndRaceState_Reset(SndRaceState* r) {
  for (int c = 0; c < snd::kCarCount; ++c) r->byPosition[c] = -1;
  for (int c = 0; c < snd::kCarCount; ++c) {
    SndCarRecord_ResetForRace(&r->cars[c]);
    // A grid position outside 0-21 leaves the car out of byPosition; if two cars share a grid
    // slot, the higher car id wins.
    const int grid = r->cars[c].gridPosition;
    if (grid >= 0 && grid < snd::kCarCount) r->byPosition[grid] = c;
  }
  for (std::int32_t& e : r->teamPitEntry) e = -1;
  for (SndPlayerSet* set : r->players)
    if (set != nullptr) SndPlayerSet_Reset(set);
  r->retiredCount = 0;
  r->raceStarted = r->raceStartTime = r->winnerKnown = r->playerFinished = 0;
  r->winner = -1;
  // Clearing the ended flag lets a restarted race raise the early/late flag again.
  g_Ended = 0;
}

bool SndRace_ValidCar(int car) { return car >= 0 && car < snd::kCarCount; }

SndCarRecord* SndRace_Car(int car) { return SndRace_ValidCar(car) ? &g_Race.cars[car] : nullptr; }

int SndTeam_OfCar(int car) { return car / 2; }
int SndTeam_MateOf(int car) { return car % 2 == 0 ? car + 1 : car - 1; }

// Examples: code 5 or 34 gives track, 12 class 3, 20 class 1, 30 class 2, and 0 or 35 none.
int SndSurface_Classify(int code) {
  if ((code >= 1 && code <= 8) || code == 33 || code == 34) return kSndSurfaceTrack;
  if (code >= 9 && code <= 16) return kSndSurfaceClass3;
  if (code >= 17 && code <= 24) return kSndSurfaceClass1;
  if (code >= 25 && code <= 32) return kSndSurfaceClass2;
  return kSndSurfaceNone;
}
bool SndSurface_IsTrack(int code) { return SndSurface_Classify(code) == kSndSurfaceTrack; }
bool SndSurface_IsClass1(int code) { return SndSurface_Classify(code) == kSndSurfaceClass1; }
bool SndSurface_IsClass2(int code) { return SndSurface_Classify(code) == kSndSurfaceClass2; }
bool SndSurface_IsClass3(int code) { return SndSurface_Classify(code) == kSndSurfaceClass3; }

void SndClock_Set(int seconds) { g_Clock = seconds; }
int SndClock_Get() { return g_Clock; }

void SndRace_UpdateEarlyLate() {
  const SndRaceState& r = g_Race;
  g_EarlyLate = 0;
  if (g_Ended) return;
  const int m = r.mode;
  if (m != kSndModeSingleRace && (m < kSndModeWeekendRace || m > kSndModeQuickRace)) return;
  const SndCarRecord* car = SndRace_Car(r.followed[0]);
  if (car == nullptr) return;
  // Example: with setup.laps 50 the flag is 1 for laps 0-2 and 47 onward, and 0 for laps 3-46.
  g_EarlyLate = car->laps < 3 || car->laps >= r.setup.laps - 3 ? 1 : 0;
}
int SndRace_EarlyLate() { return g_EarlyLate; }

void SndRace_SetEnded(int ended) { g_Ended = ended; }
int SndRace_Ended() { return g_Ended; }

// Starts from 0x1234 after SndRaceState_ResetData, so the sequence repeats after each reset;
// results lie in 0-65535.
int SndRandom_Next() {
  // A 16-bit linear congruential step.
  g_Random = (g_Random * 25173u + 13849u) & 0xFFFFu;
  return static_cast<int>(g_Random);
}

void SndRaceState_ResetData() {
  std::memset(&g_Race, 0, sizeof g_Race);
  SndRaceState_Init(&g_Race);
  g_Clock = 0;
  g_EarlyLate = 0;
  g_Ended = 0;
  g_Random = 0x1234;
}
