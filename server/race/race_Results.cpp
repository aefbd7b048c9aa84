/*
 * Holds a session's results. m_Entries owns one entry per car, m_ClassTree keeps those entries in
 * classification order, and m_LapTree orders trackers by a best-lap key for grid places and
 * positions. The finishing calls match a car by its object index, so a second call returns the
 * first entry. FinishedFinal either classifies a car from what it has run or projects it to the
 * race distance, drawing from the session generator. Entries travel as fixed little-endian byte
 * records, and the whole state can be saved, restored and hashed.
 */
#include "server/race/race_Results.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/system/FatalErrorScreen.h"
#include "core/system/Options.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/sv_StateBuffer.h"
#include "server/physics/sv_StateHash.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Rules.h"
#include "server/race/vantrasv_Server.h"
#include "world/skinned/sko_Manager.h"

namespace {

// Assembles p[0] to p[3] least significant byte first, so the record layout does not depend on the
// host's byte order; the bytes 0x10 0x27 0 0 give 10000.
std::int32_t GetWord(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void PutWord(std::uint8_t* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  // Byte b takes bits 8b to 8b+7, the inverse of GetWord; a negative value round-trips through the
  // unsigned cast.
  for (int b = 0; b < 4; ++b) p[b] = static_cast<std::uint8_t>(u >> (8 * b));
}

float GetFloat(const std::uint8_t* p) {
  const std::int32_t w = GetWord(p);
  float f;
  // memcpy moves the word's bits into the float without breaking the aliasing rules.
  std::memcpy(&f, &w, 4);
  return f;
}

void PutFloat(std::uint8_t* p, float f) {
  std::int32_t w;
  std::memcpy(&w, &f, 4);
  PutWord(p, w);
}

// The server clock less the description's start time: the race time of an entry.
float RaceTime(const race_LapTracker* tracker, const race_GrandPrix* grandPrix) {
  // With no server the clock reads 0, and with no description the start time is 0; clock 95.0 with
  // start time 1.0 gives 94.0.
  const vantrasv_Server* server = tracker->car != nullptr ? tracker->car->Server() : nullptr;
  const float clock = server != nullptr ? server->Clock() : 0.0f;
  return clock - (grandPrix != nullptr ? grandPrix->startTime : 0.0f);
}

const info_Driver* DriverOf(const race_LapTracker* tracker) {
  const ai_Tracking* record = tracker->car != nullptr ? tracker->car->Tracking() : nullptr;
  return record != nullptr ? record->driver : nullptr;
}

// The session's generator: projections draw from it, so a race is repeatable.
crt::Generator* RandomOf(const race_LapTracker* tracker) {
  vantrasv_Server* server = tracker->car != nullptr ? tracker->car->Server() : nullptr;
  return server != nullptr ? &server->Random() : nullptr;
}

}  // namespace

void race_ResultEntry::ReadMessage(const std::uint8_t (&bytes)[kBytes]) {
  // abbrev takes the first 4 bytes as they are, including its terminator slot; words and floats
  // then follow every 4 bytes up to offset 36.
  std::memcpy(abbrev, bytes, 4);
  state = GetWord(bytes + 4);
  spare = GetWord(bytes + 8);
  time = GetFloat(bytes + 12);
  laps = GetWord(bytes + 16);
  lapsRun = GetWord(bytes + 20);
  carId = GetWord(bytes + 24);
  odometer = GetFloat(bytes + 28);
  distance = GetFloat(bytes + 32);
  elapsed = GetFloat(bytes + 36);
}

void race_ResultEntry::WriteMessage(std::uint8_t (&bytes)[kBytes]) const {
  std::memcpy(bytes, abbrev, 4);
  PutWord(bytes + 4, state);
  PutWord(bytes + 8, spare);
  PutFloat(bytes + 12, time);
  PutWord(bytes + 16, laps);
  PutWord(bytes + 20, lapsRun);
  PutWord(bytes + 24, carId);
  PutFloat(bytes + 28, odometer);
  PutFloat(bytes + 32, distance);
  PutFloat(bytes + 36, elapsed);
}

float race_ReferenceLap() {
  const sko_ManagerState* manager = sko_Manager::Get();
  // Without the manager's track info there is no reference lap and the result is 0, which
  // LapDownAdjust treats as none.
  if (!manager->infoLoaded) return 0.0f;
  const int skill = std::clamp(g_Options.skillLevel, 0, 3);
  const float* row = manager->trackInfo.sectorTimes[0];
  // Row 0 holds three blocks of four times, one per skill; skill 2 sums row[2], row[6] and
  // row[10].
  return row[skill] + row[skill + 4] + row[skill + 8];
}

float race_LapLength() {
  const vantrasv_Server* server = vantrasv_Server::Get();
  const crv_Curve* line = server != nullptr ? server->RacingLine() : nullptr;
  // Fewer than two points give length 0, and every distance built from laps then comes out 0.
  if (line == nullptr || line->PointCount() < 2) return 0.0f;
  const int n = line->PointCount();
  float length = 0.0f;
  // A closed line adds the segment from the last point back to the first (index n-1 wraps to 0 by
  // the modulo); an open line has n-1 segments.
  const int segments = line->IsClosed() ? n : n - 1;
  for (int i = 0; i < segments; ++i) {
    const Vec4& a = line->Point(i);
    const Vec4& b = line->Point((i + 1) % n);
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    length += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  return length;
}

race_Results::race_Results(race_GrandPrix* grandPrix) : m_pGrandPrix(grandPrix) {}

race_Results::~race_Results() { Clear(); }

void race_Results::Clear() {
  m_ClassTree.clear();
  m_LapTree.clear();
  for (race_ResultEntry* e : m_Entries) delete e;
  m_Entries.clear();
}

// Classified entries precede all others and rank by more distance, then less time. Not-classified
// entries rank by distance and precede disqualified ones, and disqualified entries rank by
// distance among themselves. Equal distance in the lower states, or equal distance and time when
// classified, gives no order, so those entries tie.
bool race_Results::Before(const race_ResultEntry& a, const race_ResultEntry& b) {
  switch (a.state) {
    case race_ResultEntry::kClassified:
      if (b.state != race_ResultEntry::kClassified) return true;
      if (a.distance != b.distance) return b.distance < a.distance;
      return a.time < b.time;
    case race_ResultEntry::kNotClassified:
      if (b.state == race_ResultEntry::kDisqualified) return true;
      return b.state == race_ResultEntry::kNotClassified && b.distance < a.distance;
    case race_ResultEntry::kDisqualified:
      return b.state == race_ResultEntry::kDisqualified && b.distance < a.distance;
    default:
      return false;
  }
}

bool race_Results::Contains(int carId) const {
  return std::any_of(m_Entries.begin(), m_Entries.end(), [carId](const race_ResultEntry* e) { return e->carId == carId; });
}

race_ResultEntry* race_Results::FindEntry(const race_LapTracker* tracker) const {
  if (tracker == nullptr || tracker->car == nullptr) return nullptr;
  // Entries are matched by the car's object index, the carId that NewEntry stores.
  const int id = tracker->car->ObjectIndex();
  for (race_ResultEntry* e : m_Entries) {
    if (e->carId == id) return e;
  }
  return nullptr;
}

void race_Results::AddEntry(race_ResultEntry* entry) { m_Entries.push_back(entry); }

void race_Results::Insert(race_ResultEntry* entry) {
  // A multiset puts an entry that ties after those already in.
  m_ClassTree.insert(entry);
  AddEntry(entry);
}

void race_Results::ClampOdometer(race_LapTracker* tracker) {
  vantrasv_CarDynamics* car = tracker->car;
  if (car == nullptr) return;
  const float lap = race_LapLength();
  const int n = tracker->laps;
  // An odometer more than one lap past the laps counted is cut back to exactly those laps; with a
  // 5000 lap and laps 3, any distance over 20000 becomes 15000.
  if (car->Distance() > static_cast<float>(n + 1) * lap) car->SetDistance(static_cast<float>(n) * lap);
}

race_ResultEntry* race_Results::NewEntry(race_LapTracker* tracker) {
  ClampOdometer(tracker);
  // Value-initialised, so abbrev, state, laps and times start at zero until the caller sets them.
  auto* e = new race_ResultEntry{};
  e->spare = tracker->spare;
  e->carId = tracker->car != nullptr ? tracker->car->ObjectIndex() : -1;
  e->odometer = tracker->car != nullptr ? tracker->car->Distance() : 0.0f;
  e->lapsRun = tracker->laps;
  return e;
}

race_ResultEntry* race_Results::FinishedEntry(race_LapTracker* tracker, race_GrandPrix* grandPrix, int& existed) {
  // A car already in the results keeps its first entry, and existed tells the caller nothing was
  // added.
  if (race_ResultEntry* old = FindEntry(tracker)) {
    existed = 1;
    return old;
  }
  existed = 0;
  race_ResultEntry* e = NewEntry(tracker);
  const float t = RaceTime(tracker, grandPrix);
  e->state = race_ResultEntry::kClassified;
  tracker->resultState = race_ResultEntry::kClassified;
  e->laps = tracker->laps;
  e->elapsed = t;
  // Distance counts whole laps only, so cars finishing on the same lap rank by time.
  e->distance = static_cast<float>(e->laps) * race_LapLength();
  e->time = t;
  const vantrasv_Server* server = tracker->car != nullptr ? tracker->car->Server() : nullptr;
  // A black flag adds kBlackFlagPenalty to the ranking time but not to elapsed.
  if (server != nullptr && server->Rules().BlackFlags(tracker) > 0) e->time += kBlackFlagPenalty;
  Insert(e);
  return e;
}

race_ResultEntry* race_Results::FinishedFinal(race_LapTracker* tracker, race_GrandPrix* grandPrix, int& existed,
                                              int state) {
  if (race_ResultEntry* old = FindEntry(tracker)) {
    existed = 1;
    return old;
  }
  // Only the three result states are accepted; any other value goes to the fatal error screen.
  if (state < race_ResultEntry::kClassified || state > race_ResultEntry::kDisqualified)
    FatalErrorScreen("Weird state value passed to race_Results::FinishedFinal()\n");
  existed = 0;
  race_ResultEntry* e = NewEntry(tracker);
  // strncpy copies at most three characters of the surname, and abbrev[3] is set afterwards, so
  // abbrev ends in a terminator for a long surname and for no driver alike.
  if (const info_Driver* driver = DriverOf(tracker)) std::strncpy(e->abbrev, driver->surname, 3);
  e->abbrev[3] = '\0';
  const float t = RaceTime(tracker, grandPrix);
  const float lap = race_LapLength();
  e->elapsed = t;
  switch (state) {
    case race_ResultEntry::kClassified: {
      e->state = race_ResultEntry::kClassified;
      tracker->resultState = race_ResultEntry::kClassified;
      const int raceLaps = grandPrix != nullptr ? grandPrix->laps : tracker->laps;
      // The laps still to run, counting the unrun part of the current lap: 50 race laps, on lap 47
      // with lapFraction 0.25, gives 50 - 47 + 1 - 0.25 = 3.75.
      const float remaining = static_cast<float>(raceLaps - tracker->laps) + 1.0f - tracker->lapFraction;
      crt::Generator* random = RandomOf(tracker);
      const int draw = random != nullptr ? random->Rand() & 0xFF : 0;
      // The draw is 0 to 255 (0 without a generator), so the leader (index 0) projects the
      // reference lap itself, while index 4 with draw 200 adds 4 × 200 × 0.0005 = 0.4.
      const float projectedLap =
          race_ReferenceLap() + static_cast<float>(tracker->raceIndex) * static_cast<float>(draw) * 0.0005f;
      e->laps = raceLaps;
      // The car may still retire on one of the laps it had to run.
      for (int i = tracker->laps; i < raceLaps; ++i) {
        // Each lap left retires the car when the low 10 bits are under 3, about 3 in 1024; without
        // a generator, 0x3FF never retires it.
        const int r = random != nullptr ? random->Rand() : 0x3FF;
        if ((r & 0x3FF) < 3) {
          e->laps = i;
          e->state = race_ResultEntry::kNotClassified;
          tracker->resultState = race_ResultEntry::kNotClassified;
          break;
        }
      }
      // The odometer and both times run on to the full distance even for a car that retired on the
      // way; only laps and distance stop at the retirement lap.
      e->odometer += remaining * lap;
      e->distance = static_cast<float>(e->laps) * lap;
      e->time = e->elapsed = t + remaining * projectedLap;
      break;
    }
    case race_ResultEntry::kNotClassified:
      e->state = race_ResultEntry::kNotClassified;
      tracker->resultState = race_ResultEntry::kNotClassified;
      e->laps = tracker->laps;
      // A retired car's distance includes the part of its current lap it has run, so it ranks
      // ahead of a car that stopped earlier on that lap.
      e->distance = (static_cast<float>(tracker->laps) + tracker->lapFraction) * lap;
      e->time = t;
      break;
    default:
      e->state = race_ResultEntry::kDisqualified;
      tracker->resultState = race_ResultEntry::kDisqualified;
      // Every disqualified entry gets the same laps and distance constants, so disqualified
      // entries tie and keep their insertion order.
      e->laps = kDisqualifiedLaps;
      e->distance = kDisqualifiedDistance;
      e->time = t;
      break;
  }
  Insert(e);
  return e;
}

race_ResultEntry* race_Results::FinishedRetired(race_LapTracker* tracker, race_GrandPrix* grandPrix) {
  int existed = 0;
  // existed is dropped: a car already in the results gets its old entry back unchanged.
  return FinishedFinal(tracker, grandPrix, existed, race_ResultEntry::kNotClassified);
}

void race_Results::InsertLap(race_LapTracker* tracker, float bestLap) {
  // Removing first leaves each tracker with at most one key; inserting at upper_bound puts a
  // tracker after any with an equal key, so the earlier of two equal laps places first.
  RemoveLap(tracker);
  // upper_bound: after the equal keys already in.
  m_LapTree.insert(m_LapTree.upper_bound(bestLap), {bestLap, tracker});
}

// A linear search, since the tree is keyed by lap time, not by tracker; only the first match is
// erased.
int race_Results::RemoveLap(race_LapTracker* tracker) {
  for (auto it = m_LapTree.begin(); it != m_LapTree.end(); ++it) {
    if (it->second == tracker) {
      m_LapTree.erase(it);
      return 1;
    }
  }
  return 0;
}

// Places count from 1 in best-lap order; -1 when the tracker has no lap in the tree.
int race_Results::GetPosition(const race_LapTracker* tracker) const {
  int place = 1;
  for (const auto& [key, t] : m_LapTree) {
    if (t == tracker) return place;
    ++place;
  }
  return -1;
}

void race_Results::AssignGridPositions() {
  int place = 1;
  for (const auto& [key, t] : m_LapTree) {
    const ai_Tracking* record = t->car != nullptr ? t->car->Tracking() : nullptr;
    // A tracker without a driver record still uses up its place, so later drivers keep their
    // lap-order numbers.
    if (record != nullptr && record->driver != nullptr) record->driver->gridPlace = place;
    ++place;
  }
}

void race_Results::LapDownAdjust() {
  if (m_ClassTree.empty()) return;
  const float ref = race_ReferenceLap();
  // mend: without a sector table the reference lap is 0 and the gap was divided by it.
  // No reference lap, no lap-down adjustment.
  if (!(ref > 0.0f)) return;
  const float lap = race_LapLength();
  const race_ResultEntry* winner = *m_ClassTree.begin();
  for (race_ResultEntry* e : m_ClassTree) {
    const float gap = e->time - winner->time;
    // Entries less than one reference lap behind the winner are left alone; the negated test also
    // skips a NaN gap.
    if (!(gap >= ref)) continue;
    // Laps are taken off per whole reference lap behind, capped at the laps the entry gives beyond
    // those the car ran. A gap of 190 with ref 90 gives 2, but 50 laps with 49 run allows only 1,
    // and an entry from FinishedEntry (laps equal to lapsRun) is never changed.
    const int k = std::min(static_cast<int>(gap / ref), e->laps - e->lapsRun);
    if (k <= 0) continue;
    // Each lap taken off removes one reference lap from both times and one lap length from both
    // distances.
    e->laps -= k;
    e->time -= static_cast<float>(k) * ref;
    e->elapsed -= static_cast<float>(k) * ref;
    e->distance -= static_cast<float>(k) * lap;
    e->odometer -= static_cast<float>(k) * lap;
  }
}

std::vector<race_ResultEntry*> race_Results::Classification() const { return {m_ClassTree.begin(), m_ClassTree.end()}; }

std::vector<race_LapTracker*> race_Results::LapOrder() const {
  std::vector<race_LapTracker*> order;
  order.reserve(m_LapTree.size());
  for (const auto& [key, t] : m_LapTree) order.push_back(t);
  return order;
}

void race_Results::TransferState(sv_StateBuffer& buffer) {
  // Entries are saved by value and the class order as indices into m_Entries, since a restore
  // makes new entry objects; the lap tree keeps its tracker pointers.
  std::vector<race_ResultEntry> entries;
  std::vector<int> classOrder;  // indices into the entries
  struct Lap {
    float key;
    race_LapTracker* tracker;
  };
  std::vector<Lap> laps;
  if (buffer.Writing()) {
    for (const race_ResultEntry* e : m_Entries) entries.push_back(*e);
    // find yields the entry's index; an entry missing from m_Entries would yield the size, which
    // the restore's range check skips.
    for (const race_ResultEntry* e : m_ClassTree)
      classOrder.push_back(static_cast<int>(std::find(m_Entries.begin(), m_Entries.end(), e) - m_Entries.begin()));
    for (const auto& [key, tracker] : m_LapTree) laps.push_back({key, tracker});
  }
  buffer.Field(final);
  buffer.Vector(entries);
  buffer.Vector(classOrder);
  buffer.Vector(laps);
  // Nothing is rebuilt when writing or when Short() is true, so the current results stay as they
  // are.
  if (buffer.Writing() || buffer.Short()) return;
  Clear();
  for (const race_ResultEntry& e : entries) m_Entries.push_back(new race_ResultEntry(e));
  // Inserted at the end in their saved order: ties stay in the order they had.
  for (int i : classOrder)
    if (i >= 0 && i < static_cast<int>(m_Entries.size())) m_ClassTree.insert(m_ClassTree.end(), m_Entries[static_cast<std::size_t>(i)]);
  // The saved lap order is already sorted, so each pair goes in at the end and equal keys keep
  // their saved order.
  for (const Lap& lap : laps) m_LapTree.insert(m_LapTree.end(), {lap.key, lap.tracker});
}

void race_Results::HashState(sv_StateHash& hash) const {
  // The hash takes the class order through each entry's message bytes and the lap tree by key and
  // car index, never raw pointers.
  hash.AddInt(final);
  hash.AddInt(static_cast<std::int64_t>(m_Entries.size()));
  for (const race_ResultEntry* e : m_ClassTree) {
    std::uint8_t bytes[race_ResultEntry::kBytes];
    e->WriteMessage(bytes);
    hash.AddBytes(bytes, sizeof bytes);
  }
  hash.AddInt(static_cast<std::int64_t>(m_LapTree.size()));
  for (const auto& [key, tracker] : m_LapTree) {
    hash.AddFloat(key);
    hash.AddInt(tracker != nullptr && tracker->car != nullptr ? tracker->car->ObjectIndex() : -1);
  }
}
