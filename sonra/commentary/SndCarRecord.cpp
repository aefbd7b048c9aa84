/*
 * Keeps one car's race record up to date from the game's reports. Init marks a record free and
 * gives it no grid slot. ResetForRace clears what each race rebuilds but keeps the planned stops,
 * the first tyre value and the grid position. SndCarState_Apply copies a sound state and derives
 * the wheel surfaces, an eight-sample rpm average and a smoothed loudness. LapTime rates each lap
 * against the best, the slowest and the last four laps. The pit calls step pitState through 1-4
 * and log visits into a four-entry ring, and the remaining readers only look at fields.
 */
#include "sonra/commentary/SndCarRecord.h"

#include <cstring>

#include "sonra/SndRaceState.h"

namespace {

// With bestLap back at 0, the next timed lap always counts as a best lap.
void ClearLaps(SndCarRecord* r) {
  r->lapInPit = 0;
  r->bestLap = 0;
  r->unused100 = 0;
  r->lastLap = 0;
  r->slowestLap = 0;
  for (std::int32_t& t : r->lapRing) t = 0;
  r->lapOutcome = kSndLapNothing;
  r->lapTrend = kSndTrendNone;
}

}  // namespace

// param returns to firstParam and position to gridPosition, so the values from the race's start
// survive a restart; status 127 means all seven status bits are present.
void SndCarRecord_ResetForRace(SndCarRecord* r) {
  r->eventIndex = 0;
  r->contact.kind = 0;
  r->soundZone = 0;
  r->rpmIndex = 0;
  for (std::int32_t& v : r->rpmRing) v = kSndRpmRest;
  r->rpmAverage = kSndRpmRest;
  r->status = 127;
  r->statusLost = r->cannotRun = r->damage = r->retiredValue = r->retiredAt = 0;
  r->gear = r->downShiftHold = r->upShiftHold = 0;
  r->loudness = kSndLoudnessRest;
  ClearLaps(r);
  for (SndPitVisit& v : r->pitHistory) v = SndPitVisit{};
  r->pitState = r->pitEntryValue = r->stopTime = r->pitCount = 0;
  r->paramCount = 0;
  r->laps = 0;
  r->warningPushed = 0;
  r->param = r->firstParam;
  r->position = r->gridPosition;
  r->wasInFirstSix = r->gridPosition < 6 ? 1 : 0;
  for (int k = 0; k < 4; ++k) r->wheelClass[k] = r->wheelOff[k] = 0;
}

void SndCarRecord_Init(SndCarRecord* r) {
  // ResetForRace runs over a zeroed record, then the Init-only values override it: gridPosition 0
  // made wasInFirstSix 1 there, hence the reset to 0 below.
  std::memset(r, 0, sizeof *r);
  SndCarRecord_ResetForRace(r);
  r->state.carNumber = 0xFFFF;  // free
  r->plannedStops = 0;
  r->param = 0;
  // -1 makes the first SetParam also store firstParam, bringing the count to 0.
  r->paramCount = -1;
  r->gridPosition = r->position = -1;
  r->wasInFirstSix = 0;
  r->laps = 0;
}

bool SndCarRecord_IsClaimed(const SndCarRecord* r) { return r->state.carNumber != 0xFFFF; }

void SndCarRecord_SetInfo(SndCarRecord* r, const std::int32_t* words) {
  // words holds five values: the stop count, then the four planned laps.
  r->plannedStops = words[0];
  for (int i = 0; i < 4; ++i) r->plannedLap[i] = words[1 + i];
}

void SndCarRecord_SetParam(SndCarRecord* r, int value) {
  // Only a value arriving while paramCount is -1 (after Init) becomes firstParam; ResetForRace
  // sets the count to 0, so later races keep it.
  if (r->paramCount < 0) r->firstParam = value;
  r->param = value;
  ++r->paramCount;
}

