// The race server's lap timing: the track progress of every car along the racing line
// with the timing and driver events it fires, the sector times, the lap handler with
// its best laps, winner, finishers and chequered flag, and the classification's points
// and messages.
#include <algorithm>
#include <cstring>

#include "core/system/sys_Application.h"
#include "server/ai/ai_Tracking.h"
#include "server/net/net_Message.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/info_TeamList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"
#include "server/race/race_Rules.h"
#include "server/race/sv_QualScreens.h"
#include "server/race/trk_EventList.h"
#include "server/race/sv_GhostLapStore.h"
#include "server/race/ta_RunRecord.h"
#include "server/race/vantrasv_Server.h"
#include "hud/screens/scr_SessionPause.h"

namespace {

// The coarse walk's stride, and how far a tracker's own point may move in one step.
constexpr int kCoarseStride = 50;
// The window round the start/finish point in which the walk is fine, node by node.
constexpr int kFineWindow = 800;
// The pit curves' walk: at most this many nodes a step.
constexpr int kPitWalk = 3;

// Whether the car at p is past node i: the flat scalar product of node minus car and
// the node's step along the curve is negative. The last node of an open curve takes
// the step that leads to it.
bool PastNode(const crv_Curve& line, int i, const Vec4& p) {
  const int n = line.PointCount();
  const Vec4& a = line.Point(i);
  float sx, sz;
  if (i + 1 < n || line.IsClosed()) {
    const Vec4& b = line.Point(i + 1 < n ? i + 1 : 0);
    sx = b.x - a.x;
    sz = b.z - a.z;
  } else {
    if (n < 2) return false;
    const Vec4& b = line.Point(i - 1);
    sx = a.x - b.x;
    sz = a.z - b.z;
  }
  const float dx = a.x - p.x, dz = a.z - p.z;
  return dx * sx + dz * sz < 0.0f;
}

// Fires the events of nodes from (inclusive) to to (exclusive) with value 1.
void FireRange(const trk_EventList* events, race_LapTracker* tracker, int from, int to) {
  if (events == nullptr) return;
  for (int i = from; i < to; ++i) events->Fire(tracker, i, 1);
}

// The walk of a point along a curve, keeping it on the last node the car has passed:
// first in strides of stride nodes while the car is past the node a stride ahead (the
// coarse walk; stride 1 is the fine walk), then node by node, forward while the car is
// past the next node (round the end only on a closed curve), else back while it is not
// past its own. At most limit nodes forward. The events of the nodes passed forward are
// fired, on both sides of the end when the step wraps.
int WalkCurve(const crv_Curve& line, int point, const Vec4& p, const trk_EventList* events, race_LapTracker* tracker,
              int limit, int stride) {
  const int n = line.PointCount();
  const bool closed = line.IsClosed();
  const auto ahead = [&](int q, int k, int& out) {
    int next = q + k;
    if (next >= n) {
      if (!closed) return false;
      next -= n;
    }
    out = next;
    return true;
  };
  int q = point;
  int moved = 0;
  if (stride > 1) {
    for (int next = 0; moved + stride <= limit && ahead(q, stride, next) && PastNode(line, next, p); moved += stride) q = next;
  }
  for (int next = 0; moved < limit && ahead(q, 1, next) && PastNode(line, next, p); ++moved) q = next;
  if (moved > 0) {
    // mend: a step that wrapped past the last node fired nothing, so the events on the
    // last nodes (the start/finish line among them when it sits there) were lost. The
    // nodes passed are fired on both sides of the end.
    if (q > point) {
      FireRange(events, tracker, point, q);
    } else {
      FireRange(events, tracker, point, n);
      FireRange(events, tracker, 0, q);
    }
    return q;
  }
  // Back, stride by stride and then node by node, while the car is not past the node.
  for (int back = 0; back < n && !PastNode(line, q, p); back += stride) {
    int previous = q - stride;
    if (previous < 0) {
      if (!closed) break;
      previous += n;
    }
    if (stride > 1 && PastNode(line, previous, p)) break;
    q = previous;
  }
  for (int back = 0; back < n && !PastNode(line, q, p); ++back) {
    int previous = q - 1;
    if (previous < 0) {
      if (!closed) break;
      previous = n - 1;
    }
    q = previous;
  }
  return q;
}

// The event list of the garage entry curve of that name ("pitin<n>"), or null when the
// track has no such curve.
const trk_EventList* GarageEntryEvents(const sv_TrackState& track, const char* name) {
  for (const trk_EventList* list : track.pitInEvents) {
    const auto* curve = static_cast<const crv_Curve*>(list->Owner());
    if (curve != nullptr && std::strcmp(curve->GetName(), name) == 0) return list;
  }
  return nullptr;
}

bool WithinFineWindow(int point, int startFinish, int n) {
  int d = point - startFinish;
  if (d > n / 2) d -= n;
  if (d < -n / 2) d += n;
  return d >= -kFineWindow && d <= kFineWindow;
}

}  // namespace

