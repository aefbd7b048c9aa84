/*
 * Enforces the race rules on the server through a race_CarRules record made for each lap tracker:
 * corner cutting, driving the wrong way, ignoring blue flags, passing under yellow flags, jump
 * starts and cutting for sector time. Start builds the records and chooses which checks apply.
 * Each Tick then checks one car in round-robin order, counts down the yellow zones and inspects
 * one car's loose pieces for debris. Every penalty goes through Flag, which sends it to the
 * clients, counts black flags and lets UpdateBlackFlagState disqualify. SectorEvent is driven by
 * the sector lines; it tunes the shared reference sector times and judges the player's illegal
 * sectors. TransferState and HashState save, restore and fingerprint all of this for the replay.
 */
#include "server/race/race_Rules.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/system/FatalErrorScreen.h"
#include "core/system/Options.h"
#include "core/system/sys_Application.h"
#include "hud/display/hud_DisplayMode.h"
#include "render/texture/gfx_TextureCache.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/col_TrackSurface.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/sv_Piece.h"
#include "server/physics/sv_StateBuffer.h"
#include "server/physics/sv_StateHash.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/vantrasv_Server.h"
#include "world/skinned/sko_Manager.h"

namespace {

constexpr const char* kFlagTexture = "skins\\textures\\hudflag.tga";

// Each helper below returns null, an empty string or -1 when a link from the rules record to its
// tracker, car, tracking record or driver is missing, so callers only need to test the result.
vantrasv_CarDynamics* CarOf(const race_CarRules& c) { return c.tracker != nullptr ? c.tracker->car : nullptr; }

ai_Tracking* RecordOf(const race_CarRules& c) {
  vantrasv_CarDynamics* car = CarOf(c);
  return car != nullptr ? car->Tracking() : nullptr;
}

const char* Surname(const race_CarRules& c) {
  const ai_Tracking* record = RecordOf(c);
  return record != nullptr && record->driver != nullptr ? record->driver->surname : "";
}

int DriverId(const race_CarRules& c) {
  const ai_Tracking* record = RecordOf(c);
  return record != nullptr && record->driver != nullptr ? record->driver->driverid : -1;
}

// This is the length of the full 3D velocity, which the thresholds of 1 and 10 used below are
// compared with.
float Speed(vantrasv_CarDynamics* car) {
  const Vec4& v = car->Velocity();
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The driver is on its way to, in or leaving the pits.
bool InPits(const ai_Tracking& record) { return record.goingToPits != 0 || record.inPitLane != 0 || record.onPitLane != 0; }

// The reference sector time of a row (0 every driver, 1 + driverid one driver).
float& SectorTime(int row, int sector) {
  // Columns hold four skill levels per sector, so sector 2 at skill 1 reads column 1 + 8 = 9, and
  // a skill outside 0..3 reads as 3. The value is returned by reference so that SectorEvent can
  // blend new times into the table in place.
  const int skill = g_Options.skillLevel >= 0 && g_Options.skillLevel <= 3 ? g_Options.skillLevel : 3;
  return sko_Manager::Get()->trackInfo.sectorTimes[row][skill + 4 * sector];
}

}  // namespace

race_Rules::race_Rules() {
  // The texture is held for the object's whole life and released in the destructor.
  m_pFlagTexture = gfx_TextureCache::Get()->Load(kFlagTexture, -1);
  // -1 in a debris slot means no yellow zone has yet been raised for that car's piece.
  for (auto& row : m_DebrisPoints)
    for (int& p : row) p = -1;
}

race_Rules::~race_Rules() {
  if (m_pFlagTexture != nullptr) gfx_TextureCache::Get()->ReleaseRef(&m_pFlagTexture);
  // The rules own their per-car records; Start also deletes them and builds them again.
  for (race_CarRules* c : m_Cars) delete c;
}

// Before Start there is no server, so every clock read returns 0.
float race_Rules::Clock() const { return m_pServer != nullptr ? m_pServer->Clock() : 0.0f; }

bool race_Rules::IsPlayer(const race_CarRules& c) const {
  const vantrasv_CarDynamics* car = CarOf(c);
  return car != nullptr && car->PlayerIndex() >= 0;
}

void race_Rules::Start(vantrasv_Server* server) {
  m_pServer = server;
  m_Checks = 0;
  m_LastIdleTime = Clock();
  const race_GrandPrix* g = server->RaceState().grandPrix;
  // With rules option 0 or no grand prix, every check stays off. A race gets all five checks,
  // kinds 1 to 10 get none, and any other kind gets only penalties.
  if (g != nullptr && g_Options.rules != 0) {
    if (g->kind == race_GrandPrix::kRace)
      m_Checks = kCheckBlue | kCheckStart | kCheckPenalties | kCheckSectors | kCheckYellow;
    else if (g->kind >= 1 && g->kind <= 10)
      m_Checks = 0;
    else
      m_Checks = kCheckPenalties;
  }
  m_Cursor = -1;
  const crv_Curve* line = server->RacingLine();
  m_PointCount = line != nullptr ? line->PointCount() : 0;
  m_StartFinishPoint = server->TrackState().startFinishPoint;
  // The records are rebuilt from the race state's lap trackers, one for each tracker in the same
  // order.
  for (race_CarRules* c : m_Cars) delete c;
  m_Cars.clear();
  for (race_LapTracker* t : server->RaceState().lapTrackers) AddCar(t);
  Reset();
}

void race_Rules::AddCar(race_LapTracker* tracker) {
  auto* c = new race_CarRules{};
  c->rules = this;
  c->tracker = tracker;
  m_Cars.push_back(c);
  ResetCar(*c);
}

void race_Rules::ResetCar(race_CarRules& c) {
  c.onTrack = 1;
  c.sector = -1;
  c.wrongWayCount = 0;
  c.slow = 0;
  c.blue = 0;
  c.yellow = 0;
  c.yellowSince = 0.0f;
  c.lastPoint = -1;
  c.jumpStart = 0;
  c.reverseDisabled = 0;
  c.cutCheckTime = 0.0f;
  c.recordedRaceIndex = -1;
  c.blueSince = 0.0f;
  c.blueBlack = 0;
  c.monitoring = 0;
  c.lastOffTrackTime = 0.0f;
  c.lastSlowTime = 0.0f;
  c.lastCornerTime = 0.0f;
  // Wrong-way warnings stay quiet for one second after a reset, so a car that has just been placed
  // or moved does not trip them at once.
  c.wrongWayQuietUntil = m_pServer != nullptr ? Clock() + 1.0f : 0.0f;
}

void race_Rules::Reset() {
  // Ticks of -1 mark every zone as expired; a zone counts as live only while its ticks are above
  // 0.
  for (race_YellowZone& z : m_Zones) z.ticks = -1;
  for (race_CarRules* c : m_Cars) ResetCar(*c);
  m_EndTime = 0.0f;
  m_EndDone = 0;
  m_Cursor = m_Cars.empty() ? -1 : 0;
  // This gives 60 ticks of rest, which the message reports as one second. Tick refreshes the idle
  // time throughout the rest, so Flag also stays silent for one further second afterwards.
  m_DisabledTicks = 60;
  hud_DebugPrintf(0, "Rules reset, disabled for 1 sec");
}

race_CarRules* race_Rules::FindCarRules(const race_LapTracker* tracker) const {
  for (race_CarRules* c : m_Cars) {
    if (c->tracker == tracker) return c;
  }
  return nullptr;
}

int race_Rules::BlackFlags(const race_LapTracker* tracker) const {
  const race_CarRules* c = FindCarRules(tracker);
  return c != nullptr ? c->blackFlags : 0;
}

bool race_Rules::Disqualified(const race_LapTracker* tracker) const {
  const race_CarRules* c = FindCarRules(tracker);
  return c != nullptr && c->disqualified != 0;
}

// Example: a car given one black flag on lap 4 is disqualified once its laps reach 7, unless a
// second flag comes first.
void race_Rules::UpdateBlackFlagState(race_LapTracker* tracker) {
  race_CarRules* c = FindCarRules(tracker);
  if (c == nullptr || c->disqualified) return;
  // Two black flags, or one not served within 3 laps, disqualify.
  if (c->blackFlags >= 2 || (c->blackFlags > 0 && tracker->laps - c->blackFlagLap >= 3)) c->disqualified = 1;
}

// ---- The tick ------------------------------------------------------------------------

void race_Rules::Tick() {
  if (m_pServer == nullptr) return;
  // During playback the rules do nothing and keep a five-tick rest, so checks resume only a few
  // ticks after the replay has stopped.
  if (sv_ReplayRecorder::Get()->IsPlaying()) {
    m_DisabledTicks = 5;
    return;
  }
  const float clock = Clock();
  // mend: once the end time had passed, the session was ended again on every tick until
  // a reset (each time scheduling the classification once more in a weekend race). The
  // end is carried out once and latched until the next reset.
  if (m_EndTime != 0.0f && m_EndTime < clock && !m_EndDone) {
    m_EndDone = 1;
    if (sys_Application* app = sys_Application::Get()) app->SetSessionEnd(1);
    m_pServer->EndSession();
  }
  // Resting ticks refresh the idle time, which keeps Flag silent for one more second after the
  // rest ends.
  if (m_DisabledTicks > 0) {
    --m_DisabledTicks;
    m_LastIdleTime = clock;
    return;
  }
  const race_GrandPrix* g = m_pServer->RaceState().grandPrix;
  // With start checks on, jump starts are watched until the start time is set above 0. No other
  // check runs until 10 s after the start.
  if (g != nullptr && (m_Checks & kCheckStart)) {
    const float start = g->startTime;
    if (start <= 0.0f) CheckJumpStart();
    if (start <= 0.0f || clock < start + 10.0f) {
      m_LastIdleTime = clock;
      return;
    }
  }
  if (!m_Cars.empty()) {
    // A cursor of -1 is only set to 0 on this tick. After that, each tick advances the cursor and
    // then checks one car, so with 4 cars the order runs 1, 2, 3, 0 and each car is checked every
    // fourth tick.
    if (m_Cursor < 0) {
      m_Cursor = 0;
    } else {
      m_Cursor = (m_Cursor + 1) % static_cast<int>(m_Cars.size());
      CheckCar(*m_Cars[static_cast<std::size_t>(m_Cursor)]);
    }
  }
  // Expired zones keep counting down below 0, and AddYellowZone treats any slot with 0 or fewer
  // ticks as free.
  for (race_YellowZone& z : m_Zones) --z.ticks;
  CheckDebris();
}

// ---- Racing-line arithmetic -----------------------------------------------------------

int race_Rules::Wrap(int d) const {
  // Folds a difference in line points into about half a lap either way, so the result reads as how
  // far ahead (positive) or behind. Example with 1000 points: 900 becomes -100 and -700 becomes
  // 300. At most two laps are folded in each direction.
  const int n = m_PointCount;
  for (int i = 0; i < 2 && d > n / 2; ++i) d -= n;
  for (int i = 0; i < 2 && d < -n / 2; ++i) d += n;
  return d;
}

int race_Rules::Point(const race_CarRules& c) const {
  const ai_Tracking* record = RecordOf(c);
  return record != nullptr ? record->linePoint : -1;
}

int race_Rules::Progress(const race_CarRules& c, int from) const { return Wrap(Point(c) - from); }

bool race_Rules::IsAhead(const race_CarRules& c, int p) const {
  if (m_PointCount <= 0) return false;
  // p may lie up to one lap outside the range, because callers pass a point minus a small offset.
  if (p < 0) p += m_PointCount;
  if (p >= m_PointCount) p -= m_PointCount;
  return Wrap(Point(c) - p) > 0;
}

int race_Rules::Distance(const race_CarRules& c) const {
  // Counts points from the start/finish point, plus whole laps, using the tracker's own point.
  // Example: 1000 points, start at 50, tracker at point 30 on lap count 2 gives -20 + 1000 = 980,
  // and 2980 in total.
  int d = c.tracker->linePoint - m_StartFinishPoint;
  if (d < 0) d += m_PointCount;
  return d + c.tracker->laps * m_PointCount;
}

// ---- One car's check --------------------------------------------------------------------

void race_Rules::CheckCar(race_CarRules& c) {
  vantrasv_CarDynamics* car = CarOf(c);
  ai_Tracking* record = RecordOf(c);
  if (car == nullptr || record == nullptr) return;
  const float clock = Clock();
  // The wrong-way mark is cleared on every check, and only CheckWrongWay sets it again.
  c.tracker->wrongWay = 0;
  if (record->goingToPits) {
    c.lastOffTrackTime = clock;
    CancelSectorMonitoring(c);
  }
  // This applies only to cars with a controller. The first disqualification schedules the session
  // end 5 s later for Tick and sends the kind-6 flag.
  if (car->Controller() >= 0 && (m_Checks & kCheckPenalties)) {
    UpdateBlackFlagState(c.tracker);
    if (c.disqualified && m_EndTime == 0.0f) {
      hud_DebugPrintf(0, "Player disqualified by AI");
      m_EndTime = clock + 5.0f;
      m_pServer->SendRaceFlag(car->ObjectIndex(), 6, 0, "", 1);
    }
  }
  c.lapsAtCheck = c.tracker->laps;
  // CheckCorner must run before CheckOffTrack, which compares the last corner time with the moment
  // the car left the track.
  CheckCorner(c);
  CheckOffTrack(c);
  CheckWrongWay(c);
  // The slow state must be current before the yellow check, which reads slowSince and
  // lastSlowTime.
  if (Speed(car) < 10.0f) {
    if (!c.slow) c.slowSince = clock;
    c.slow = 1;
    c.lastSlowTime = clock;
  } else {
    c.slow = 0;
  }
  if (m_Checks & kCheckYellow) CheckYellowFlags(c);
  if (m_Checks & kCheckBlue) CheckBlueFlags(c);
  // This is stored after CheckWrongWay, which measured the movement from the previous check's
  // point.
  c.lastPoint = record->linePoint;
  c.checkedRaceIndex = c.tracker->raceIndex;
}

void race_Rules::CheckCorner(race_CarRules& c) {
  const crv_Curve* line = m_pServer->RacingLine();
  const int point = Point(c);
  // The comparison reaches 10 points back, so very short lines are skipped.
  if (line == nullptr || point < 0 || m_PointCount < 12) return;
  int before = point - 10;
  if (before < 0) before += m_PointCount;
  Vec4 a = line->FlatDelta(point, 1);
  Vec4 b = line->FlatDelta(before, 1);
  const float la = std::sqrt(a.x * a.x + a.z * a.z), lb = std::sqrt(b.x * b.x + b.z * b.z);
  if (la <= 0.0f || lb <= 0.0f) return;
  // The line's direction here and 10 points back are compared on the ground plane. A cosine below
  // 0.995 means the line bends, and the time is kept as the last corner seen.
  if ((a.x * b.x + a.z * b.z) / (la * lb) < 0.995f) c.lastCornerTime = Clock();
}

void race_Rules::CheckOffTrack(race_CarRules& c) {
  vantrasv_CarDynamics* car = CarOf(c);
  const float clock = Clock();
  int off = 0;
  for (int w = 0; w < 4; ++w) {
    const int code = car->SurfaceCode(w);
    // A wheel counts as off on surface code 2 or codes 17 to 32; the car is off track only when
    // all four wheels are.
    if (code == 2 || (code >= 17 && code <= 32)) ++off;
  }
  if (off == 4) {
    // When the car leaves the track, the time is kept. Unless a yellow is showing or a cut check
    // is already pending, the cars ahead are recorded so that passing by the cut can be detected.
    if (c.onTrack == 1) {
      c.offTrackSince = clock;
      if (!c.yellow && c.cutCheckTime == 0.0f) RecordCarsAhead(c);
    }
    c.onTrack = 0;
    c.lastOffTrackTime = clock;
  } else {
    // When the car rejoins, finding a passed car schedules a cut check 5 s later so the pass can
    // settle. A corner seen since leaving the track makes the sector illegal.
    if ((m_Checks & kCheckPenalties) && c.onTrack == 0) {
      if (FindPassedCar(c) != nullptr) c.cutCheckTime = clock + 5.0f;
      if (c.offTrackSince <= c.lastCornerTime) MarkSectorIllegal(c);
    }
    c.onTrack = 1;
  }
  // The delayed check gives a black flag only if a car still counts as passed and no yellow is
  // showing. In either case the check is cleared.
  if (c.cutCheckTime != 0.0f && c.cutCheckTime < clock) {
    race_CarRules* passed = FindPassedCar(c);
    if (passed != nullptr && !c.yellow) {
      char text[256];
      std::snprintf(text, sizeof text, "%s overtaking %s by cutting corners\n", Surname(c), Surname(*passed));
      Flag(&c, 5, 1, text);
      CancelSectorMonitoring(c);
      c.sectorLapValid = 0;
    }
    c.cutCheckTime = 0.0f;
  }
}

void race_Rules::CheckWrongWay(race_CarRules& c) {
  if (c.lastPoint == -1 || c.reverseDisabled || m_PointCount <= 0) return;
  vantrasv_CarDynamics* car = CarOf(c);
  const float clock = Clock();
  // Backward progress raises the count and forward progress lowers it. A negative count is reset
  // to 0 on the next forward step, so the count holds the net backward points.
  const int rc = Progress(c, c.lastPoint);
  c.wrongWayCount -= rc;
  if (rc < 0) {
    if (car->Controller() >= 0 && c.wrongWayQuietUntil < clock) {
      if (c.wrongWayCount > 0) c.tracker->wrongWay = 1;
      // After 11 backward points the warning is sent, but not within half a second of the server's
      // point search for this car.
      if (c.wrongWayCount >= 11 && clock > m_pServer->PointSearchTime(car) + 0.5f) m_pServer->SendWrongWay(car);
    }
    // Beyond 16% of a lap backwards, two kind-5 flags are given, each adding a black flag when it
    // gets through. Taking 100 off the count stops this from repeating at once.
    if (static_cast<float>(c.wrongWayCount) > 0.16f * static_cast<float>(m_PointCount) && (m_Checks & kCheckPenalties)) {
      char text[256];
      std::snprintf(text, sizeof text, "%s disqualified (wrong way)\n", Surname(c));
      Flag(&c, 5, 2, text);
      Flag(&c, 5, 2, text);
      c.wrongWayCount -= 100;
    }
  } else if (rc > 0 && c.wrongWayCount < 0) {
    c.wrongWayCount = 0;
  }
}

void race_Rules::RecordCarsAhead(race_CarRules& c) {
  c.recordedRaceIndex = c.tracker->raceIndex;
  c.recordTime = Clock();
  if (IsPlayer(c)) hud_DebugPrintf(0, "recording cars at time %f\n", static_cast<double>(c.recordTime));
  const race_LapTracker* t = c.tracker;
  // Walks the aheadInRace chain, one slot per car. A slot is left empty when the chain ends, loops
  // back to this car, or this car is already level with the other car or less than 2 points behind
  // it. Otherwise the slot keeps the gap in line points.
  for (race_CarRules::Recorded& slot : c.ahead) {
    t = t != nullptr ? t->aheadInRace : nullptr;
    race_CarRules* other = t != nullptr ? FindCarRules(t) : nullptr;
    if (other == nullptr || other == &c || IsAhead(c, Point(*other) - 2)) {
      slot = {0, nullptr};
      continue;
    }
    slot = {Distance(*other) - Distance(c), other};
  }
}

race_CarRules* race_Rules::FindPassedCar(race_CarRules& c) {
  // With no recording since the last reset, nothing can have been passed.
  if (c.recordedRaceIndex < 0) return nullptr;
  const bool player = IsPlayer(c);
  if (player) hud_DebugPrintf(0, "checking cars at time %f\n", static_cast<double>(Clock()));
  for (race_CarRules::Recorded& slot : c.ahead) {
    race_CarRules* other = slot.other;
    if (other == nullptr || !IsAhead(c, Point(*other))) continue;
    const ai_Tracking* otherRecord = RecordOf(*other);
    const vantrasv_CarDynamics* otherCar = CarOf(*other);
    // A car counts as passed when this car is now ahead of it on the line and the gap is no larger
    // than the recorded one. The checks that follow excuse passing a car that is in the pits,
    // missing pieces, or has been off road or slow since the recording.
    if (slot.gap < Distance(*other) - Distance(c)) continue;                       // not passed
    if (otherRecord != nullptr && InPits(*otherRecord)) continue;                 // in pits
    if (otherCar != nullptr && otherCar->PresentMask() != vantrasv_CarDynamics::kAllPieces) continue;  // broken
    if (c.recordTime <= other->lastOffTrackTime) continue;                        // off road
    if (c.recordTime <= other->lastSlowTime) continue;                            // stopped
    return other;
  }
  return nullptr;
}

void race_Rules::CheckBlueFlags(race_CarRules& c) {
  if (c.yellow) {
    c.blue = 0;
    return;
  }
  vantrasv_CarDynamics* car = CarOf(c);
  const race_LapTracker* behind = c.tracker->behindOnRoad;
  race_CarRules* b = behind != nullptr && behind != c.tracker ? FindCarRules(behind) : nullptr;
  bool lapped = false;
  int gap = 0;
  // Only a controlled car is shown blue, and only because of a car behind it on the road that has
  // more laps.
  if (b != nullptr && behind->laps > c.tracker->laps && car->Controller() >= 0) {
    gap = -Progress(c, Point(*b));
    const int progress = Progress(c, Point(*b));
    // The car counts as being lapped while the faster car is 2 to 29 points behind it.
    lapped = progress >= 2 && progress <= 29;
    gap = progress;
  }
  const float clock = Clock();
  // After more than 8 s of blue, the blue flag is shown on every check. Past 45 s a single black
  // flag is given, latched by blueBlack until the blue time restarts.
  if (lapped) {
    if (!c.blue) c.blueSince = clock;
    const float t = clock - c.blueSince;
    char text[256];
    std::snprintf(text, sizeof text, "Being lapped by '%s' (%im %isecs)\n", Surname(*b), gap, static_cast<int>(t));
    if (t > 45.0f && !c.blueBlack) {
      if (IsPlayer(c)) hud_DebugPrintf(0, "Player black flagged whilst being lapped\n");
      Flag(&c, 5, 3, text);
      c.blueBlack = 1;
    }
    if (t <= 45.0f) {
      c.blueBlack = 0;
      if (t > 8.0f) Flag(&c, 2, 3, text);
    }
    c.blue = 1;
  } else {
    // Leaving the blue state sends the clearing flag once.
    if (c.blue) Flag(&c, 1, 8, "blue cleared");
    c.blue = 0;
  }
}

void race_Rules::AddYellowZone(int driverId, int point, const char* text) {
  int chosen = -1;
  // Slot 0 is skipped in the search for a free slot. When no slot from 1 onward is free, the zone
  // with the fewest ticks left is replaced, slot 0 included.
  for (int i = 1; i < kZones; ++i) {
    if (m_Zones[i].ticks <= 0) {
      chosen = i;
      break;
    }
  }
  if (chosen < 0) {
    chosen = 0;
    for (int i = 1; i < kZones; ++i) {
      if (m_Zones[i].ticks < m_Zones[chosen].ticks) chosen = i;
    }
  }
  race_YellowZone& z = m_Zones[chosen];
  // The zone lasts 600 ticks, ten times the 60-tick rest that Reset reports as one second.
  // startTime keeps only whole seconds.
  z.ticks = 600;
  z.point = point;
  z.startTime = static_cast<int>(Clock());
  std::snprintf(z.text, sizeof z.text, "%s", text);
  z.driverId = driverId;
}

void race_Rules::CheckYellowFlags(race_CarRules& c) {
  ai_Tracking* record = RecordOf(c);
  if (record == nullptr || InPits(*record)) return;
  const float clock = Clock();
  bool flagged = false;
  bool ranThrough = true;
  for (race_YellowZone& z : m_Zones) {
    // A zone applies only while it is live and only if it started after this car was last slow, so
    // a car that has been slow since before the zone is not held to it.
    if (!(static_cast<float>(z.startTime) > c.lastSlowTime) || z.ticks <= 0) continue;
    // The range is centred 175 points before the zone's point and reaches 199 points either way.
    // With the zone at point 1000, that covers points 626 to 1024.
    if (std::abs(Progress(c, z.point - 175)) >= 200) continue;
    hud_DebugPrintf(0, "yellow flagged : %s (%i)\n", z.text, z.ticks);
    flagged = true;
    // The zone's own driver is not put under yellow. Another car entering yellow while on track
    // makes its sector illegal and records the cars ahead, so passing can be checked later.
    if (z.driverId != DriverId(c) && !c.yellow) {
      if (c.onTrack && c.cutCheckTime == 0.0f) {
        MarkSectorIllegal(c);
        RecordCarsAhead(c);
      }
      c.yellow = 1;
      c.yellowSince = clock;
    }
    // A matching zone with 23 or more ticks left stops the scan, and no stopped-car zone is raised
    // on this check.
    if (z.ticks >= 23) {
      ranThrough = false;
      break;
    }
  }
  // A car that has been slow for more than 5 s and is not heading to the pits raises a zone at its
  // own point.
  if (ranThrough && c.slow && c.slowSince < clock - 5.0f && !record->goingToPits) {
    char text[256];
    std::snprintf(text, sizeof text, "driver '%s' stopped\n", Surname(c));
    AddYellowZone(DriverId(c), Point(c), text);
  }
  if (flagged) {
    if (c.yellow) Flag(&c, 4, 0, "");
    return;
  }
  // Yellow ends 10 s after it began, once no zone is in range. If the car passed another car
  // meanwhile and is on track, it gets a black flag.
  if (c.yellow && clock > c.yellowSince + 10.0f) {
    race_CarRules* passed = FindPassedCar(c);
    Flag(&c, 3, 7, "yellow cleared");
    if (passed != nullptr && c.onTrack) {
      char text[256];
      std::snprintf(text, sizeof text, "%s overtaking %s under yellow flags\n", Surname(c), Surname(*passed));
      Flag(&c, 5, 4, text);
      CancelSectorMonitoring(c);
      c.sectorLapValid = 0;
    }
    c.yellow = 0;
    c.yellowSince = 0.0f;
  }
  if (c.yellow) Flag(&c, 4, 0, "");
}

bool race_Rules::ZoneNear(int point) const {
  for (const race_YellowZone& z : m_Zones) {
    // Only zones with more than 60 ticks left and within 200 points count, so debris near an older
    // zone still raises a new one.
    if (z.ticks > 60 && std::abs(Wrap(z.point - point)) < 200) return true;
  }
  return false;
}

void race_Rules::CheckDebris() {
  const std::vector<vantrasv_CarDynamics*>& cars = m_pServer->Simulator().Cars();
  if (cars.empty()) return;
  // One car is inspected per tick, and cars at index 23 or above are never inspected.
  m_DebrisCar = (m_DebrisCar + 1) % static_cast<int>(cars.size());
  if (m_DebrisCar >= 23) return;
  vantrasv_CarDynamics* car = cars[static_cast<std::size_t>(m_DebrisCar)];
  const crv_Curve* line = m_pServer->RacingLine();
  const col_TrackSurface* surface = col_TrackSurface::Get();
  for (int p = 0; p < vantrasv_CarDynamics::kPieceCount; ++p) {
    const int bit = 1 << p;
    sv_Piece* piece = car->PieceAt(p);
    // A piece is considered only when it exists, is present and is no longer attached.
    if (piece == nullptr || (car->AttachedMask() & bit) != 0 || (car->PresentMask() & bit) == 0) continue;
    int& point = m_DebrisPoints[m_DebrisCar][p];
    const Vec4& v = piece->Velocity();
    // A moving piece clears its slot, so once it stops again it can raise a new zone.
    if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) > 1.0f) {
      point = -1;
      continue;
    }
    // A zone is raised once per stop, and only for pieces resting on a surface triangle of kind 1.
    if (point != -1 || line == nullptr) continue;
    const Vec4& at = piece->Position();
    const int triangle = surface->Locate(-1, at.x, at.z);
    if (triangle < 0 || surface->Triangle(triangle).kind != 1) continue;
    point = line->NearestPoint(at);
    if (!ZoneNear(point)) {
      char text[256];
      const ai_Tracking* record = car->Tracking();
      std::snprintf(text, sizeof text, "car debris from '%s'\n",
                    record != nullptr && record->driver != nullptr ? record->driver->surname : "");
      // Driver -1 means every car that enters the zone is put under yellow.
      AddYellowZone(-1, point, text);
    }
  }
}

