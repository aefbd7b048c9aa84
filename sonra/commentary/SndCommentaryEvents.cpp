/*
 * Turns race, pit, rules, contact and weather events into speech requests for the commentary
 * queue. SndCommentary_Handlers gives a table of handlers, indexed by event slot, for one kind of
 * session. The handlers and the per-frame checks read car records from the race state and keep
 * throttling and one-shot state in the single file-level Memory `m`. They build requests through
 * Make, which fills the car's position, then push them, sometimes as grouped head-and-items
 * sequences. Many requests carry a validate callback that reads the car from `b` and a snapshot
 * from `spare`, so a request whose cause has lapsed can be dropped when it comes up.
 * SndCommentaryEvents_Reset puts all of that memory back to its defaults.
 */
#include "sonra/commentary/SndCommentaryEvents.h"

#include <cstdlib>

#include "sonra/SndCdStream.h"
#include "sonra/SndRaceState.h"
#include "sonra/SndRegion.h"
#include "sonra/SndWeather.h"
#include "sonra/commentary/SndCommentary.h"
#include "sonra/commentary/SndSpeechQueue.h"
#include "sonra/engine/SndEngine.h"

namespace {

// Rules flags of a car.
constexpr int kFlagBlue = 0x01;      // rules kind 2 seen
constexpr int kFlagSecond = 0x02;    // rules kind 4 seen
constexpr int kFlagPenalty = 0x04;   // a penalty to remark on
constexpr int kFlagKind7 = 0x08;
// Set once the first remark about a kFlagBlue run is pushed; a fresh rules kind 2 clears it, so
// each new run gets its own first remark.
constexpr int kFlagBlueSaid = 0x10;
// Set when the remark for a kind 4 run is pushed, so RulesCheck speaks it only once per run.
constexpr int kFlagSecondSaid = 0x20;
// Raised with kFlagPenalty on a rules kind 5. OnPitTime clears it when the car reaches pit state
// 2. While it is set, OnLapTime stays silent and OnPitStop leaves the car's status alone.
constexpr int kFlagPenaltyOn = 0x40;
// Set when the later follow-up remark (71) for a kFlagBlue run is pushed, so that follow-up is
// spoken once per run.
constexpr int kFlagBlueAgain = 0x80;

// Tracks the off-track class that all four wheels share, for SurfaceCheck. A new class is taken
// only while the wheels agree.
struct Surface {
  int cls = 0;          // the class all four wheels share (0 the track)
  // Clock time when `cls` took its current value; SurfaceCheck waits more than 1 unit after it
  // before reporting.
  int since = 0;
  int position = 0;     // race position when the class changed
  int previous = 0;
  int previousFor = 0;  // how long the previous class lasted
  // Time the wheels first disagreed; 0 while they agree, so 0 doubles as "not disagreeing".
  int disagreeSince = 0;
  // One-shot flags for the agreed-class report and the mixed-wheels report; both are reset only
  // when `cls` changes.
  int reported = 0;
  int reportedMixed = 0;
};

// Per-car memory behind the remarks. Times start far in the past, so the first event passes every
// minimum-gap test.
struct CarMemory {
  int flags = 0;
  int blueTime = 0;
  // Starts at -100 so the first rules kind 2 clears the 25-unit gap that OnRulesEvent requires.
  int lastBlueEvent = -100;
  int secondTime = 0;
  int secondValue = 0;
  int lastSecondRemark = 0;
  int penalty = 0;
  int penaltyCount = 0;
  Surface surface;
  int lastContact[9] = {};
  // Last time each contact kind (0..8) was seen, or 0 for never; it is used to spot repeats.
  int lastContactSeen[9] = {};
  // Count of back-to-back repeat remarks (event 12). It is capped at 3 and reset by a contact that
  // is not a repeat.
  int repeats = 0;
  int lastOther = -1;
  int contacts = 0;
  int losses = 0;
  int lastStatusRemark = -100;
  // Lap and position at the last TrendCheck. The position starts at -1, so the first check
  // compares against -1.
  int trendLaps = 0;
  int trendPosition = -1;
  int startGainSaid = 0;
  int hudSaid = 0;
  int qualifyingExitSaid = 0;
  int qualifyingLaps = 0;
  int lastLapRemark = -1000;
  int lastGoodLapRemark = -1000;
  int stopStart = 0;
  int hudRemarked = 0;
};

// Session-wide state. flagA and flagB gate radio requests through FlagAOn and FlagBOn, and are
// lowered by radio type 4 and by the followed car's pit exit.
struct Memory {
  CarMemory cars[snd::kCarCount];
  int flagA = 0;
  int flagB = 0;
  int lastType0 = -100;
  int lastType3 = -100;
  int lastType5 = -100;
  int type4Said = 0;
  int lastContactSpeech = -100;
  int highestLap = 0;
  int winnerAnnounced = 0;
  int firstLapSaid = 0;
  int startSaid = 0;
  int firstPitEntry = 0;
  int hud205Said = 0;
  // -1 means no weather level has been seen yet; TrackCondition records the first reading without
  // speaking.
  int rainSeen = -1;
  int rainSaid = 0;
  // One bit per Countdown window, so each window is handled once.
  int countdownMarks = 0;
};
// The only instance; every handler and check reads and writes it, and SndCommentaryEvents_Reset
// replaces it whole.
Memory m;

SndRaceState& Race() { return *SndRace_Get(); }
SndCarRecord* Rec(int car) { return SndRace_Car(car); }
// Returns null outside 0..kCarCount-1, so Rec can accept a car that Mem rejects.
CarMemory* Mem(int car) { return car >= 0 && car < snd::kCarCount ? &m.cars[car] : nullptr; }
int Now() { return SndClock_Get(); }
int Followed() { return Race().followed[0]; }
int Language() { return Race().language; }
// Weather levels 3 and above count as wet here.
bool Wet() { return SndWeather_Level() > 2; }
int Position(int car) {
  const SndCarRecord* r = Rec(car);
  return r != nullptr ? r->position : 0;
}
bool InPitLane(const SndCarRecord* r) { return r->pitState != 0; }
// Laps left for this car; with 50 set laps and 49 done it gives 1.
int LapsToGo(const SndCarRecord* r) { return Race().setup.laps - r->laps; }
// The second event of a pair when the car is the recent subject.
int Pair(int first, int second, int car) { return car == SndCommentary_RecentSubject() ? second : first; }

SndSpeechRequest Make(int kind, int priority, int event, int car) {
  // A subject of -1 (no car) gets position 0 instead of a record lookup.
  return SndSpeech_Make(kind, priority, event, car, car >= 0 && car < snd::kCarCount ? Position(car) : 0);
}
int Push(SndSpeechRequest r) { return SndSpeechQueue_Push(r); }

// A two-part sequence: kind 2 with parameter A 1, then kind 3 numbered 0.
void PushPair(SndSpeechRequest first, SndSpeechRequest second) {
  // Both parts share a fresh group. The caller's kinds are overwritten to 2 and 3, and `a` becomes
  // 1 then 0, which matches PushSequence's countdown for a single item.
  const int group = SndSpeechQueue_NewGroup();
  first.kind = 2;
  first.a = 1;
  first.group = group;
  second.kind = 3;
  second.a = 0;
  second.group = group;
  Push(first);
  Push(second);
}

// ---- Validations: the request's b holds the car, its spare word the value ----
int StatusUnchanged(const SndSpeechRequest* r) {
  // Speaks only if the car's status still equals the value snapshotted into `spare` when the
  // request was made.
  const SndCarRecord* c = Rec(r->b);
  return c != nullptr && c->status == r->spare;
}
// Pit-lane requests are kept only while the car stays in the pit state they were made for (1 at
// entry, 2 in the stop, 3 after the stop time).
int PitStateStill(const SndCarRecord* c, int state) { return c != nullptr && c->pitState == state; }
int PitStill1(const SndSpeechRequest* r) { return PitStateStill(Rec(r->b), 1); }
int PitStill2(const SndSpeechRequest* r) { return PitStateStill(Rec(r->b), 2); }
int PitStill3(const SndSpeechRequest* r) { return PitStateStill(Rec(r->b), 3); }
int FlagAOn(const SndSpeechRequest*) { return m.flagA; }
int FlagBOn(const SndSpeechRequest*) { return m.flagB; }
// `spare` holds a rules flag mask; the request stays alive while any of those bits is still set on
// the car.
int RulesFlagStill(const SndSpeechRequest* r) {
  const CarMemory* c = Mem(r->b);
  return c != nullptr && (c->flags & r->spare) != 0;
}
int RainUnchanged(const SndSpeechRequest* r) { return SndWeather_Level() == r->spare; }
int StillDry(const SndSpeechRequest* r) {
  const SndCarRecord* c = Rec(r->b);
  return c != nullptr && !SndCarRecord_HasWetSetting(c);
}
int StillWetSetting(const SndSpeechRequest* r) {
  const SndCarRecord* c = Rec(r->b);
  return c != nullptr && SndCarRecord_HasWetSetting(c);
}
int OnClassStill(const SndSpeechRequest* r) {
  const CarMemory* c = Mem(r->b);
  const SndCarRecord* rec = Rec(r->b);
  // Holds only while the car is still on the class it was reported on and is slower than 30.
  return c != nullptr && c->surface.cls == r->spare && rec->speed < 30;
}
bool WheelsAgree(const SndCarRecord* r) {
  return r->wheelOff[0] == r->wheelOff[1] && r->wheelOff[1] == r->wheelOff[2] && r->wheelOff[2] == r->wheelOff[3];
}
int StillMixed(const SndSpeechRequest* r) {
  const SndCarRecord* c = Rec(r->b);
  return c != nullptr && !WheelsAgree(c) && c->speed > 30;
}
int CleanStart(const SndSpeechRequest* r) {
  const SndCarRecord* c = Rec(r->b);
  // Holds at play time only if the car has no missing parts and has had no contact since the
  // start.
  return c != nullptr && SndCarRecord_MissingParts(c) == 0 && m.cars[r->b].contacts == 0;
}
// Recomputed when the request comes up, so a quiet-lap summary is dropped once the whole field has
// 3 or more contacts or any loss.
int QuietFirstLap(const SndSpeechRequest*) {
  int contacts = 0;
  int losses = 0;
  for (const CarMemory& c : m.cars) {
    contacts += c.contacts;
    losses += c.losses;
  }
  return contacts < 3 && losses == 0;
}

// ---- Handlers ----

void Empty(int, int, int) {}

void OnIntro(int, int, int) {
  // Clears whatever is queued so the intro opens the session; the second part depends on the
  // weather.
  SndSpeechQueue_Clear();
  PushPair(SndSpeech_Make(2, 1, 10, -1, 0), SndSpeech_Make(3, 1, Wet() ? 163 : 162, -1, 0));
}

void OnQualifyingIntro(int, int, int) {
  SndSpeechQueue_Clear();
  Push(SndSpeech_Make(4, 1, Wet() ? 165 : 164, -1, 0));
}

// The grid slots' cars in order.
int GridCars(int* cars) {
  // For each grid slot in turn, finds the claimed car holding it, so the output is in grid order.
  // A car whose gridPosition lies outside 0..kCarCount-1 is left out.
  int n = 0;
  for (int j = 0; j < snd::kCarCount; ++j)
    for (int c = 0; c < snd::kCarCount; ++c)
      if (SndCarRecord_IsClaimed(Rec(c)) && Rec(c)->gridPosition == j) cars[n++] = c;
  return n;
}

void PushSequence(SndSpeechRequest head, const int* cars, int n, int event, int priority, int firstPlace = 0) {
  // The head gets `a = n`, and item i gets `a = n-1-i` and place `firstPlace+i`. For n=3 and
  // firstPlace 0 the items carry a = 2,1,0 and places 0,1,2.
  const int group = SndSpeechQueue_NewGroup();
  head.kind = 2;
  head.a = n;
  head.group = group;
  Push(head);
  for (int i = 0; i < n; ++i) {
    SndSpeechRequest r = SndSpeech_Make(3, priority, event, cars[i], firstPlace + i);
    r.a = n - 1 - i;
    r.group = group;
    Push(r);
  }
}

void OnGrid(int, int, int) {
  int cars[snd::kCarCount];
  const int n = GridCars(cars);
  PushSequence(SndSpeech_Make(2, 50, 10, -1, 0), cars, n, 27, 50);
  SndCommentary_SetPacing(0);
}

// Played straight rather than queued, and only while speech owns the stream; a busy CD stream is
// stopped first.
void OnStartCall(int, int, int) {
  if (!SndSpeech_OwnsStream()) return;
  if (SndCdStream_IsBusy()) SndCdStream_Stop();
  SndCommentary_PlayEvent(Wet() ? 58 : 57, -1, 0);
}

void OnLights(int, int step, int) {
  // Language 6 speaks on steps 0, 1 and 3, the others on steps 0, 1, 2 and 4. A busy CD stream is
  // not stopped here; the step is simply skipped.
  const int lang6 = Language() == 6;
  int event = -1;
  switch (step) {
    case 0: event = 55; break;
    case 1: event = 50; break;
    case 2: event = lang6 ? -1 : 51; break;
    case 3: event = lang6 ? 52 : -1; break;
    case 4: event = lang6 ? -1 : 53; break;
    default: break;
  }
  if (event >= 0 && SndSpeech_OwnsStream() && !SndCdStream_IsBusy()) SndCommentary_PlayEvent(event, -1, 0);
}

void OnRadioFlag(int, int type, int) {
  const int car = Followed();
  const SndCarRecord* r = Rec(car);
  if (r == nullptr) return;
  // Only type 4 may speak while the followed car is in the pit lane.
  if (type != 4 && InPitLane(r)) return;
  const int now = Now();
  SndSpeechRequest q = Make(4, 1, 0, car);
  switch (type) {
    case 0:
      // Types 0, 3 and 5 are rate-limited to one every 3, 5 and 5 clock units respectively.
      if (now - m.lastType0 < 3) break;
      m.lastType0 = now;
      q.event = 196;
      // Dropped at play time if flagA has been lowered by type 4 or a pit exit.
      q.validate = FlagAOn;
      m.flagA = 1;
      Push(q);
      break;
    case 1:
      q.event = 206;
      Push(q);
      break;
    case 2:
      q.event = 208;
      q.validate = FlagAOn;
      Push(q);
      break;
    case 3:
      if (now - m.lastType3 < 5) break;
      m.lastType3 = now;
      q.event = 195;
      q.validate = FlagBOn;
      m.flagB = 1;
      Push(q);
      break;
    case 4: {
      // Type 4 speaks once until reset, and lowering both flags cancels any queued 196, 208, 195
      // and 197/210 requests.
      if (m.type4Said) break;
      m.type4Said = 1;
      // Copied before the event is set, so both parts share car, priority and position.
      SndSpeechRequest second = q;
      q.event = 194;
      second.event = 215;
      PushPair(q, second);
      m.flagA = m.flagB = 0;
      break;
    }
    case 5: {
      if (now - m.lastType5 < 5) break;
      m.lastType5 = now;
      SndSpeechRequest second = q;
      q.event = 197;
      second.event = 210;
      q.validate = second.validate = FlagBOn;
      PushPair(q, second);
      m.flagB = 1;
      break;
    }
    default: break;
  }
}

bool HasWinner() { return m.winnerAnnounced != 0; }

void OnLapTime(int car, int, int) {
  SndCarRecord* r = Rec(car);
  CarMemory* c = Mem(car);
  // Laps below 3, the pit lane, an active penalty or an announced winner silence lap remarks. The
  // check needs a car in range, because `c` is read here.
  if (r == nullptr || r->laps < 3 || InPitLane(r) || (c->flags & kFlagPenaltyOn) || HasWinner()) return;
  const SndRaceState& race = Race();
  const int now = Now();
  SndSpeechRequest q = Make(6, 50, 0, car);
  q.a = 10;
  q.categories = 64;
  // The leader (position 0) completing the set laps marks the winner. The flag is set even when no
  // speech is pushed, which stops all later lap remarks.
  if (race.setup.laps > 0 && r->laps == race.setup.laps && r->position == 0) {
    m.winnerAnnounced = 1;
    if (car != race.driver[0] || race.mode == kSndModeQuickRace) {
      q.event = 153;
      Push(q);
    }
    return;
  }
  if (!SndCommentary_IsRelevant(car)) return;
  if (car != Followed()) {
    // For other cars, a remark needs: a top-three place (0..2), more than one lap left, a lap
    // higher than any remarked before, 250 units since the car's last remark, and the noise's low
    // 7 bits above 100, which is 27 of 128 values.
    if (r->position < 3 && LapsToGo(r) > 1 && r->laps > m.highestLap && now - c->lastLapRemark > 250 &&
        (SndNoise_Get() & 0x7F) > 100) {
      q.event = 81;
      Push(q);
      m.highestLap = r->laps;
      c->lastLapRemark = now;
    }
  } else {
    int planned = 0;
    // A stop planned for the next lap gives 211 and overrides 209. 209, for a stop in three laps,
    // is set only if nothing was chosen earlier in the loop.
    for (int i = 0; i < r->plannedStops && i < 4; ++i) {
      if (r->plannedLap[i] == r->laps + 1) planned = 211;
      if (planned == 0 && r->plannedLap[i] == r->laps + 3) planned = 209;
    }
    // Last lap: a place worse than 5 gives 85, otherwise 198 at priority 1.
    if (LapsToGo(r) == 1 && !HasWinner()) {
      if (r->position > 5) {
        q.event = 85;
      } else {
        q.event = 198;
        q.priority = 1;
      }
      Push(q);
    } else if (race.mode != kSndModeQuickRace && planned != 0) {
      q.event = planned;
      q.priority = 1;
      q.a = 20;
      q.categories = 128;
      Push(q);
    } else {
      const bool region2 = SndRegion_Get() == 2;
      // Milestone laps give events 74..80, so lap 40 gives 77. Region 2 moves laps 30 and 50 to 29
      // and 49.
      static const int kLaps[7] = {10, 20, 30, 40, 50, 60, 70};
      for (int i = 0; i < 7; ++i) {
        int lap = kLaps[i];
        if (region2 && lap == 30) lap = 29;
        if (region2 && lap == 50) lap = 49;
        if (r->laps == lap) {
          q.event = 74 + i;
          Push(q);
        }
      }
    }
    // Updated for the followed car even when no milestone matched.
    c->lastLapRemark = now;
  }
  // The low 9 bits of the noise must be 361 or more, which is 151 of 512 values. The remark also
  // needs more than 2 laps left, a lap not spent in the pit, 300 units since the last such remark
  // and a clock past 300.
  if (LapsToGo(r) > 2 && !r->lapInPit && (SndNoise_Get() & 0x1FF) >= 361 && now - c->lastGoodLapRemark > 300 &&
      now > 300) {
    SndSpeechRequest g = Make(6, 100, -1, car);
    g.a = 5;
    // The first case that matches wins: a best lap in the top three gives 84, a far slower lap
    // outside language 6 gives 82, a fastest trend gives 83. Otherwise the event stays -1 and
    // nothing is pushed.
    if (r->lapOutcome == kSndLapBest && r->position < 3)
      g.event = 84;
    else if (r->lapOutcome == kSndLapFarSlower && Language() != 6)
      g.event = 82;
    else if (r->lapTrend == kSndTrendFastest)
      g.event = 83;
    if (g.event >= 0) {
      Push(g);
      c->lastGoodLapRemark = now;
    }
  }
}

// The damage remark of a car with missing parts: -1 when there is none.
int DamageRemark(int car, int missing) {
  // Only bits 0x10, 0x20 and 0x40 count. For missing = 0x30 the count is 2, which gives 125/126.
  // Other bits alone give -1.
  const int mask = missing & (0x10 | 0x20 | 0x40);
  const int count = ((mask & 0x10) != 0) + ((mask & 0x20) != 0) + ((mask & 0x40) != 0);
  if (count >= 2) return Pair(125, 126, car);
  if (mask & (0x10 | 0x40)) return Pair(127, 128, car);
  if (mask & 0x20) return Pair(129, 130, car);
  return -1;
}

void OnPitEntry(int car, int, int) {
  SndCarRecord* r = Rec(car);
  // Acts only while the car's pitState is still 0. A car the commentary treats as irrelevant is
  // still remarked when it is in the top three.
  if (r == nullptr || InPitLane(r)) return;
  if (!SndCommentary_IsRelevant(car) && r->position >= 3) return;
  const bool followed = car == Followed();
  int planned = 0;
  if (followed) {
    // The followed car's pit entry drops pending speech and resets pacing before its own remark.
    SndSpeechQueue_Clear();
    SndCommentary_SetPacing(0);
    planned = SndCarRecord_PlannedStop(r);
  }
  // Event 6 is kept when no case below replaces it. That happens for other cars with no damage or
  // penalty, for the followed car's first entry with a setting that fits the weather, and for
  // later entries whose planned stop is not 1..3.
  int event = 6;
  const int missing = SndCarRecord_MissingParts(r);
  if (m.cars[car].flags & kFlagPenaltyOn) {
    event = Pair(137, 138, car);
  } else if (missing != 0) {
    // Can give -1 when the missing bits are outside the damage mask; the return below then pushes
    // nothing.
    event = DamageRemark(car, missing);
  } else if (followed && !m.firstPitEntry) {
    const bool wetSetting = SndCarRecord_HasWetSetting(r);
    if (!Wet() && wetSetting)
      event = Pair(133, 134, car);
    else if (Wet() && !wetSetting)
      event = Pair(135, 136, car);
  } else if (followed) {
    if (planned == 1) event = Pair(115, 116, car);
    if (planned == 2) event = Pair(119, 120, car);
    if (planned == 3) event = Pair(117, 118, car);
  }
  // Marked after the followed car's first entry whether or not a remark is made, so the setting
  // check below runs only once.
  if (followed) m.firstPitEntry = 1;
  if (event < 0) return;
  SndSpeechRequest q = Make(4, 50, event, car);
  q.categories = 128;
  q.validate = PitStill1;
  q.b = car;
  Push(q);
}

void OnPitStop(int car, int, int) {
  SndCarRecord* r = Rec(car);
  CarMemory* c = Mem(car);
  if (r == nullptr) return;
  // Recorded for every car with a record, before the relevance test, so OnPitTime can time any
  // stop.
  c->stopStart = Now();
  if (!SndCommentary_IsRelevant(car) || r->pitState != 1) return;
  if (!(c->flags & kFlagPenaltyOn)) {
    // Outside a penalty stop the car's status is set to 127 and cannotRun cleared.
    r->status = 127;
    r->cannotRun = 0;
  }
  if (car == Followed()) {
    SndSpeechRequest first = Make(2, 1, 212, car);
    first.categories = 128;
    first.validate = PitStill2;
    first.b = car;
    SndSpeechRequest second = first;
    second.event = 202;
    PushPair(first, second);
  }
  // Allows OnHudEvent's 201 remark once more after each stop.
  c->hudSaid = 0;
}

void OnPitTime(int car, int, int) {
  SndCarRecord* r = Rec(car);
  CarMemory* c = Mem(car);
  if (r == nullptr || !SndCommentary_IsRelevant(car) || r->pitState != 2) return;
  // A penalty stop ends silently and clears the penalty flag, which also lets the queued 199 radio
  // request lapse.
  if (c->flags & kFlagPenaltyOn) {
    c->flags &= ~kFlagPenaltyOn;
    return;
  }
  const bool followed = car == Followed();
  const int d = Now() - c->stopStart;
  int event = -1;
  // Stop length d picks the remark: above 25 gives 121, 18..25 gives 200 or 122, 7..17 gives 204
  // or 123, and 6 or less gives 203 for the followed car only. A followed car with d=10 gets 204.
  if (d > 25)
    event = 121;
  else if (d > 17)
    event = followed ? 200 : 122;
  else if (d > 6)
    event = followed ? 204 : 123;
  else if (followed)
    event = 203;
  // Built even when the event is -1, so the setting remark below reuses its PitStill3 check and
  // category.
  SndSpeechRequest q = Make(4, 50, event, car);
  q.categories = 128;
  q.validate = PitStill3;
  q.b = car;
  if (event >= 0) Push(q);
  if (followed) {
    const bool wetSetting = SndCarRecord_HasWetSetting(r);
    int remark = -1;
    if (Wet() && !wetSetting) remark = 111;
    if (!Wet() && wetSetting) remark = 112;
    if (remark >= 0) {
      q.event = remark;
      Push(q);
    }
  }
}

void OnPitExit(int car, int, int) {
  SndCarRecord* r = Rec(car);
  if (r == nullptr) return;
  if (car == Followed()) {
    SndCommentary_SetPacing(2);
    m.flagA = m.flagB = 0;
  }
  // Spoken only if the car leaves from pit state 2.
  if (SndCommentary_IsRelevant(car) && r->pitState == 2) {
    SndSpeechRequest q = Make(6, 1, 7, car);
    q.a = 3;
    q.categories = 128;
    Push(q);
  }
}

void OnQualifyingPitExit(int car, int, int) {
  SndCarRecord* r = Rec(car);
  CarMemory* c = Mem(car);
  if (r == nullptr) return;
  const int laps = r->laps;
  // A lap count below the stored one is stored and nothing is said.
  const bool down = laps < c->qualifyingLaps;
  c->qualifyingLaps = laps;
  if (down) return;
  const bool followed = car == Followed();
  if (followed) SndCommentary_SetPacing(2);
  SndSpeechRequest q = Make(6, 1, 8, car);
  q.a = 4;
  q.categories = 0x8000;
  // The followed car's exit with no pit stops gives event 29 once. Other cars placed worse than 7
  // speak only when the noise's low 2 bits are 0, one case in four.
  if (followed && r->pitCount == 0) {
    if (c->qualifyingExitSaid) return;
    c->qualifyingExitSaid = 1;
    q.event = 29;
  } else if (r->position > 7 && (SndNoise_Get() & 3) != 0) {
    return;
  }
  Push(q);
}

void OnRulesEvent(int car, int type, int value) {
  CarMemory* c = Mem(car);
  if (c == nullptr) return;
  const int now = Now();
  switch (type) {
    case 1: c->flags &= ~kFlagBlue; break;
    case 2:
      // A new kind 2 run starts only if none is active and more than 25 units passed since the
      // last start. Starting it clears both said-flags so RulesCheck speaks again.
      if (!(c->flags & kFlagBlue) && now - c->lastBlueEvent > 25) {
        c->flags = (c->flags | kFlagBlue) & ~(kFlagBlueSaid | kFlagBlueAgain);
        c->blueTime = now;
        c->lastBlueEvent = now;
      }
      break;
    case 3: c->flags &= ~kFlagSecond; break;
    case 4:
      if (!(c->flags & kFlagSecond)) {
        c->flags = (c->flags | kFlagSecond) & ~kFlagSecondSaid;
        c->secondTime = now;
        c->secondValue = value;
      }
      break;
    case 5:
      // Each kind 5 records the penalty type and counts it; RulesCheck remarks only while the
      // count is below 2.
      c->penalty = value;
      ++c->penaltyCount;
      c->flags |= kFlagPenalty | kFlagPenaltyOn;
      break;
    case 7: c->flags |= kFlagKind7; break;
    // Kind 9 clears every flag, including an active penalty.
    case 9: c->flags = 0; break;
    default: break;
  }
}

void OnContact(int car, int, int) {
  SndCarRecord* r = Rec(car);
  CarMemory* c = Mem(car);
  if (r == nullptr) return;
  const snd_ContactReport& k = r->contact;
  const int now = Now();
  // Counts are kept for every contact before the throttles below, so the first-lap summary sees
  // all of them.
  ++c->contacts;
  // Kinds outside 0..8 are folded into kind 0.
  const int kind = k.kind >= 0 && k.kind < 9 ? k.kind : 0;
  const int previous = c->lastContactSeen[kind];
  const int previousOther = c->lastOther;
  c->lastContactSeen[kind] = now;
  if (kind == 3) c->lastOther = k.other;
  // At most one contact remark every 3 units across all cars, and none within 6 units of this
  // car's last status remark.
  if (!SndCommentary_IsRelevant(car) || now - m.lastContactSpeech < 3 || now - c->lastStatusRemark < 6 ||
      SndCarRecord_IsOut(r))
    return;
  const int followed = Followed();
  const int recent = SndCommentary_RecentSubject();
  SndSpeechRequest q = Make(6, 50, -1, car);
  q.a = 3;
  q.categories = 2;
  q.validate = StatusUnchanged;
  q.b = car;
  q.spare = r->status;
  if (kind == 2) {
    // The same kind within 11 units is a repeat, which gives 12 for the followed car up to 3
    // times. Otherwise: the leader speaks 11 when noise % 134 is 66 or more, strength 4..30 gives
    // 64/65, 31 and up gives 61, and weaker contacts give nothing.
    if (previous != 0 && now - previous <= 11) {
      if (car == followed && c->repeats < 3) {
        ++c->repeats;
        q.event = 12;
      }
    } else {
      c->repeats = 0;
      if (r->position <= 1 && SndNoise_Get() % 134 >= 66) {
        q.event = 11;
      } else if (k.strength >= 4 && k.strength < 31) {
        q.event = car == recent ? 65 : 64;
      } else if (k.strength >= 31) {
        q.event = 61;
        if (car == recent) q.subject = kSndNoSubjectCar;
      }
    }
  } else if (kind == 3) {
    const int other = k.other;
    const SndCarRecord* o = Rec(other);
    if (o == nullptr) return;
    // When the followed car reports, the other car becomes the subject. A repeat needs the same
    // other car within 9 units. Strength above 35 gives 59, below 4 gives nothing, and masks 256,
    // 512 or 1280 with the other car ahead give 66.
    if (car == followed) {
      q.subject = static_cast<std::int16_t>(other);
      q.detail = static_cast<std::int16_t>(o->position);
      if (previous != 0 && now - previous <= 9 && previousOther == other) {
        if (c->repeats < 3) {
          ++c->repeats;
          q.event = 12;
        }
      } else {
        c->repeats = 0;
        const bool ahead = o->position < r->position;
        if (k.strength > 35)
          q.event = 59;
        else if (k.strength < 4)
          q.event = -1;
        else if ((k.partMask == 256 || k.partMask == 512 || k.partMask == 1280) && ahead)
          q.event = 66;
        else
          q.event = other == recent ? 63 : 62;
      }
    } else if (other == followed) {
      const bool reporterAhead = r->position < o->position;
      if (k.strength >= 29)
        q.event = 59;
      else if (k.strength < 4)
        q.event = -1;
      else if ((k.partMask == 768 || k.partMask == 1024 || k.partMask == 1536) && reporterAhead)
        q.event = 66;
      else
        q.event = car == recent ? 63 : 62;
    }
  } else if (kind >= 4 && kind <= 8) {
    q.event = 60;
  }
  if (q.event < 0) return;
  // The global gap restarts only if the queue accepted the request.
  if (Push(q)) m.lastContactSpeech = now;
}

void OnStatus(int car, int, int) {
  SndCarRecord* r = Rec(car);
  CarMemory* c = Mem(car);
  if (r == nullptr) return;
  // Bit pairs 0x3 and 0xC count as 1 or 2 losses, 0x10 and 0x20 count 1 each, and 0x40 counts 1
  // without choosing an event. A later group overwrites the event of an earlier one.
  const int lost = r->statusLost;
  int groups = 0;
  int event = -1;
  int counted = 0;
  if (lost & 0x3) {
    ++groups;
    counted += (lost & 0x3) == 0x3 ? 2 : 1;
    event = Pair(88, 89, car);
  }
  if (lost & 0xC) {
    ++groups;
    counted += (lost & 0xC) == 0xC ? 2 : 1;
    event = Pair(92, 93, car);
  }
  if (lost & 0x10) {
    ++groups;
    ++counted;
    event = Pair(90, 91, car);
  }
  if (lost & 0x20) {
    ++groups;
    ++counted;
    event = Pair(94, 95, car);
  }
  if (lost & 0x40) ++counted;
  // Losses are added before the relevance test, so every car feeds the first-lap summary.
  c->losses += counted;
  if (!SndCommentary_IsRelevant(car) || InPitLane(r) || r->laps < 1 || event < 0) return;
  const int now = Now();
  SndSpeechRequest q = Make(6, 50, event, car);
  q.a = 4;
  q.categories = 1024;
  q.validate = StatusUnchanged;
  q.b = car;
  q.spare = r->status;
  // For lost = 0x13 there are 2 groups and 3 losses, so 90/91 becomes the general 86/87 at
  // priority 1. A second loss within 5 units also does this.
  if (groups > 1 || now - c->lastStatusRemark < 5) {
    q.priority = 1;
    q.event = Pair(86, 87, car);
  }
  c->lastStatusRemark = now;
  Push(q);
}

void OnHudEvent(int car, int value, int) {
  SndCarRecord* r = Rec(car);
  CarMemory* c = Mem(car);
  const SndRaceState& race = Race();
  if (r == nullptr || car != Followed() || InPitLane(r) || r->laps < 2 || race.setup.pitMessagesOn == 0 ||
      race.playerFinished)
    return;
  SndSpeechRequest q = Make(6, 50, -1, car);
  q.a = 20;
  q.categories = 2048;
  // 1..2999 speaks 201 once per pit stop, since OnPitStop clears hudSaid. 0 speaks 205 once per
  // session.
  if (value >= 1 && value <= 2999 && !c->hudSaid) {
    c->hudSaid = 1;
    q.event = 201;
  } else if (value == 0 && !m.hud205Said) {
    m.hud205Said = 1;
    q.event = 205;
  }
  if (q.event < 0) return;
  // Lets OnRetired choose 146 for the followed car later.
  c->hudRemarked = 1;
  Push(q);
}

void OnDamage(int car, int, int) {
  if (Rec(car) == nullptr) return;
  SndSpeechRequest q = Make(6, 1, 98, car);
  q.a = 10;
  q.categories = 256;
  Push(q);
}

void OnRetired(int car, int, int) {
  if (Rec(car) == nullptr) return;
  const int followed = Followed();
  SndSpeechRequest q = Make(6, 1, -1, car);
  q.a = 8;
  q.categories = 512;
  // The followed car's teammate gets 219. The followed car gets 146 after a HUD remark with pit
  // messages on. Everyone else gets 145/147.
  if (followed >= 0 && car == SndTeam_MateOf(followed))
    q.event = 219;
  else if (car == followed && m.cars[car].hudRemarked && Race().setup.pitMessagesOn != 0)
    q.event = 146;
  else
    q.event = Pair(145, 147, car);
  Push(q);
}

void OnFinished(int car, int, int) {
  // Pending speech is dropped; only race.driver[0] gets 223, and every finisher queues 166 as kind
  // 10.
  SndSpeechQueue_Clear();
  if (car == Race().driver[0]) Push(Make(4, 1, 223, car));
  SndSpeechRequest later = Make(10, 1, 166, car);
  later.a = 10;
  Push(later);
}

void OnFinishedShort(int car, int, int) {
  SndSpeechQueue_Clear();
  SndSpeechRequest later = Make(10, 1, 166, car);
  later.a = 10;
  Push(later);
}

void OnResults(int, int, int) {
  const SndRaceState& race = Race();
  SndSpeechQueue_Clear();
  SndCommentary_SetPacing(0);
  // On track 15 in a season race with language 0, one remark (13) replaces the whole order.
  if (race.track == 15 && race.mode == kSndModeSeasonRace && Language() == 0) {
    Push(SndSpeech_Make(4, 1, 13, -1, 0));
    return;
  }
  int cars[snd::kCarCount];
  int n = 0;
  // The finish order is read up to the first entry outside 0..kCarCount-1.
  while (n < snd::kCarCount && race.finishOrder[n] >= 0 && race.finishOrder[n] < snd::kCarCount) {
    cars[n] = race.finishOrder[n];
    ++n;
  }
  if (n == 0) return;
  const bool bothChanges = SndWeather_ChangedFromDry() && SndWeather_ChangedFromWet();
  // On track 12 without both weather changes, the head names the winner (150 for language 6 in a
  // season race, else 151), and the rest follow from place 1.
  if (race.track == 12 && !bothChanges) {
    const int winnerEvent = Language() == 6 && race.mode == kSndModeSeasonRace ? 150 : 151;
    SndSpeechRequest head = SndSpeech_Make(2, 1, winnerEvent, cars[0], 0);
    PushSequence(head, cars + 1, n - 1, 151, 1, 1);
    return;
  }
  PushSequence(SndSpeech_Make(2, 1, 152, -1, 0), cars, n, 151, 1);
}

void OnQualifyingResults(int, int, int) {
  const SndRaceState& race = Race();
  SndSpeechQueue_Clear();
  SndCommentary_SetPacing(2);
  int running = 0;
  // Claimed cars minus retirements, floored at 0, limit how much of the finish order is read.
  for (int c = 0; c < snd::kCarCount; ++c)
    if (SndCarRecord_IsClaimed(Rec(c))) ++running;
  running -= race.retiredCount;
  if (running < 0) running = 0;
  int cars[snd::kCarCount];
  int n = 0;
  while (n < running && race.finishOrder[n] >= 0 && race.finishOrder[n] < snd::kCarCount) {
    cars[n] = race.finishOrder[n];
    ++n;
  }
  PushSequence(SndSpeech_Make(2, 1, 23, -1, 0), cars, n, 22, 1);
}

void OnResumed(int, int, int) {
  const SndRaceState& race = Race();
  const SndCarRecord* r = Rec(Followed());
  // Spoken only mid-race on a live (non-replay) session after the followed car's first lap.
  if (r == nullptr || r->laps < 1 || race.replay || !race.raceStarted) return;
  if (SndSpeech_OwnsStream() && !SndCdStream_IsBusy()) SndCommentary_PlayEvent(167, Followed(), 0);
}

// Each table is indexed by event slot; kEmpty is returned for an unknown table.
constexpr SndSlotHandler kEmpty[kSndSlotCount] = {Empty, Empty, Empty, Empty, Empty, Empty, Empty, Empty,
                                                  Empty, Empty, Empty, Empty, Empty, Empty, Empty, Empty,
                                                  Empty, Empty, Empty, Empty, Empty, Empty};
// Slot order: 0 intro, 1 grid, 2 start call, 4 lights, 7 lap time, 8..11 pit entry, stop, time and
// exit, 12 radio, 13 rules, 14 contact, 15 status, 16 HUD, 17 damage, 18 retired, 19 finished, 20
// results, 21 resumed.
constexpr SndSlotHandler kRace[kSndSlotCount] = {
    OnIntro,    OnGrid,    OnStartCall,  Empty,     OnLights,    Empty,    Empty,      OnLapTime,
    OnPitEntry, OnPitStop, OnPitTime,    OnPitExit, OnRadioFlag, OnRulesEvent, OnContact, OnStatus,
    OnHudEvent, OnDamage,  OnRetired,    OnFinished, OnResults,  OnResumed};
// The short race keeps only lights, lap times, contacts, retirements, its own finish, results and
// resumes.
constexpr SndSlotHandler kShortRace[kSndSlotCount] = {
    Empty, Empty, Empty, Empty, OnLights, Empty, Empty,     OnLapTime,       Empty,     Empty,     Empty,
    Empty, Empty, Empty, OnContact, Empty, Empty, Empty, OnRetired, OnFinishedShort, OnResults, OnResumed};
// Qualifying routes slot 11 to OnQualifyingPitExit and slot 20 to qualifying results.
constexpr SndSlotHandler kQualifying[kSndSlotCount] = {
    OnQualifyingIntro, Empty, Empty, Empty, Empty,       Empty,     Empty, Empty, Empty, Empty, Empty,
    OnQualifyingPitExit, OnRadioFlag, Empty, OnContact, OnStatus, Empty, Empty, Empty, Empty, OnQualifyingResults,
    Empty};
constexpr SndSlotHandler kIntroGrid[kSndSlotCount] = {OnIntro, OnGrid, Empty, Empty, Empty, Empty, Empty, Empty,
                                                      Empty,   Empty,  Empty, Empty, Empty, Empty, Empty, Empty,
                                                      Empty,   Empty,  Empty, Empty, Empty, Empty};

// ---- Frame checks ----

void RulesCheck(int car, int again) {
  SndCarRecord* r = Rec(car);
  CarMemory* c = Mem(car);
  // Only the followed car, with warnings on, outside the pit lane and still running, gets rules
  // remarks.
  if (car != Followed() || Race().setup.warningsOn == 0 || InPitLane(r) || SndCarRecord_IsOut(r)) return;
  const int now = Now();
  SndSpeechRequest q = Make(6, 50, -1, car);
  q.a = 15;
  q.categories = 16;
  q.detail = 0;
  q.b = car;
  // Remarks need speed above 25 on class 0. A stopped or off-track car returns early, which also
  // holds back the later branches while a kFlagBlue or kFlagSecond remark is due.
  const bool moving = r->speed > 25 && c->surface.cls == 0;
  // After 10 units of kFlagBlue the first remark is 68 (70 when `again`). Past 20 units, a single
  // 71 follows.
  if ((c->flags & kFlagBlue) && now - c->blueTime > 10) {
    if (!moving) return;
    q.validate = RulesFlagStill;
    q.spare = kFlagBlue;
    if (c->flags & kFlagBlueSaid) {
      if (now - c->blueTime > 20 && !(c->flags & kFlagBlueAgain)) {
        q.event = 71;
        c->flags |= kFlagBlueAgain;
      }
    } else {
      q.event = again ? 70 : 68;
      c->flags |= kFlagBlueSaid;
    }
    if (q.event >= 0) Push(q);
  } else if ((c->flags & kFlagSecond) && now - c->lastSecondRemark > 10) {
    if (!moving) return;
    q.validate = RulesFlagStill;
    q.spare = kFlagSecond;
    // A kind 4 run is remarked once (72, or 73 when `again`), and not at all for values 2 and 5.
    if (!(c->flags & kFlagSecondSaid) && c->secondValue != 2 && c->secondValue != 5) {
      q.event = again ? 73 : 72;
      c->flags |= kFlagSecondSaid;
      c->lastSecondRemark = now;
      Push(q);
    }
  } else if ((c->flags & kFlagPenalty) && c->penaltyCount < 2 && LapsToGo(r) > 3) {
    // A kind 10 radio request (199) stays valid while kFlagPenaltyOn is set, then the commentary
    // remark follows by penalty type.
    SndSpeechRequest radio = q;
    radio.kind = 10;
    radio.a = 4;
    radio.event = 199;
    radio.validate = RulesFlagStill;
    radio.spare = kFlagPenaltyOn;
    Push(radio);
    q.a = 3;
    switch (c->penalty) {
      case 1: q.event = 149; break;
      case 2:
      case 4: q.event = 11; break;
      case 6: q.event = 48; break;
      default:
        q.event = 67;
        if (again) q.subject = kSndNoSubjectCar;
        break;
    }
    Push(q);
    // Cleared so the penalty is remarked once.
    c->flags &= ~kFlagPenalty;
  }
}

void SurfaceCheck(int car, int again) {
  SndCarRecord* r = Rec(car);
  CarMemory* c = Mem(car);
  if (!SndCommentary_IsRelevant(car) || InPitLane(r) || SndCarRecord_IsOut(r)) return;
  Surface& s = c->surface;
  const int now = Now();
  const bool agree = WheelsAgree(r);
  if (agree) {
    s.disagreeSince = 0;
    // A new agreed class saves the old one with its duration, restarts timing and clears both
    // report flags.
    if (r->wheelOff[0] != s.cls) {
      s.previous = s.cls;
      s.previousFor = now - s.since;
      s.cls = r->wheelOff[0];
      s.since = now;
      s.position = r->position;
      s.reported = s.reportedMixed = 0;
    }
  } else if (s.disagreeSince == 0) {
    s.disagreeSince = now;
  }
  SndSpeechRequest q = Make(4, 50, -1, car);
  q.categories = 8;
  q.b = car;
  // Each agreed class is considered once, more than 1 unit after it began.
  if (agree && now - s.since > 1 && !s.reported) {
    // Leaving the track for class 1 or 2 gives 100/101. It is validated to stay on that class and
    // below speed 30, and the position is refreshed for the later comparison.
    if (s.previous == 0 && s.cls != 0) {
      s.position = r->position;
      if (s.cls == 1 || s.cls == 2) {
        q.kind = 6;
        q.a = 5;
        q.event = s.cls == 1 ? 100 : 101;
        q.validate = OnClassStill;
        q.spare = s.cls;
      }
    } else if (s.cls == 0 && s.previous != 0 && s.previousFor >= 5) {
      if (r->position - s.position > 6) {
        if (car == Followed() || again) q.event = 106;
      } else if ((SndNoise_Get() & 0x7F) >= 61 && car == Followed()) {
        q.event = 105;
      }
    }
    s.reported = 1;
    if (q.event >= 0) Push(q);
  } else if (!agree && s.disagreeSince != 0 && now - s.disagreeSince > 1 && s.cls == 0 && !s.reportedMixed) {
    q.kind = 6;
    q.a = 2;
    q.validate = StillMixed;
    q.event = again ? 103 : 102;
    s.reportedMixed = 1;
    Push(q);
  }
}

void TrendCheck(int car) {
  SndCarRecord* r = Rec(car);
  CarMemory* c = Mem(car);
  // Runs for the followed car once it has 4 laps, at most every 4 laps.
  if (car != Followed() || r->laps < 4 || r->laps - c->trendLaps < 4) return;
  const int p = r->position;
  const int q = c->trendPosition;
  int event = -1;
  // Place below 2, or a gain of more than 5 since the last check, gives 218. Falling more than 5
  // behind both the grid and the last check gives 220. With the initial -1, a car gridded 2 and
  // now 9 at its first check gets 220.
  if (p < 2 || (q > 5 && p < q - 5))
    event = 218;
  else if (p > r->gridPosition + 5 && p > q + 5)
    event = 220;
  if (event >= 0) Push(Make(4, 50, event, car));
  c->trendLaps = r->laps;
  c->trendPosition = p;
}

}  // namespace

