#include "server/race/race_GrandPrix.h"

#include "server/race/race_DriverList.h"

race_GrandPrix::race_GrandPrix(info_Track* onTrack, race_DriverList* list, int lapCount, int type, int sessionKind)
    : valid(1),
      madeLocally(1),
      track(onTrack),
      drivers(list),
      kind(sessionKind),
      gameType(type),
      laps(lapCount),
      players(1),
      startTime(sessionKind == kRace ? 0.0f : 1.0f),
      spareFlag(1),
      spareTime(180.0f) {}

race_GrandPrix::~race_GrandPrix() { delete drivers; }
