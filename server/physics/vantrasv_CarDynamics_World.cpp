// What the car asks of the world around it: its server (object table, simulator, race
// and track state, the session's generator, the race-control calls), its driver record
// and lap tracker, the weather, the instant replay and the in-race display. A car with
// no server (made but not yet in a session) sees no race: no generator, no racing line,
// no track record, and nothing to report to.
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/physics/vantrasv_CarDynamics_local.h"

#include "core/system/Options.h"
#include "core/system/Region.h"
#include "hud/display/hud_DisplayMode.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/sv_Piece.h"
#include "server/race/info_Track.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/vantrasv_Server.h"
#include "world/weather/wx_Profiles.h"
#include "world/weather/wx_Weather.h"

using namespace car;

namespace {

// Session kinds and game types the car acts on.
constexpr int kKindRace = 7;

}  // namespace

// Null when the car has no server, and RaceStarted, TrackFuelPerLap and RacePosition then give
// their answers for a car outside any race.
const race_GrandPrix* vantrasv_CarDynamics::GrandPrix() const {
  return m_pServer != nullptr ? m_pServer->RaceState().grandPrix : nullptr;
}

// Zero without a server; CheckFailures goes on to random failures only while this word is zero.
int vantrasv_CarDynamics::RaceFlagWord() const { return m_pServer != nullptr ? m_pServer->RaceState().raceFlag : 0; }

// Without a driver record the car is never in autopilot, so CheckFailures and ManagePieces still
// run for it.
bool vantrasv_CarDynamics::InAutopilot() const {
  return m_pTracking != nullptr && m_pTracking->state == ai_Tracking::kAutopilot;
}

// Unlike InAutopilot, a missing driver record answers true here rather than false.
bool vantrasv_CarDynamics::ComputerRacing() const {
  return m_pTracking == nullptr || m_pTracking->state == ai_Tracking::kRacing;
}

// The timer lives in the driver record, not in the car, so it is dropped without a record and
// TransferState does not carry it.
void vantrasv_CarDynamics::SetSpinTimer(float seconds) {
  if (m_pTracking != nullptr) m_pTracking->spinTimer = seconds;
}

// Returns true and takes one fixed decrement while the timer is positive; the negated test also
// reads a NaN timer as run down. The timer can end just below zero, and the next call then returns
// false.
bool vantrasv_CarDynamics::RunDownSpinTimer() {
  if (m_pTracking == nullptr || !(m_pTracking->spinTimer > 0.0f)) return false;
  m_pTracking->spinTimer -= 0.0005f;
  return true;
}

void vantrasv_CarDynamics::StoreSlipstream(float s) {
  if (m_pTracking != nullptr) m_pTracking->slipstream = s;
}

void vantrasv_CarDynamics::MarkOffMesh() {
  if (m_pTracking != nullptr) m_pTracking->offMesh = 1;
}

// With no grand prix the race counts as started; otherwise the server clock must be strictly past
// the start time.
bool vantrasv_CarDynamics::RaceStarted() const {
  const race_GrandPrix* gp = GrandPrix();
  return gp == nullptr || m_pServer->Clock() > gp->startTime;
}

// Returns false and leaves unit untouched when there is no server to own the generator, so callers
// must check the result before reading unit.
bool vantrasv_CarDynamics::DrawUnit(float& unit) {
  if (m_pServer == nullptr) return false;
  unit = m_pServer->Random().Unit();
  return true;
}

// Zero both when there is no grand prix and when the grand prix has no track.
float vantrasv_CarDynamics::TrackFuelPerLap() const {
  const race_GrandPrix* gp = GrandPrix();
  return gp != nullptr && gp->track != nullptr ? gp->track->FuelPerLap : 0.0f;
}

// Passes the car itself to the server; without a server the report is dropped.
void vantrasv_CarDynamics::ReportBroken() {
  if (m_pServer != nullptr) m_pServer->CarBroken(this);
}