void race_Rules::CheckJumpStart() {
  for (race_CarRules* c : m_Cars) {
    vantrasv_CarDynamics* car = CarOf(*c);
    // Each controlled car is flagged only once, because jumpStart stays latched until the next
    // reset.
    if (c->jumpStart || car == nullptr || car->Controller() < 0) continue;
    const float speed = Speed(car);
    if (speed > 1.0f) {
      char text[256];
      std::snprintf(text, sizeof text, "Jumped start! (%f)\n", static_cast<double>(speed));
      hud_DebugPrintf(0, "%s", text);
      Flag(c, 5, 6, text);
      c->jumpStart = 1;
    }
  }
}

// ---- Flags ------------------------------------------------------------------------------

void race_Rules::Flag(race_CarRules* c, int kind, int code, const char* text) {
  if (c == nullptr || c->disqualified || m_pServer == nullptr) return;
  const float clock = Clock();
  // Within one second of the last rest or start wait, only code 6, the jump start, gets through.
  if (code != 6 && clock < m_LastIdleTime + 1.0f) return;
  vantrasv_CarDynamics* car = CarOf(*c);
  const int carId = car != nullptr ? car->ObjectIndex() : -1;
  // Kind 4 flags last 60 and all other kinds last 200.
  const int duration = kind == 4 ? 60 : 200;
  // A replay repeats the rules' bookkeeping of a flag the player has already been
  // shown, but raises no flag.
  const bool replaying = sv_ReplayRecorder::Get()->IsPlaying() != 0;
  if (!replaying) m_pServer->SendRaceFlag(carId, kind, code, text, duration);
  c->lastKind = kind;
  // Kind 5 adds one black flag and notes the lap (at least 1) for the three-lap limit; kind 6 adds
  // two black flags.
  if (kind == 5) {
    ++c->blackFlags;
    c->blackFlagLap = c->tracker->laps > 1 ? c->tracker->laps : 1;
  } else if (kind == 6) {
    c->blackFlags += 2;
  }
  UpdateBlackFlagState(c->tracker);
  // A player with two black flags has the session end scheduled 5 s later (only once) and is sent
  // the disqualification flag.
  if (IsPlayer(*c) && c->blackFlags >= 2) {
    if (m_EndTime == 0.0f) {
      hud_DebugPrintf(0, "Player disqualified for 2 black flags");
      m_EndTime = clock + 5.0f;
    }
    if (!replaying) m_pServer->SendRaceFlag(carId, 6, 0, "", duration);
  }
}

