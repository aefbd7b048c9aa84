// The race server's track data: the track's curve set and the curves it drives by (the
// racing line, the road's inner and outer edges, the pit lane), the start/finish and
// pit-exit points, the event lists that steer the computer drivers and time the laps,
// the computer drivers' state markers, and the grid and pit position sets. One per
// server; the track load fills it.
#pragma once

#include <vector>

#include "server/ai/ai_StateMarkers.h"

class crv_Curve;
class crv_CurveSet;
class trk_EventList;
class trk_GridPositions;

struct sv_TrackState {
  sv_TrackState() = default;
  // Destroys the position sets, the event lists and the state markers.
  ~sv_TrackState();
  sv_TrackState(const sv_TrackState&) = delete;
  sv_TrackState& operator=(const sv_TrackState&) = delete;

  // Everything loaded goes: the lists, the markers, the position sets; the curves are
  // forgotten (the set is the curve cache's).
  void Clear();

  crv_CurveSet* curveSet = nullptr;  // from the curve-set cache
  crv_Curve* racingLine = nullptr;   // "racingline", else "raceline"
  crv_Curve* innerLine = nullptr;    // cleared once the markers are built
  crv_Curve* outerLine = nullptr;
  crv_Curve* pitLane = nullptr;      // "pitlane"
  int startFinishPoint = -1;         // the racing-line point of "lap sf"
  int pitExitPoint = -1;             // the racing-line point nearest the pit exit
  trk_EventList* racingLineEvents = nullptr;
  trk_EventList* pitLaneEvents = nullptr;
  std::vector<trk_EventList*> pitInEvents;   // one per pit-entry curve "pitin<n>"
  std::vector<trk_EventList*> warmupEvents;  // one per warm-up curve "warmup<n>"
  ai_StateMarkers stateMarkers;
  trk_GridPositions* gridPositions = nullptr;  // set "grid"
  trk_GridPositions* pitPositions = nullptr;   // set "pits"
};