void vantrasv_CarDynamics::ReportStall() {
  // In the hardest region's two top skill levels a stall ends a player's race.
  if (g_Region != 2 || g_Options.skillLevel < 2 || m_PlayerIndex < 0) return;
  ReportBroken();
  // Kind 7 is written only if no kind is recorded yet, and CheckFailures never overwrites a
  // recorded 7, so a stall stays the recorded failure.
  if (m_pTracking != nullptr && m_pTracking->failureKind == 0) m_pTracking->failureKind = 7;
}

// A race session takes the tracker's race index as is; any other session takes position minus one,
// so position 3 gives 2. Zero comes back when there is no tracker.
int vantrasv_CarDynamics::RacePosition() const {
  if (m_pTracker == nullptr) return 0;
  const race_GrandPrix* gp = GrandPrix();
  if (gp != nullptr && gp->kind == kKindRace) return m_pTracker->raceIndex;
  return m_pTracker->position - 1;
}

// A ghost never returns -1: with no line or no nearest point it falls back to point 0. Any other
// car takes the point from its driver record, or -1 without one.
int vantrasv_CarDynamics::RacingLineIndex() const {
  if (m_Controller == -2) {
    // A ghost follows no driver record: the line point nearest it.
    const crv_Curve* line = m_pServer != nullptr ? m_pServer->RacingLine() : nullptr;
    const int nearest = line != nullptr ? line->NearestPoint(Block().position) : -1;
    return nearest < 0 ? 0 : nearest;
  }
  return m_pTracking != nullptr ? m_pTracking->linePoint : -1;
}

// Fails and leaves out untouched when the line, the record or a point index within the line is
// missing; unlike RacingLineIndex it never searches for a nearest point.
bool vantrasv_CarDynamics::RacingLinePoint(Vec4& out) const {
  const crv_Curve* line = m_pServer != nullptr ? m_pServer->RacingLine() : nullptr;
  const int point = m_pTracking != nullptr ? m_pTracking->linePoint : -1;
  if (line == nullptr || point < 0 || point >= line->PointCount()) return false;
  out = line->Point(point);
  return true;
}

// Null with no tracker or no car ahead, and also when the ahead link leads back to this car.
const vantrasv_CarDynamics* vantrasv_CarDynamics::CarAhead() const {
  if (m_pTracker == nullptr || m_pTracker->aheadInRace == nullptr) return nullptr;
  const vantrasv_CarDynamics* ahead = m_pTracker->aheadInRace->car;
  return ahead != this ? ahead : nullptr;
}

// In the world only when the table slot at the piece's index holds this very piece; a slot holding
// another object makes the piece neither in the world nor free (see ObjectSlotFree).
bool vantrasv_CarDynamics::PieceInWorld(int piece) const {
  const sv_Piece* p = m_pPieces[piece];
  return m_pServer != nullptr && p != nullptr && m_pServer->GetObject(p->ObjectIndex()) == p;
}

// ManagePieces enters a present piece only when this is true, so a piece is never written over
// another object's slot.
bool vantrasv_CarDynamics::ObjectSlotFree(int piece) const {
  const sv_Piece* p = m_pPieces[piece];
  return m_pServer != nullptr && p != nullptr && m_pServer->GetObject(p->ObjectIndex()) == nullptr;
}

// Sets both the table slot and the simulator; broadphase membership is left to the callers.
void vantrasv_CarDynamics::EnterWorld(int piece) {
  sv_Piece* p = m_pPieces[piece];
  if (m_pServer == nullptr || p == nullptr) return;
  m_pServer->SetObject(p->ObjectIndex(), p);
  m_pServer->Simulator().AddObject(p);
}

// Undoes EnterWorld in reverse order, simulator first and table slot second; broadphase removal is
// left to callers such as ClearLostPieces and RemovePieces.
void vantrasv_CarDynamics::LeaveWorld(int piece) {
  sv_Piece* p = m_pPieces[piece];
  if (m_pServer == nullptr || p == nullptr) return;
  m_pServer->Simulator().RemoveObject(p);
  m_pServer->ClearObject(p->ObjectIndex());
}