void race_Rules::TransferState(sv_StateBuffer& buffer) {
  // On write the vector is saved as it is. On read it is replaced by the saved pointers, which are
  // only compared with the present list.
  std::vector<race_CarRules*> cars = m_Cars;
  buffer.Vector(cars);
  const bool sameCars = cars == m_Cars;
  for (std::size_t i = 0; i < cars.size(); ++i) {
    // Read back into a value of its own: the saved pointers are compared, never
    // followed.
    race_CarRules value = buffer.Writing() ? *cars[i] : race_CarRules{};
    buffer.Field(value);
    // Values are put back only when the saved list matches the present one element by element and
    // the buffer is not short. Otherwise they are read and dropped.
    if (!buffer.Writing() && !buffer.Short() && sameCars) *m_Cars[i] = value;
  }
  // The fields must be read in the same order in which they were written.
  buffer.Field(m_Cursor);
  buffer.Field(m_LastIdleTime);
  buffer.Field(m_EndTime);
  buffer.Field(m_EndDone);
  buffer.Field(m_Checks);
  buffer.Field(m_Zones);
  buffer.Field(m_DebrisCar);
  buffer.Field(m_DebrisPoints);
}

void race_Rules::HashState(sv_StateHash& hash) const {
  const auto id = [](const race_CarRules* c) {
    const vantrasv_CarDynamics* car = c != nullptr ? CarOf(*c) : nullptr;
    return car != nullptr ? car->ObjectIndex() : -1;
  };
  hash.AddInt(static_cast<std::int64_t>(m_Cars.size()));
  for (const race_CarRules* c : m_Cars) {
    hash.AddInt(id(c));
    const int ints[] = {c->sectorLapValid, c->monitoring,       c->sectorLegal,    c->sector,        c->lapsAtCheck,
                        c->onTrack,        c->recordedRaceIndex, c->checkedRaceIndex, c->reverseDisabled, c->wrongWayCount,
                        c->lastPoint,      c->slow,             c->jumpStart,      c->blue,          c->blueBlack,
                        c->yellow,         c->blackFlags,       c->blackFlagLap,   c->lastKind,      c->disqualified};
    for (int v : ints) hash.AddInt(v);
    const float floats[] = {c->sectorStart,  c->recordTime,       c->cutCheckTime,  c->wrongWayQuietUntil,
                            c->slowSince,    c->lastSlowTime,     c->offTrackSince, c->lastOffTrackTime,
                            c->lastCornerTime, c->blueSince,      c->yellowSince};
    for (float v : floats) hash.AddFloat(v);
    for (const race_CarRules::Recorded& r : c->ahead) {
      hash.AddInt(r.gap);
      hash.AddInt(id(r.other));
    }
  }
  hash.AddInt(m_Cursor);
  hash.AddFloat(m_LastIdleTime);
  hash.AddFloat(m_EndTime);
  hash.AddInt(m_EndDone);
  // The rest count is left out: a replay leaves the rules a rest of their own behind it
  // (their snapshot keeps it out too), and the race is told apart by what the rules do
  // once they act again.
  hash.AddInt(m_Checks);
  for (const race_YellowZone& z : m_Zones) {
    hash.AddBytes(z.text, std::strlen(z.text));
    hash.AddInt(z.point);
    hash.AddInt(z.ticks);
    hash.AddInt(z.startTime);
    hash.AddInt(z.driverId);
  }
  hash.AddInt(m_PointCount);
  hash.AddInt(m_StartFinishPoint);
  hash.AddInt(m_DebrisCar);
  for (const auto& car : m_DebrisPoints)
    for (int point : car) hash.AddInt(point);
  // The sector reference table is the track's (the trackside manager keeps it).
  if (const sko_ManagerState* manager = sko_Manager::Get()) {
    hash.AddInt(manager->infoLoaded);
    for (const auto& row : manager->trackInfo.sectorTimes)
      for (float t : row) hash.AddFloat(t);
  }
}

