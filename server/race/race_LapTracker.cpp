#include "server/race/race_LapTracker.h"

#include "server/physics/sv_StateHash.h"

race_LapTracker::race_LapTracker() : pitTime(0), car(nullptr) { Reset(); }

void race_LapTracker::Reset() {
  state = 2;
  position = 22;
  raceIndex = 0;
  spare = 0;
  resultState = -1;
  laps = 0;
  lapStart = 0;
  lastLap = 0;
  bestLap = 0;
  timedLapStarted = 0;
  wrongWay = 0;
  sector1 = sector2 = sector3 = -999;
  lapFraction = -1.0f;
  linePoint = -1;
  aheadInRace = nullptr;
  behindInRace = nullptr;
  aheadOnRoad = this;
  behindOnRoad = this;
}

void race_LapTracker::HashState(sv_StateHash& hash) const {
  const int words[] = {state,   position, raceIndex,       spare,    resultState, laps,    lapStart, lastLap,
                       bestLap, pitTime,  timedLapStarted, wrongWay, sector1,     sector2, sector3,  linePoint};
  for (int w : words) hash.AddInt(w);
  hash.AddFloat(lapFraction);
}