// ---- Track progress ----------------------------------------------------------------

void vantrasv_Server::TrackProgress() {
  sv_RaceState& state = *m_pRaceState;
  sv_TrackState& track = *m_pTrackState;
  const crv_Curve* line = track.racingLine;
  state.roadOrder.clear();
  if (line == nullptr || line->PointCount() == 0) return;
  const int n = line->PointCount();
  for (race_LapTracker* tracker : state.lapTrackers) {
    vantrasv_CarDynamics* car = tracker->car;
    ai_Tracking* record = car != nullptr ? car->Tracking() : nullptr;
    if (record == nullptr) continue;
    // A player's car that the computer drives home while the session closes.
    if (state.sessionOver && record->state == ai_Tracking::kAutopilot && car->Controller() >= 0) continue;
    const Vec4& p = car->Position();
    const int index = car->Entry() != nullptr ? car->Entry()->carIndex : 0;

    // 1. The driver's racing-line point, unless it drives on the pit lane's curve.
    if (record->damage != 3) {
      int point = record->linePoint;
      if (point < 0 || point >= n) {
        // A full search; the driver's section follows the point it finds.
        record->SetLinePoint(line->NearestPoint(p));
        point = record->linePoint;
        m_PointSearchTime[index] = Clock();
      } else if (WithinFineWindow(point, track.startFinishPoint, n)) {
        point = WalkCurve(*line, point, p, track.racingLineEvents, tracker, n, 1);
      } else {
        // Away from the line the walk strides; after it the point counts as searched.
        point = WalkCurve(*line, point, p, track.racingLineEvents, tracker, n, kCoarseStride);
        m_PointSearchTime[index] = Clock();
      }
      record->linePoint = point;
    }

    // 2. The pit lane and the pit box's curve.
    if (const crv_Curve* pitLane = track.pitLane) {
      if (record->onPitLane) {
        if (record->pitLanePoint < 0 || record->pitLanePoint >= pitLane->PointCount())
          record->pitLanePoint = pitLane->NearestPoint(p);
        else
          record->pitLanePoint = WalkCurve(*pitLane, record->pitLanePoint, p, track.pitLaneEvents, tracker, kPitWalk, 1);
      } else {
        record->pitLanePoint = -1;
      }
      // mend: the box's curve was taken as the (boxLane - 1)th garage entry of the track,
      // and boxLane is only a 0/1 mark, so every car walked the first garage's curve and
      // heard its events: a car of another garage stopped at the wrong place or not at
      // all. Each car walks the curve of its own garage entry (its third path name).
      const trk_EventList* boxEvents = record->boxLane != 0 ? GarageEntryEvents(track, record->pathNames[2]) : nullptr;
      if (boxEvents != nullptr) {
        const crv_Curve* box = static_cast<const crv_Curve*>(boxEvents->Owner());
        if (box != nullptr && box->PointCount() > 0) {
          if (record->pitInPoint < 0 || record->pitInPoint >= box->PointCount())
            record->pitInPoint = box->NearestPoint(p);
          else
            record->pitInPoint = WalkCurve(*box, record->pitInPoint, p, boxEvents, tracker, kPitWalk, 1);
        }
      }
      if (record->stopReached && !record->boxed) PitStopArrive(tracker);
    }

    // mend: boxed stayed set after a stop, so a car's second stop of a race was never
    // served and the car stood in its box for good. Once the car no longer stands at its
    // stop (the stop is over and it has driven off) its box is clear for the next one.
    if (!record->stopReached) record->boxed = 0;

    // 3. The road order.
    state.roadOrder.push_back({record->linePoint, tracker});

    // 4. The tracker's own point and its fraction of the lap.
    if (tracker->linePoint < 0 || tracker->linePoint >= n) {
      tracker->linePoint = record->linePoint;
    } else {
      tracker->linePoint = WalkCurve(*line, tracker->linePoint, p, nullptr, tracker, kCoarseStride, 1);
    }
    tracker->lapFraction = state.LapFraction(tracker->linePoint, track.startFinishPoint, n);
  }
  if (!state.sessionOver) {
    state.UpdateRoadOrder();
    state.UpdateRunningOrder(track.startFinishPoint, n);
  }
}