void race_Rules::ReverseDisable(int carId, int disable) {
  for (race_CarRules* c : m_Cars) {
    const vantrasv_CarDynamics* car = CarOf(*c);
    if (car == nullptr || car->ObjectIndex() != carId) continue;
    // Switching resets the wrong-way count and the last point and gives one second of quiet, so
    // movement around the switch is not counted.
    if (c->reverseDisabled != disable) {
      c->reverseDisabled = disable;
      c->wrongWayQuietUntil = Clock() + 1.0f;
      c->wrongWayCount = 0;
      c->lastPoint = -1;
      hud_DebugPrintf(0, disable ? "Reverse warning disabled" : "Reverse warning enabled");
    }
    return;
  }
  // A session without rules for its cars (none started yet) has nothing to switch.
  if (m_Cars.empty()) return;
  FatalErrorScreen("knackered objectID in race_Rules::ReverseDisable()\n");
}

// ---- The sector monitor -----------------------------------------------------------------

void race_Rules::SectorEvent(race_LapTracker* tracker, int line, int entering) {
  race_CarRules* c = FindCarRules(tracker);
  if (c == nullptr) return;
  const bool player = IsPlayer(*c);
  // A repeated crossing of the line already being timed is ignored.
  if (line == c->sector) {
    if (player && c->monitoring) hud_DebugPrintf(0, "Duplicate sector %i markers?\n", line);
    return;
  }
  // A leaving event only stops the timing and keeps the sector, so the next entry of a different
  // line starts fresh.
  if (entering == 0) {
    c->monitoring = 0;
    return;
  }
  if (line == 0) c->sectorLapValid = 1;
  if (c->monitoring && c->sector >= 0 && sko_Manager::Get()->infoLoaded) {
    const vantrasv_CarDynamics* car = CarOf(*c);
    const int id = DriverId(*c);
    float& ref = SectorTime(0, c->sector);
    const float t = Clock() - c->sectorStart;
    if (c->sectorLegal) {
      // A legal sector time between 10 and 60 s pulls the shared reference 5% of the way toward
      // it: a reference of 30 and a time of 34 give 30.2.
      if (t > 10.0f && t < 60.0f) ref += (t - ref) * 0.05f;
      // Cars without a controller and with driver ids 0 to 31 also update their own row, moving
      // 10% toward the time. While that row still holds 20, they take the time outright.
      if (car != nullptr && car->Controller() < 0 && id >= 0 && id < 32) {
        float& own = SectorTime(1 + id, c->sector);
        own = own == 20.0f ? t : own + (t - own) * 0.1f;
      }
    } else if ((m_Checks & kCheckSectors) && player) {
      const int skill = g_Options.skillLevel;
      // The allowed minimum is 95% of the reference at skill 3, less 1/60 for each level lower. A
      // reference of 30 gives 28.5 at skill 3 and 27 at skill 0. An illegal sector faster than
      // that earns a black flag.
      const float limit = ref * (0.95f - static_cast<float>(3 - skill) / 60.0f);
      if (t < limit) {
        char text[256];
        std::snprintf(text, sizeof text, "sector %i : cutting corners for time advantage", c->sector);
        Flag(c, 5, 1, text);
        c->sector = line;
        c->monitoring = 0;
        c->sectorLapValid = 0;
        return;
      }
      hud_DebugPrintf(0, "sector %i : illegal but no advantage (+%.2fs)\n", c->sector, static_cast<double>(t - limit));
    }
  }
  // Every entering crossing that was not ended above starts timing the new sector as legal.
  c->monitoring = 1;
  c->sectorLegal = 1;
  c->sectorStart = Clock();
  c->sector = line;
}

void race_Rules::CancelSectorMonitoring(race_CarRules& c) {
  if (IsPlayer(c) && c.monitoring) {
    hud_DebugPrintf(0, "Sector %i monitoring cancelled\n", c.sector);
    // The player is sent a kind-8 flag only when monitoring actually stops.
    Flag(&c, 8, 0, "");
  }
  c.monitoring = 0;
}

void race_Rules::MarkSectorIllegal(race_CarRules& c) {
  // Only the first mark in a sector sends the kind-8 flag, because sectorLegal stays 0 until the
  // next sector starts.
  if (IsPlayer(c) && c.sectorLegal) {
    hud_DebugPrintf(0, "Sector %i illegal (offroad/yellows...)\n", c.sector);
    Flag(&c, 8, 0, "");
  }
  c.sectorLegal = 0;
}
