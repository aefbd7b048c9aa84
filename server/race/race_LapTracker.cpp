/*
 * Counts and times a car's laps from timing-line events, and saves, restores and hashes the
 * tracker's words. OnTimingLine is the registered "lap" handler. Its state field moves to 0 at
 * "sf", 1 at "i1" and 2 at "i2", and only a forward "sf" met in state 2 completes a lap through
 * the server. CompleteLap and MarkStart reach the clock through the bound car's server, so a
 * tracker without a car does nothing there.
 */
#include "server/race/race_LapTracker.h"

#include "core/text/str_String.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/sv_StateBuffer.h"
#include "server/physics/sv_StateHash.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_Rules.h"
#include "server/race/trk_HandlerRegistry.h"
#include "server/race/vantrasv_Server.h"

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
  // lapFraction is hashed last as a float, after linePoint, unlike its place in TransferState; the
  // car and the order links are left out of the hash.
  const int words[] = {state,   position, raceIndex,       spare,    resultState, laps,    lapStart, lastLap,
                       bestLap, pitTime,  timedLapStarted, wrongWay, sector1,     sector2, sector3,  linePoint};
  for (int w : words) hash.AddInt(w);
  hash.AddFloat(lapFraction);
}

namespace {

// The server of the tracker's car, or null.
vantrasv_Server* ServerOf(const race_LapTracker* t) { return t->car != nullptr ? t->car->Server() : nullptr; }

}  // namespace

void race_LapTracker::RegisterHandler() { trk_HandlerRegistry::Get()->Register("lap", &race_LapTracker::OnTimingLine); }

void race_LapTracker::OnTimingLine(void* context, void* owner, int id, const char* arguments, int value) {
  auto* t = static_cast<race_LapTracker*>(context);
  vantrasv_Server* server = t != nullptr ? ServerOf(t) : nullptr;
  if (server == nullptr || arguments == nullptr) return;
  race_Rules& rules = server->Rules();
  // A controller of -2 skips the server's sector-time calls below, but its laps still complete.
  const bool ghost = t->car->Controller() == -2;
  if (Str_CompareNoCase(arguments, "sf") == 0) {
    rules.SectorEvent(t, 0, value);
    const ai_Tracking* record = t->car->Tracking();
    // A player's car (controller 0 or more) driven by the autopilot completes no lap at the line;
    // the sector monitor has already been told of the crossing.
    const bool computerForPlayer = record != nullptr && record->state == ai_Tracking::kAutopilot && t->car->Controller() >= 0;
    // Only a forward crossing after "i2" (state 2) counts; a backward pass or a repeated "sf"
    // leaves the state as it was.
    if (value != 1 || t->state != 2 || computerForPlayer) return;
    const int now = server->ClockMs();
    if (!ghost) server->SectorTime3(t);
    const race_GrandPrix* g = server->RaceState().grandPrix;
    // On a race's first crossing (no laps yet), the lap clock keeps what MarkStart set at the
    // green light, so the run from the grid is not timed as a lap.
    const bool raceStartLap = t->laps <= 0 && g != nullptr && g->kind == race_GrandPrix::kRace;
    if (!raceStartLap) {
      // lapStart 0 means no lap was started, so the first timed crossing only sets lapStart; with
      // lapStart 61000 and now 143500, lastLap becomes 82500 ms.
      if (t->lapStart != 0) t->lastLap = now - t->lapStart;
      t->lapStart = now;
    }
    server->OnLapCompleted(t);
    t->state = 0;
    t->linePoint = server->TrackState().startFinishPoint;
    if (t->laps >= 2) t->car->CloseLapRatio();
  } else if (Str_CompareNoCase(arguments, "i1") == 0) {
    rules.SectorEvent(t, 1, value);
    // "i1" counts only straight after "sf" (state 0), and "i2" only straight after "i1", so the
    // sectors must be passed in order.
    if (value == 1 && t->state == 0) {
      t->state = 1;
      if (!ghost) server->SectorTime1(t);
    }
  } else if (Str_CompareNoCase(arguments, "i2") == 0) {
    rules.SectorEvent(t, 2, value);
    if (value == 1 && t->state == 1) {
      t->state = 2;
      if (!ghost) server->SectorTime2(t);
    }
  }
}

void race_LapTracker::CompleteLap(int advance) {
  vantrasv_Server* server = ServerOf(this);
  if (server == nullptr) return;
  if (advance) {
    if (state == 2) ++laps;
    state = 0;
    lapStart = server->ClockMs();
    const race_GrandPrix* g = server->RaceState().grandPrix;
    // Kinds 1 to 6 (practice, qualifying, warm-up) lift a car still on lap 0 to lap 1.
    if (laps == 0 && g != nullptr && g->kind >= 1 && g->kind <= 6) laps = 1;
  }
  server->SendLapTime(this);
}

void race_LapTracker::MarkStart() {
  if (car == nullptr) return;
  if (ai_Tracking* record = car->Tracking()) record->MarkStartTime();
  vantrasv_Server* server = ServerOf(this);
  const race_GrandPrix* g = server != nullptr ? server->RaceState().grandPrix : nullptr;
  // Only a race restarts the lap clock here; other kinds keep the lapStart they had.
  if (g != nullptr && g->kind == race_GrandPrix::kRace) lapStart = server->ClockMs();
}

void race_LapTracker::TransferState(sv_StateBuffer& buffer) {
  buffer.Field(state);
  buffer.Field(position);
  buffer.Field(raceIndex);
  buffer.Field(spare);
  buffer.Field(resultState);
  buffer.Field(laps);
  buffer.Field(lapStart);
  buffer.Field(lastLap);
  buffer.Field(bestLap);
  buffer.Field(pitTime);
  buffer.Field(timedLapStarted);
  buffer.Field(wrongWay);
  buffer.Field(sector1);
  buffer.Field(sector2);
  buffer.Field(sector3);
  buffer.Field(lapFraction);
  buffer.Field(linePoint);
  buffer.Field(car);
  buffer.Field(aheadInRace);
  buffer.Field(behindInRace);
  buffer.Field(aheadOnRoad);
  buffer.Field(behindOnRoad);
}