const SndSlotHandler* SndCommentary_Handlers(int table) {
  switch (table) {
    case kSndTableRace: return kRace;
    case kSndTableShortRace: return kShortRace;
    case kSndTableQualifying: return kQualifying;
    case kSndTableIntroGrid: return kIntroGrid;
    default: return kEmpty;
  }
}

// Clears all per-car and session memory at once.
void SndCommentaryEvents_Reset() { m = Memory{}; }

// Rules, then surface, then trend; qualifying skips the rules check.
void SndCommentary_RaceChecks(int car, int again) {
  if (Rec(car) == nullptr) return;
  RulesCheck(car, again);
  SurfaceCheck(car, again);
  TrendCheck(car);
}

void SndCommentary_QualifyingChecks(int car) {
  if (Rec(car) == nullptr) return;
  SurfaceCheck(car, 0);
  TrendCheck(car);
}

void SndCommentary_StartSpeech() {
  const SndRaceState& race = Race();
  const int followed = Followed();
  const SndCarRecord* f = Rec(followed);
  // Works only before the followed car finishes lap 1.
  if (f == nullptr || f->laps >= 1) return;
  // The pre-start remark 56 is said once, while slower than 10 with bit 0 of the event flags set.
  if (!race.raceStarted && !m.startSaid && f->speed < 10 && (f->state.eventFlags & 0x1)) {
    m.startSaid = 1;
    Push(Make(4, 1, 56, followed));
  }
  if (!race.raceStarted) return;
  const int since = Now() - race.raceStartTime;
  // Start gains are looked for 7..14 units after the start. A car needs speed 26 or more, a
  // position 251..299 past the line point, more than 3 places gained from its grid slot, and no
  // damage, contacts or penalties. CleanStart rechecks this at play time.
  if (since < 7 || since > 14) return;
  for (int car = 0; car < snd::kCarCount; ++car) {
    const SndCarRecord* r = Rec(car);
    CarMemory* c = Mem(car);
    if (!SndCarRecord_IsClaimed(r) || !SndCommentary_IsRelevant(car) || c->startGainSaid) continue;
    const int along = r->state.lapDistance - race.trackInfo.linePoint;
    if (r->speed >= 26 && along >= 251 && along <= 299 && r->gridPosition - r->position > 3 &&
        SndCarRecord_MissingParts(r) == 0 && c->contacts == 0 && c->penaltyCount == 0) {
      c->startGainSaid = 1;
      SndSpeechRequest q = Make(4, 50, 49, car);
      q.validate = CleanStart;
      q.b = car;
      Push(q);
    }
  }
}