void vantrasv_CarDynamics::SchedulePieceRebuild() {
  if (m_pServer != nullptr) m_pServer->SchedulePieceRebuild(this);
}

// onPitLane is set on every call, but the entry itself runs once per visit: inPitLane returns
// early here and is set only at the end of a granted entry. A refusal code left from an earlier
// call also stops it, since nothing in this method clears the code.
void vantrasv_CarDynamics::PitLaneEntry(int wheel) {
  ai_Tracking* record = m_pTracking;
  if (record == nullptr) return;
  record->onPitLane = 1;
  if (record->inPitLane == 1) return;
  const bool human = m_PlayerIndex >= 0;
  if (human) sv_ReplayRecorder::Get()->Restart();
  // Unless all four low bits of m_Attached are set the entry is refused with code 2, which code 1
  // below replaces if the car also fails the direction or session test.
  if ((m_Attached & 0xF) != 0xF) m_PitEntryRefusal = 2;
  const sv_CarStateBlock& b = Block();
  // Forward means a positive velocity component along the body's third axis, so a car standing
  // still or reversing is refused.
  const bool forward = Dot(Row(b.rotation, 2), b.velocity) > 0.0f;
  const race_GrandPrix* gp = GrandPrix();
  const bool timeAttack = gp != nullptr && race_GrandPrix::IsTimeAttack(gp->kind);
  // A refusal marks this wheel's surface code 1 and returns before the driver record changes, so
  // the record never enters the pit-lane state.
  if (!forward || timeAttack || (gp != nullptr && gp->spareFlag >= 2)) {
    m_SurfaceCode[wheel] = 1;
    m_PitEntryRefusal = 1;
    return;
  }
  if (m_PitEntryRefusal != 0) return;
  if (human) {
    hud_DisplayMode::Get()->SetMode(0);
    m_Running = 1;
  }
  if (m_pServer != nullptr) m_pServer->SendPitLaneEnter(ObjectIndex(), 0);
  // A ghost skips the record's own entry call but still gets the state fields set below.
  if (m_Controller != -2) record->EnterPitLane();
  record->phase = 4;
  record->state = ai_Tracking::kPitLane;
  record->laneEntered = 1;
  m_PitExitState = 0;
  record->SetPitRequest(1);
  record->inPitLane = 1;
}

// The broadcast and record change happen only from the pit-lane or leaving-garage states, but both
// lane flags are always cleared, so the next entry is no longer stopped by inPitLane.
void vantrasv_CarDynamics::PitLaneExit(int wheel) {
  static_cast<void>(wheel);
  ai_Tracking* record = m_pTracking;
  if (record == nullptr) return;
  if (record->state == ai_Tracking::kPitLane || record->state == ai_Tracking::kLeavingGarage) {
    if (m_pServer != nullptr) m_pServer->SendPitLaneLeave(ObjectIndex());
    if (m_Controller != -2) record->ExitPitLane();
    if (m_PlayerIndex >= 0) {
      hud_DisplayMode::Get()->SetMode(2);
      sv_ReplayRecorder::Get()->Restart();
    }
    record->phase = 0;
    record->laneEntered = 0;
  }
  const sv_CarStateBlock& b = Block();
  // Leaving while not moving forward sets exit state 1; otherwise the state keeps its value.
  if (!(Dot(Row(b.rotation, 2), b.velocity) > 0.0f)) m_PitExitState = 1;
  record->inPitLane = 0;
  record->onPitLane = 0;
}

