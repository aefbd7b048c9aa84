/*
 * Releases what the track load allocated into the track state.
 */
#include "server/race/sv_TrackState.h"

#include "server/race/trk_EventList.h"
#include "server/race/trk_GridPositions.h"

sv_TrackState::~sv_TrackState() { Clear(); }

// Deletes the owned lists and position sets; the curves are only forgotten. Resetting the points
// to -1 makes Clear safe to repeat, as the destructor does after it.
void sv_TrackState::Clear() {
  delete gridPositions;
  gridPositions = nullptr;
  delete pitPositions;
  pitPositions = nullptr;
  delete racingLineEvents;
  racingLineEvents = nullptr;
  delete pitLaneEvents;
  pitLaneEvents = nullptr;
  for (trk_EventList* list : pitInEvents) delete list;
  // Swapping with an empty vector releases the storage, not just the size.
  std::vector<trk_EventList*>().swap(pitInEvents);
  for (trk_EventList* list : warmupEvents) delete list;
  std::vector<trk_EventList*>().swap(warmupEvents);
  stateMarkers.Free();
  curveSet = nullptr;
  racingLine = innerLine = outerLine = pitLane = nullptr;
  startFinishPoint = -1;
  pitExitPoint = -1;
}