void SndCarState_Apply(SndCarRecord* r, const snd_CarState& s) {
  r->state = s;
  for (int k = 0; k < 4; ++k) {
    // A class other than these four leaves both of the wheel's entries as they were.
    const int c = SndSurface_Classify(s.surface[k]);
    if (c == kSndSurfaceTrack) {
      r->wheelClass[k] = r->wheelOff[k] = 0;
    } else if (c == kSndSurfaceClass1 || c == kSndSurfaceClass2) {
      r->wheelClass[k] = r->wheelOff[k] = c;
    } else if (c == kSndSurfaceClass3) {
      r->wheelClass[k] = 3;
      r->wheelOff[k] = 0;
    }
  }
  // Eight samples start at 4000 after a reset, so the average climbs gradually: one 8000 sample
  // gives (7*4000+8000)/8 = 4500.
  r->rpmRing[r->rpmIndex & 7] = s.engineRpm;
  r->rpmIndex = (r->rpmIndex + 1) & 7;
  std::int32_t sum = 0;
  for (std::int32_t v : r->rpmRing) sum += v;
  r->rpmAverage = sum / 8;

  // Full throttle (1024) gives 2296 + 1800 = 4096, the top of the 4096ths scale.
  int target = kSndLoudnessRest + static_cast<int>(s.throttle) * 1800 / 1024;
  // Gear 0 or below is neither a shift nor stored; a down shift holds the target at 3696 for 15
  // calls, an up shift at rest for 10.
  if (s.gear != r->gear && s.gear > 0) {
    if (s.gear < r->gear) {
      r->downShiftHold = 15;
      r->upShiftHold = 0;
    } else {
      r->upShiftHold = 10;
      r->downShiftHold = 0;
    }
    r->gear = s.gear;
  }
  if (r->downShiftHold > 0) {
    target = kSndLoudnessDownShift;
    --r->downShiftHold;
  } else if (r->upShiftHold > 0) {
    target = kSndLoudnessRest;
    --r->upShiftHold;
  }
  // Loudness moves at most 64 per call, so rising from 2296 to 4096 takes 29 calls.
  if (r->loudness < target)
    r->loudness = r->loudness + 64 < target ? r->loudness + 64 : target;
  else if (r->loudness > target)
    r->loudness = r->loudness - 64 > target ? r->loudness - 64 : target;
}

void SndCarRecord_SetGridPosition(SndCarRecord* r, int p) {
  r->gridPosition = r->position = p;
  if (p < 6) r->wasInFirstSix = 1;
}

void SndCarRecord_SetPosition(SndCarRecord* r, int p) {
  r->position = p;
  if (p < 6) r->wasInFirstSix = 1;
}

bool SndCarRecord_LapTime(SndCarRecord* r, int lap, int timeMs) {
  // mend: a lap counter of -1 (the game's counter 0) indexed the ring at -2; refused.
  if (lap < 0) return false;
  r->lapInPit = r->pitState != 0 ? 1 : 0;
  if (lap == 0) {
    r->laps = 0;
    r->lapOutcome = kSndLapNothing;
    return true;
  }
  r->lastLap = timeMs;
  int outcome = kSndLapNothing;
  int trend = kSndTrendNone;
  bool farSlower = false;
  // A lap that is neither a best lap nor slower than slowestLap keeps outcome 0 and leaves
  // slowestLap alone.
  if (r->bestLap == 0 || timeMs < r->bestLap) {
    r->bestLap = timeMs;
    outcome = kSndLapBest;
  } else if (timeMs > r->slowestLap) {
    // A lap more than 20 s slower than an earlier slowest lap is out of the ordinary
    // (a stop, a spin, a long excursion): outcome 7 in place of 6.
    if (r->slowestLap > 0 && !r->lapInPit && timeMs - r->slowestLap >= 20001) {
      // Example: slowestLap 90000 and a 110001 ms lap outside the pit give outcome 7; 110000 gives
      // 6.
      outcome = kSndLapFarSlower;
      trend = kSndTrendFarSlower;
      farSlower = true;
    } else {
      outcome = r->lapInPit ? kSndLapSlowestInPit : kSndLapSlowest;
    }
    r->slowestLap = timeMs;
  }
  // Lap 5 writes slot 0, lap 8 slot 3.
  const int at = (lap - 1) % 4;
  r->lapRing[at] = timeMs;
  // From lap 4 the ring is full. If the four laps spread more than 1000 ms, the trend is set:
  // earlier laps both slower and faster give Mixed, only slower give Fastest, and only faster give
  // Slowest.
  if (lap >= 4 && !farSlower) {
    int highest = timeMs;
    int lowest = timeMs;
    bool slower = false;
    bool faster = false;
    for (int i = 0; i < 4; ++i) {
      if (i == at) continue;
      const int t = r->lapRing[i];
      if (t > highest) {
        highest = t;
        slower = true;
      }
      if (t < lowest) {
        lowest = t;
        faster = true;
      }
    }
    if (highest - lowest > 1000) trend = slower && faster ? kSndTrendMixed : slower ? kSndTrendFastest : kSndTrendSlowest;
  }
  r->laps = lap;
  r->lapOutcome = outcome;
  r->lapTrend = trend;
  return true;
}