void SndCommentary_FirstLapSummary() {
  const SndRaceState& race = Race();
  const SndCarRecord* f = Rec(Followed());
  if (m.firstLapSaid || !race.raceStarted || f == nullptr) return;
  const int since = Now() - race.raceStartTime;
  // Said once, 15..17 units after the start, if the followed car is placed 20 or better, faster
  // than 20 and has no penalty.
  if (since < 15 || since > 17) return;
  if (f->position > 20 || f->speed < 21 || m.cars[Followed()].penaltyCount != 0) return;
  m.firstLapSaid = 1;
  int contacts = 0;
  int losses = 0;
  for (const CarMemory& c : m.cars) {
    contacts += c.contacts;
    losses += c.losses;
  }
  int event = -1;
  SndSpeechValidate validate = QuietFirstLap;
  // 31+ contacts with 9+ losses gives 47. Fewer than 16 contacts or 4 losses gives 45, and then
  // only with at most 2 contacts and no losses. Anything between gives 46: 20 contacts and 5
  // losses gives 46.
  if (contacts >= 31 && losses >= 9) {
    event = 47;
    validate = nullptr;  // a busy first lap stays busy: spoken as chosen
  } else if (contacts < 16 || losses < 4) {
    if (contacts <= 2 && losses == 0) event = 45;
  } else {
    event = 46;
    validate = nullptr;
  }
  if (event < 0) return;
  SndSpeechRequest q = Make(4, 50, event, Followed());
  q.validate = validate;
  Push(q);
}