// ---- Sector times --------------------------------------------------------------------

void vantrasv_Server::SectorTime1(race_LapTracker* t) {
  const int now = ClockMs();
  sv_RaceState& state = *m_pRaceState;
  if (state.timeAttack != nullptr) {
    state.splits[0] = now - t->lapStart;
    state.timeAttack->split1 = state.splits[0];
    return;
  }
  t->sector1 = now - t->lapStart;
  if (state.bestSectors[0] == -999.0f) state.bestSectors[0] = static_cast<float>(t->sector1);
  SendSectorTime(t, 0);
  state.bestSectors[0] = std::min(state.bestSectors[0], static_cast<float>(t->sector1));
  scr_SessionPause::RefreshAll();
}

void vantrasv_Server::SectorTime2(race_LapTracker* t) {
  const int now = ClockMs();
  sv_RaceState& state = *m_pRaceState;
  if (state.timeAttack != nullptr) {
    state.splits[1] = now - t->lapStart;
    state.timeAttack->split2 = state.splits[1];
    return;
  }
  if (t->sector1 == -999) return;
  t->sector2 = now - (t->sector1 + t->lapStart);
  if (state.bestSectors[1] == -999.0f) state.bestSectors[1] = static_cast<float>(t->sector2);
  SendSectorTime(t, 1);
  state.bestSectors[1] = std::min(state.bestSectors[1], static_cast<float>(t->sector2));
}

void vantrasv_Server::SectorTime3(race_LapTracker* t) {
  const int now = ClockMs();
  sv_RaceState& state = *m_pRaceState;
  if (state.timeAttack != nullptr) return;
  if (t->sector1 == -999 || t->sector2 == -999) return;
  t->sector3 = now - t->sector2 - t->lapStart - t->sector1;
  if (state.bestSectors[2] == -999.0f) state.bestSectors[2] = static_cast<float>(t->sector3);
  SendSectorTime(t, 2);
  state.bestSectors[2] = std::min(state.bestSectors[2], static_cast<float>(t->sector3));
}

void vantrasv_Server::SendSectorTime(race_LapTracker* t, int index) {
  const int time = index == 0 ? t->sector1 : index == 1 ? t->sector2 : t->sector3;
  const int best = static_cast<int>(m_pRaceState->bestSectors[index]);
  const int carId = t->car != nullptr ? t->car->ObjectIndex() : -1;
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_SectorTime);
    area->WriteInt(carId);
    area->WriteInt(index);
    area->WriteInt(time);
    area->WriteInt(best);
    area->End();
  }
}