// Aims the body's z axis along the flat step to the next point; when that step has zero length,
// the step toward the previous point is negated, and if that too is zero the car faces world +z.
bool vantrasv_CarDynamics::PlaceOnLine(const crv_Curve& line, int point) {
  if (m_pServer == nullptr || point < 0 || point >= line.PointCount()) return false;
  const Vec4& p = line.Point(point);
  const int triangle = m_pServer->GetPolygon(p.x, p.z);
  // Facing along the line, upright.
  Vec4 z = line.FlatDelta(point, 1);
  float length = Length(z);
  if (!(length > 0.0f)) {
    z = line.FlatDelta(point, -1);
    z = {-z.x, 0.0f, -z.z, 0.0f};
    length = Length(z);
  }
  z = length > 0.0f ? Scaled(z, 1.0f / length) : Vec4{0.0f, 0.0f, 1.0f, 0.0f};
  // A turn about the vertical only: row 2 is the heading (x, 0, z), row 0 is (z, 0, -x) at right
  // angles to it, row 1 is up. Heading (0, 0, 1) gives the identity.
  Matrix33R rotation{};
  rotation.m[0][0] = z.z;
  rotation.m[0][2] = -z.x;
  rotation.m[1][1] = 1.0f;
  rotation.m[2][0] = z.x;
  rotation.m[2][2] = z.z;
  SetPositionAndOrientation(p, rotation, triangle);
  return true;
}

void vantrasv_CarDynamics::PutBackOnTrack() {
  const crv_Curve* line = m_pServer != nullptr ? m_pServer->RacingLine() : nullptr;
  const int count = line != nullptr ? line->PointCount() : 0;
  m_StrandedTime = 0.0f;
  // Stranded time is cleared even when there is no line to place the car on.
  if (count == 0) return;
  int start = m_pTracking != nullptr ? m_pTracking->linePoint : 0;
  // The search starts from the record's line point, or 0 when there is no record or the point lies
  // outside the line.
  if (start < 0 || start >= count) start = 0;

  // Clearance of a line point: the line distance (the shorter way round) to the nearest
  // other car's point, and whether it lies 20 units from every other simulated body.
  const std::vector<vantrasv_CarDynamics*>& cars = m_pServer->Simulator().Cars();
  const std::vector<sv_Entity*>& objects = m_pServer->Simulator().Objects();
  // Takes the shorter way round the closed lap: on a 100-point line, points 5 and 95 are 90 apart
  // one way, so the gap is 10. With no other car on the line the gap is count.
  auto lineGap = [&](int point) {
    int gap = count;
    for (const vantrasv_CarDynamics* other : cars) {
      if (other == this || other->m_pTracking == nullptr || other->m_pTracking->linePoint < 0) continue;
      int d = point - other->m_pTracking->linePoint;
      if (d < 0) d = -d;
      if (count - d < d) d = count - d;
      if (d < gap) gap = d;
    }
    return gap;
  };
  auto clearOfBodies = [&](int point) {
    const Vec4& p = line->Point(point);
    auto clear = [&p](const Vec4& q) {
      const Vec4 d{q.x - p.x, q.y - p.y, q.z - p.z, 0.0f};
      // 400 is 20 squared, so no square root is needed.
      return Dot(d, d) >= 400.0f;
    };
    for (const vantrasv_CarDynamics* other : cars) {
      if (other != this && !clear(other->Block().position)) return false;
    }
    for (sv_Entity* object : objects) {
      if (object != this && !clear(object->Position())) return false;
    }
    return true;
  };

  // mend: the search stepped back round the line until it found a point 40 points from
  // every car and 20 units from every body, and never ended on a short line or in a
  // packed field. It now looks once round the lap and, failing that, takes the point
  // farthest along the line from the other cars (the first such going back).
  int chosen = -1;
  int best = -1;
  int bestGap = -1;
  for (int k = 0; k < count; ++k) {
    // Walks backwards with wrap-around; from start 2 on a 100-point line the order is 2, 1, 0, 99,
    // 98. The double modulo keeps the index non-negative.
    const int point = ((start - k) % count + count) % count;
    const int gap = lineGap(point);
    if (gap >= 40 && clearOfBodies(point)) {
      chosen = point;
      break;
    }
    // bestGap starts at -1, so the first point examined always becomes the fallback, and with
    // count at least 1 the car is always placed on a valid point.
    if (gap > bestGap) {
      bestGap = gap;
      best = point;
    }
  }
  if (chosen < 0) chosen = best;
  PlaceOnLine(*line, chosen);
  m_StrandedTime = 0.0f;
  if (m_pTracking != nullptr) m_pTracking->CancelPitVisit();
  if (m_Controller >= 0) hud_DisplayMode::Get()->SetMode(2);
}