void SndCommentary_TrackCondition() {
  const int level = SndWeather_Level();
  if (level < 0) return;
  // A negative level is ignored, and the first valid level is only recorded.
  if (m.rainSeen < 0) {
    m.rainSeen = level;
    return;
  }
  const int followed = Followed();
  const SndCarRecord* f = Rec(followed);
  // A steady level is remarked once: 4 gives 155, 5 gives 154, and 0 or 1 give 160 when the
  // noise's low 6 bits exceed 50. The remark is dropped if the level changes before it plays.
  if (level == m.rainSeen) {
    if (m.rainSaid) return;
    m.rainSaid = 1;
    int event = -1;
    if (level == 4) event = 155;
    if (level == 5) event = 154;
    if ((level == 0 || level == 1) && (SndNoise_Get() & 0x3F) > 50) event = 160;
    if (event < 0) return;
    SndSpeechRequest q = SndSpeech_Make(10, 100, event, kSndNoSubjectCar, 0);
    q.a = 60;
    q.categories = 4;
    q.validate = RainUnchanged;
    q.spare = level;
    Push(q);
    return;
  }
  const int before = m.rainSeen;
  m.rainSeen = level;
  // A change lets the new level get its own steady remark later.
  m.rainSaid = 0;
  SndSpeechRequest q = SndSpeech_Make(4, 100, -1, kSndNoSubjectCar, 0);
  q.categories = 4;
  SndSpeechRequest radio = SndSpeech_Make(10, 50, -1, followed, f != nullptr ? f->position : 0);
  radio.a = 20;
  radio.b = followed;
  // Dry (2 or below) to 3 or 4 gives 156, plus radio 221 while the followed car has no wet
  // setting. Any change to 5 gives 157. A change from 3 to 4 matches no case and says nothing.
  if (before <= 2 && (level == 3 || level == 4)) {
    q.event = 156;
    Push(q);
    if (f != nullptr && !SndCarRecord_HasWetSetting(f)) {
      radio.event = 221;
      radio.validate = StillDry;
      Push(radio);
    }
  } else if (level == 5) {
    q.event = 157;
    Push(q);
  } else if (before > 2 && level <= 2) {
    // "From level 0": the level before this change is always a wet one, so the remark
    // for a track that was bone dry before the rain asks the weather history whether it
    // ever saw level 0 give way.
    if (SndWeather_ChangedFromZero())
      q.event = 159;
    else if (level > 1)
      q.event = 158;
    else
      q.event = 161;
    Push(q);
    // The wet-setting radio follows only remark 158.
    if (q.event == 158 && f != nullptr && SndCarRecord_HasWetSetting(f)) {
      radio.event = 222;
      radio.validate = StillWetSetting;
      Push(radio);
    }
  }
}