void vantrasv_Server::SendLapTime(const race_LapTracker* t) {
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_LapTime);
    area->WriteInt(t->car != nullptr ? t->car->ObjectIndex() : -1);
    area->WriteInt(t->lapStart);
    area->WriteInt(t->laps);
    area->End();
  }
}

void vantrasv_Server::SendLapInfo(const race_LapTracker* t) {
  const auto idOf = [](const race_LapTracker* other) {
    return other != nullptr && other->car != nullptr ? other->car->ObjectIndex() : -1;
  };
  for (int c = 0; c < MaxClients(); ++c) {
    net_Message* area = ClientArea(c);
    if (area == nullptr) continue;
    area->Begin();
    area->WriteType(msg_LapInfo);
    area->WriteInt(idOf(t));
    area->WriteInt(t->lapStart);
    area->WriteInt(t->lastLap);
    area->WriteInt(t->laps);
    area->WriteInt(idOf(t->aheadInRace));
    area->WriteInt(idOf(t->behindInRace));
    area->End();
  }
}

// ---- The lap handler -----------------------------------------------------------------

void vantrasv_Server::OnLapCompleted(race_LapTracker* t) {
  sv_RaceState& state = *m_pRaceState;
  race_GrandPrix* g = state.grandPrix;
  vantrasv_CarDynamics* car = t->car;
  ai_Tracking* record = car != nullptr ? car->Tracking() : nullptr;
  if (state.timeAttack != nullptr) {
    // 1. Time attack: the ghost follows a player's timed laps, and the run record gets
    // the lap just completed.
    if (car != nullptr && car->PlayerIndex() >= 0 && car->Controller() != -2) {
      sv_GhostLapStore& ghost = *sv_GhostLapStore::Get();
      if (!t->timedLapStarted) {
        t->timedLapStarted = 1;
        ghost.StartTimedLap();
      } else {
        if (state.timeAttack->lapTime == -1) state.timeAttack->lapTime = t->lastLap;
        ghost.LapCompleted(t->lastLap);
      }
    }
  } else if (g != nullptr && record != nullptr && car != nullptr) {
    // 3. The driver's black-flag state and its lap counter.
    m_pRules->UpdateBlackFlagState(t);
    if (record->lapCount < 12 && !state.timeUp) ++record->lapCount;
    // 4. The practice close-down brings the cars home.
    if (state.sessionOver == 1 && (record->phase == 3 || record->phase == 4)) {
      record->StartComputerDriving();
      ++state.overCount;
      state.referenceLap = static_cast<float>(t->lastLap);
    }
    // 5. Best lap.
    const int kind = g->kind;
    if (t->bestLap == 0 || t->lastLap < t->bestLap) {
      if (kind == race_GrandPrix::kRace) {
        if (!state.timeUp) t->bestLap = t->lastLap;
      } else if (!state.timeUp && record->lapCount >= 2 && record->lapCount <= 12) {
        t->bestLap = t->lastLap;
      }
      const bool qualifyingLap = kind == race_GrandPrix::kQualifying && record->lapCount >= 2 &&
                                 record->lapCount <= 12 && !state.timeUp;
      const bool practiceLap = ((kind >= 1 && kind <= 4) || kind == race_GrandPrix::kWarmUp) &&
                               record->lapCount >= 2 && !state.timeUp;
      if ((qualifyingLap || practiceLap) && state.results != nullptr)
        state.results->InsertLap(t, static_cast<float>(t->bestLap));
    }
    // 6. The positions of practice, qualifying and warm-up.
    if (kind >= 1 && kind <= 6 && state.results != nullptr) {
      scr_SessionPause::RefreshAll();
      const int place = state.results->GetPosition(t);
      t->position = place < 0 ? 22 : place;
      if (vantrasv_CarDynamics* first = GetControlledCar(0); first != nullptr && first->Tracker() != nullptr) {
        const int firstPlace = state.results->GetPosition(first->Tracker());
        first->Tracker()->position = firstPlace < 0 ? 22 : firstPlace;
      }
    }
    // 7. By kind.
    if (kind == race_GrandPrix::kQualifying) {
      if (car->PlayerIndex() >= 0 && record->lapCount >= 12) {
        if (car->Controller() >= 0) {
          ScheduleEvent(&vantrasv_Server::OnCarEvent, car->ObjectIndex(), Clock() + 1.0f);
          ScheduleEvent(&vantrasv_Server::OnPlayerCarEvent, car->ObjectIndex(), Clock() + 1.1f);
        }
        m_pQualScreens->SetMode(1);
      }
    } else if (kind == race_GrandPrix::kRace) {
      if (!state.finished && t->laps == g->laps) {
        state.finished = 1;
        state.winner = t;
      }
    }
    if (state.finished && state.results != nullptr) {
      int existed = 0;
      state.results->FinishedEntry(t, g, existed);
      if (!existed) {
        if (car->PlayerIndex() >= 0) ScheduleEvent(&vantrasv_Server::OnCarEvent, car->ObjectIndex(), Clock() + 1.0f);
        const bool gameLeads = (g->gameType == 0 || g->gameType == 7) && t->raceIndex == 0;
        if (state.AllPlayersClassified() || gameLeads) {
          const int winnerId = state.winner != nullptr && state.winner->car != nullptr ? state.winner->car->ObjectIndex() : -1;
          SendChequeredFlag(winnerId);
          if (sys_Application* app = sys_Application::Get()) app->SetPauseAllowed(0);
          ScheduleEvent(&vantrasv_Server::OnRaceOver, 0, Clock() + 5.0f);
        }
      }
      if (g->drivers != nullptr && state.results->Count() == g->drivers->Count() && kind != race_GrandPrix::kTestSession &&
          !state.sessionEnded) {
        state.sessionEnded = 1;
        ScheduleEvent(&vantrasv_Server::OnRaceOver, 0, Clock() + 1.0f);
      }
    }
  }
  // 8, 9.
  if (!state.timeUp) ++t->laps;
  SendLapInfo(t);
}