// Game types 1 and 5 ignore the distance and use PutBackOnTrack. Otherwise the car moves that many
// points from its nearest one, clamped at the line's ends instead of wrapping: from point 95 of
// 100, a distance of 10 ends on 99.
void vantrasv_CarDynamics::MoveAlongCurve(float distance) {
  const race_GrandPrix* gp = GrandPrix();
  if (gp != nullptr && (gp->gameType == 1 || gp->gameType == 5)) {
    PutBackOnTrack();
    return;
  }
  const crv_Curve* line = m_pServer != nullptr ? m_pServer->RacingLine() : nullptr;
  if (line == nullptr || line->PointCount() == 0) return;
  const int nearest = line->NearestPoint(Block().position);
  int point = nearest + Float_ToInt(distance);
  if (point > line->PointCount() - 1) point = line->PointCount() - 1;
  if (point < 0) point = 0;
  PlaceOnLine(*line, point);
}

void vantrasv_CarDynamics::SetAutopilot(int on) {
  on = on != 0 ? 1 : 0;
  // Returns when the state already matches, so a repeated switch-on never overwrites the saved
  // aids and tyre.
  if (on == m_Autopilot) return;
  sim_SetupEntry& entry = *m_pEntry;
  const int second = m_SecondPlayer != 0 ? 1 : 0;
  if (on) {
    // Autopilot drives with controller -1; switching off gives control back to the player index.
    m_Controller = -1;
    m_SavedAbs = g_Options.aids[0 + second] != 0;
    m_SavedAntiWheelspin = g_Options.aids[2 + second] != 0;
    m_SavedAutomatic = g_Options.aids[5 + second] != 0;
    m_SavedHelpSteering = m_HelpSteering;
    m_SavedHelpThrottle = m_HelpThrottle;
    m_SavedHelpBrake = m_HelpBrake;
    SetAids(1, 1, 1);
    SetHelps(0, 0, 0);
    // The current tyre goes to both m_pSavedTyre and the set-up's player tyre slot before a
    // player's car gets the high-grip tyre for the weather at the start. Switching off restores
    // from that slot, and keeps the current tyre when the slot is null.
    m_pSavedTyre = entry.tyre;
    sim_Setup::PlayerTyrePart() = entry.tyre;
    m_Request = m_Gear <= 0 ? 3 : 0;
    if (m_PlayerIndex >= 0) {
      sim_Setup& setup = sim_Setup::Get();
      entry.tyre = &setup.HighGripTyre(WetAtStart() ? sim_Setup::kWet : sim_Setup::kSoft);
    }
  } else {
    m_Controller = m_PlayerIndex;
    SetAids(m_SavedAbs, m_SavedAntiWheelspin, m_SavedAutomatic);
    SetHelps(m_SavedHelpSteering, m_SavedHelpThrottle, m_SavedHelpBrake);
    if (sim_Setup::PlayerTyrePart() != nullptr) entry.tyre = sim_Setup::PlayerTyrePart();
    SetAids(g_Options.aids[0 + second] != 0, g_Options.aids[2 + second] != 0, g_Options.aids[5 + second] != 0);
  }
  m_Autopilot = on;
}

bool vantrasv_CarDynamics::WetAtStart() const { return wx_IsWetAtStart(wx_GetProfiles()); }

void vantrasv_CarDynamics::SetWetValues() {
  const wx_Weather* weather = wx_Weather::Get();
  const float wetness = weather->GetWetness();
  sim_SharedPart& shared = *m_pEntry->shared;
  shared.wetnessTrack = wetness < 0.85f ? wetness : 0.85f;
  shared.wetnessRaceline = wetness * (weather->IsRainFalling() != 0 ? 0.65f : 0.45f);
}