void SndCommentary_Countdown() {
  const SndRaceState& race = Race();
  // Remaining session time; for 900 the first unmarked window matching is 871..929, which gives
  // event 40.
  const int remaining = race.sessionTimerStart + race.sessionTimerLength - Now();
  struct Window {
    int from, to, event;
  };
  static const Window kWindows[] = {{1771, 1829, 41}, {871, 929, 40}, {571, 629, 38}, {271, 329, 37}, {176, 184, 36},
                                    {116, 124, 35},   {56, 64, 34},   {26, 34, -1},   {9, 11, -1}};
  for (int w = 0; w < static_cast<int>(sizeof kWindows / sizeof kWindows[0]); ++w) {
    const Window& win = kWindows[w];
    // Each window is marked when first hit, and only that one is handled this call.
    if (remaining < win.from || remaining > win.to || (m.countdownMarks >> w & 1)) continue;
    m.countdownMarks |= 1 << w;
    // The last two windows only mark themselves; the others speak when the noise's low 2 bits are
    // 0.
    if (win.event < 0 || (SndNoise_Get() & 3) != 0) return;
    SndSpeechRequest q = SndSpeech_Make(6, 1, win.event, -1, 0);
    q.a = 5;
    q.categories = 4096;
    Push(q);
    return;
  }
}

void SndCommentary_WinnerRequest() {
  const SndRaceState& race = Race();
  const int winner = race.finishOrder[0];
  const int second = race.finishOrder[1];
  if (winner < 0 || winner >= snd::kCarCount) return;
  // Event 14 when the first two finishers share a team, otherwise 15; a missing runner-up counts
  // as a different team.
  const bool sameTeam = second >= 0 && second < snd::kCarCount && SndTeam_OfCar(winner) == SndTeam_OfCar(second);
  Push(SndSpeech_Make(0, 1, sameTeam ? 14 : 15, winner, 0));
}

void SndCommentary_QueueRaceStart() { Push(SndSpeech_Make(4, 1, 9, -1, 0)); }