void vantrasv_Server::SendResults() {
  sv_RaceState& state = *m_pRaceState;
  if (state.results == nullptr) return;
  static constexpr int kPoints[6] = {10, 6, 4, 3, 2, 1};
  const int gameType = state.grandPrix != nullptr ? state.grandPrix->gameType : 0;
  int place = 1;
  for (race_ResultEntry* e : state.results->Classification()) {
    const int points = place <= 6 ? kPoints[place - 1] : 0;
    vantrasv_CarDynamics* car = FindCar(e->carId);
    info_Driver* driver = car != nullptr && car->Tracking() != nullptr ? car->Tracking()->driver : nullptr;
    if (driver != nullptr && (gameType != 7 || place == 1)) {
      driver->lastRacePoints = points;
      driver->seasonPoints += points;
      if (info_Team* team = info_TeamList::Get()->TeamOfDriver(driver)) {
        team->teamLastDriverPoints = points;
        team->teamSeasonPoints += points;
        team->teamWeekendPoints += points;
      }
    }
    if (gameType != 7) {
      std::uint8_t bytes[race_ResultEntry::kBytes];
      e->WriteMessage(bytes);
      for (int c = 0; c < MaxClients(); ++c) {
        net_Message* area = ClientArea(c);
        if (area == nullptr) continue;
        area->Begin();
        area->WriteType(msg_Classification);
        for (int w = 0; w < race_ResultEntry::kBytes; w += 4) {
          area->WriteInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[w]) |
                                                   static_cast<std::uint32_t>(bytes[w + 1]) << 8 |
                                                   static_cast<std::uint32_t>(bytes[w + 2]) << 16 |
                                                   static_cast<std::uint32_t>(bytes[w + 3]) << 24));
        }
        area->End();
      }
    }
    ++place;
  }
}

void vantrasv_Server::SendShowClassification(int) { SendToAll(msg_ShowClassification); }