void SndCarRecord_Status(SndCarRecord* r, int bits) {
  // The arithmetic difference, not a mask. A loss in the low two bits pushes kind 0x50000; a loss
  // only in the other bits pushes 0x60000.
  const int lost = r->status - bits;
  r->statusLost = lost;
  if ((lost & 3) != 0)
    SndCarState_PushEvent(r, 0x50000, 256);
  else if ((lost & 0x7F) != 0)
    SndCarState_PushEvent(r, 0x60000, 256);
  // Losing both of bits 0-1 or both of bits 2-3 sets cannotRun, which stays set until PitBoxArrive
  // or a reset.
  if ((bits & 3) == 0 || (bits & 0xC) == 0) r->cannotRun = 1;
  r->status = bits;
}

void SndCarRecord_Damage(SndCarRecord* r, int bits) { r->damage |= bits; }

void SndCarRecord_Retired(SndCarRecord* r, int value, int now) {
  r->retiredValue = value;
  r->retiredAt = now;
}

void SndCarRecord_PitLaneEnter(SndCarRecord* r, int value) {
  r->pitState = 1;
  r->pitEntryValue = value;
}

void SndCarRecord_PitStopStart(SndCarRecord* r) { r->pitState = 2; }

void SndCarRecord_PitStopTime(SndCarRecord* r, int t) {
  r->pitState = 3;
  r->stopTime = t;
  // PitLaneExit later overwrites this slot whole when it logs the visit.
  r->pitHistory[r->pitCount & 3].stopTime = t;
}

void SndCarRecord_PitBoxArrive(SndCarRecord* r) {
  r->pitState = 4;
  r->soundZone = 0;
  // Counting the visit here leaves pitState 4, so PitLaneExit does not log it a second time.
  ++r->pitCount;
  r->status = 127;
  r->cannotRun = 0;
  for (int k = 0; k < 4; ++k) r->wheelClass[k] = r->wheelOff[k] = 0;
}

void SndCarRecord_PitLaneExit(SndCarRecord* r, int now) {
  // Only exits from state 1 (no stop, stopTime 0) or 3 (timed stop) are logged.
  if (r->pitState == 1 || r->pitState == 3) {
    r->pitHistory[r->pitCount & 3] = SndPitVisit{r->pitEntryValue, now, r->pitState == 3 ? r->stopTime : 0, r->laps};
    ++r->pitCount;
  }
  r->pitState = 0;
}

void SndCarState_PushEvent(SndCarRecord* r, int kind, int parameter) {
  // The 0x60000 kind enters the ring once per race, until ResetForRace clears warningPushed; the
  // ring keeps the last four events.
  if (kind == 0x60000) {
    if (r->warningPushed) return;
    r->warningPushed = 1;
  }
  r->events[r->eventIndex & 3] = SndCarEvent{kind, parameter};
  r->eventIndex = (r->eventIndex + 1) & 3;
}

bool SndCarRecord_IsOut(const SndCarRecord* r) { return r->cannotRun != 0; }

int SndCarRecord_MissingParts(const SndCarRecord* r) { return ~r->status & 0x7F; }

int SndCarRecord_PlannedStop(const SndCarRecord* r) {
  // Returns the 1-based index of the planned stop whose lap is the next one.
  const int n = r->plannedStops < 4 ? r->plannedStops : 4;
  for (int i = 0; i < n; ++i)
    if (r->laps + 1 == r->plannedLap[i]) return i + 1;
  return 0;
}

bool SndCarRecord_HasWetSetting(const SndCarRecord* r) { return r->param == 2; }

int SndCarRecord_Distance(const SndCarRecord* a, const SndCarRecord* b, int lapLength) {
  int d = a->state.lapDistance - b->state.lapDistance;
  if (d < 0) d = -d;
  const int other = lapLength - d;
  // Example: lapLength 1000, distances 50 and 950 give d 900 and other 100, so 100; when d exceeds
  // lapLength, other is negative and d is returned.
  return other >= 0 && other < d ? other : d;
}
