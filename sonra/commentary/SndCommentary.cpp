/*
 * Runs the spoken commentary. SetState takes from kStates a frame routine, a handler table for the
 * race-event slots and a speech category mask, and each Frame claims the CD stream and runs that
 * routine. The qualifying and race routines visit one car per call with a cursor, and their
 * per-car checks queue speech requests. Speak then takes one event from the speech queue when the
 * stream is owned and idle and pacing allows. PlayEvent evaluates that event's phrase tree into a
 * rotating phrase list and hands it to the CD stream. All state lives in the single State g, and
 * the claim token, the switches and the loaded table gate every playback.
 */
#include "sonra/commentary/SndCommentary.h"

#include "platform/iop/iopkernel.h"
#include "platform/machine/Traces.h"
#include "sonra/SndCdStream.h"
#include "sonra/SndRaceState.h"
#include "sonra/SndStreamClaim.h"
#include "sonra/commentary/SndCommentaryEvents.h"
#include "sonra/commentary/SndSpeechQueue.h"
#include "sonra/engine/SndEngine.h"

namespace {

using FrameRoutine = void (*)();

// Phrase lists are used in turn, so a given list is rewritten only on every fifth PlayEvent.
constexpr int kPhraseLists = 5;
constexpr int kHistory = 256;
constexpr int kVarCount = snd::kSndSpeechVariableCount;

void QualifyingFrame();
void RaceFrame();
void WinnerFrame();
void TestFrame();

// States with no routine (0, 3, 8) do nothing per frame; a row with setsMask false leaves the
// current category mask as it was.
struct StateRow {
  FrameRoutine routine;
  int table;
  bool setsMask;
  std::uint32_t mask;
};
// By commentary state 0-10.
const StateRow kStates[11] = {
    {nullptr, kSndTableEmpty, false, 0},
    {QualifyingFrame, kSndTableQualifying, true, 0xFC0A},
    {SndCommentary_Speak, kSndTableIntroGrid, false, 0},
    {nullptr, kSndTableRace, true, 0x512},
    {RaceFrame, kSndTableShortRace, true, 0xFFE},
    {RaceFrame, kSndTableRace, true, 0xFFE},
    {RaceFrame, kSndTableRace, true, 0xFFE},
    {SndCommentary_Speak, kSndTableIntroGrid, true, 0xFFE},
    {nullptr, kSndTableRace, true, 0xD1A},
    {WinnerFrame, kSndTableEmpty, true, 0x10000},
    {TestFrame, kSndTableEmpty, true, 0xFFFFFFFFu},
};

struct State {
  int state = 0;
  FrameRoutine routine = nullptr;
  int table = kSndTableEmpty;
  int suspended = 0;
  FrameRoutine savedRoutine = nullptr;
  int savedTable = kSndTableEmpty;
  int commentary = 0;
  int radio = 0;
  int loaded = 0;
  int filesFailed = 0;
  int language = 0;
  // The loaded language table, distinct from table, which indexes the handler tables.
  SndEventTable* table_ = nullptr;
  std::int32_t vars[kVarCount] = {};
  // -1 while speech holds no stream claim; set by SndSpeech_ClaimStream and cleared by LoseStream.
  int speechToken = -1;
  // In clock units between selections; 0 switches to counting Speak calls against FrameThreshold.
  int pacing = 2;
  int frameCounter = 0;
  int skip = 0;
  int cursor = 0;
  std::uint32_t relevant = 0x3FFFFF;
  int speaking = -1;
  SndPhraseList lists[kPhraseLists] = {};
  int nextList = 0;
  int winnerSpoken = 0;
  int testCar = 0;
  SndSpokenEvent history[kHistory] = {};
  int spoken = 0;
  int slotCalls[21] = {};
};
State g;

SndRaceState& Race() { return *SndRace_Get(); }

// Called when the claim is taken away: stops whatever plays and drops the token so the next Frame
// claims again.
void LoseStream() {
  if (SndCdStream_IsBusy()) SndCdStream_Stop();
  g.speechToken = -1;
}

int FrameThreshold() { return g.language == 6 ? 60 : 28; }

void ResetVariables() {
  // The track variable survives every reset; all others return to -1 apart from the fixed defaults
  // in 0-6.
  const int track = g.vars[4];
  for (int i = 0; i < kVarCount; ++i) g.vars[i] = -1;
  g.vars[0] = 6;
  g.vars[1] = 0;
  g.vars[2] = 0;
  g.vars[3] = 3;
  g.vars[4] = track;
  g.vars[5] = 6;
  g.vars[6] = 0;
}

void ResetCommon() {
  SndCommentaryEvents_Reset();
  ResetVariables();
  SndSpeechQueue_Clear();
  SndSpeechQueue_SetEnabled(1);
  SndSpeechQueue_ResetGroups();
  SndSpeechQueue_SetLastSelection(0);
  SndSpeechQueue_SetCategories(0xFFFFFFFFu);
  // Every car counts as relevant until the cursor's next round recomputes the mask.
  g.relevant = (1u << snd::kCarCount) - 1;
  for (int c = 0; c < snd::kCarCount; ++c) SndSpeechQueue_SetBias(c, 4);
  SndSpeechQueue_SetBias(kSndNoSubjectCar, 0);
  g.pacing = 2;
  g.frameCounter = 0;
  g.cursor = 0;
}

bool Present(int car) {
  const SndCarRecord* r = SndRace_Car(car);
  return r != nullptr && SndCarRecord_IsClaimed(r);
}

// The per-car round of the qualifying and race frames: the followed car every frame,
// and the cursor car when it is present, relevant and another car.
template <typename Checks>
int CarRound(Checks checks) {
  // Relevance is recomputed only when the cursor is at 0, so one mask serves a whole round of
  // kCarCount calls.
  if (g.cursor == 0) SndCommentary_ComputeRelevantCars();
  const int followed = Race().followed[0];
  if (Present(followed)) checks(followed);
  if (g.cursor != followed && Present(g.cursor) && SndCommentary_IsRelevant(g.cursor)) checks(g.cursor);
  // Returns the cursor already advanced, so the callers' tests see the next car to visit.
  g.cursor = (g.cursor + 1) % snd::kCarCount;
  return g.cursor;
}

void QualifyingFrame() {
  const int cursor = CarRound([](int car) { SndCommentary_QualifyingChecks(car); });
  // Cursor 5 here means car 4 was just visited.
  if (cursor == 5) SndCommentary_Countdown();
  SndCommentary_Speak();
}

void RaceFrame() {
  // The race round starts with speech start and a first-lap summary; the summary repeats at cursor
  // 15, and the track condition runs when the cursor wraps.
  if (g.cursor == 0) {
    SndCommentary_StartSpeech();
    SndCommentary_FirstLapSummary();
  }
  const int cursor = CarRound([](int car) {
    // Asks for a repeated remark on an odd noise bit or when the car is the recent subject.
    const int again = (SndNoise_Get() & 1) != 0 || car == SndCommentary_RecentSubject() ? 1 : 0;
    SndCommentary_RaceChecks(car, again);
  });
  if (cursor == 0) SndCommentary_TrackCondition();
  if (cursor == 15) SndCommentary_FirstLapSummary();
  SndCommentary_Speak();
}

void WinnerFrame() {
  // The queue is forced on so the winner request gets in even when switched off, then the previous
  // switch comes back; winnerSpoken is cleared only by ResetData.
  if (!g.winnerSpoken) {
    g.winnerSpoken = 1;
    const int enabled = SndSpeechQueue_Enabled();
    SndSpeechQueue_SetEnabled(1);
    SndCommentary_WinnerRequest();
    SndSpeechQueue_SetEnabled(enabled);
  }
  SndCommentary_Speak();
}

void TestFrame() {
  if (SndSpeech_OwnsStream() && !SndCdStream_IsBusy()) {
    g.vars[0] = g.testCar;
    g.testCar = (g.testCar + 1) % snd::kCarCount;
    // Force is 0, so the test cycle speaks only with the commentary switch on.
    SndCommentary_PlayEvent(88, g.vars[0], 0);
  }
}

void Note(int event, int subject, const SndPhraseList& list) {
  // Ring of 256 entries; the oldest is overwritten.
  SndSpokenEvent& h = g.history[g.spoken % kHistory];
  h.event = event;
  h.subject = subject;
  h.time = SndClock_Get();
  h.count = list.count;
  for (int i = 0; i < list.count; ++i) h.phrases[i] = list.phrase[i];
  ++g.spoken;
}

}  // namespace

// ---- Life and states ----

int SndCommentary_Init(int language) {
  g.language = language;
  g.table_ = SndCommentary_Load(language);
  g.loaded = g.table_ != nullptr ? 1 : 0;
  // Without files, both switches stay 0 because their setters require loaded.
  if (!g.loaded) {
    iop::printf("sonra: speech off (no commentary in language %d)\n", language);
    g.filesFailed = 1;
    g.commentary = g.radio = 0;
  }
  ResetVariables();
  SndSpeechQueue_Create(kSndSpeechQueueNodes);
  SndCommentary_Reset();
  SndCdStream_SetCallback(SndCommentary_PhraseDone);
  return g.loaded;
}

int SndCommentary_Loaded() { return g.loaded; }
const SndEventTable* SndCommentary_Table() { return g.table_; }

void SndCommentary_Reset() {
  // Resuming first clears the suspended flag and saved routine so SetState and later suspends
  // start clean.
  if (g.suspended) SndCommentary_Resume(0);
  ResetCommon();
  SndCommentary_SetState(0);
}

void SndCommentary_ResetForRestart() {
  if (g.suspended) SndCommentary_Resume(0);
  ResetCommon();
  // Keeps the current state; the next five Speak calls only clear the queue.
  g.skip = 5;
}

void SndCommentary_SetState(int state) {
  // Out-of-range states are ignored, leaving the stream and queue untouched.
  if (state < 0 || state > 10) return;
  // mend: the stream was stopped only while the speech held it, so a state change left
  // music (or a timer's stream) playing on into the new state; whatever plays stops.
  if (SndCdStream_IsBusy()) SndCdStream_Stop();
  SndSpeechQueue_Clear();
  const StateRow& row = kStates[state];
  g.state = state;
  g.routine = row.routine;
  g.table = row.table;
  g.suspended = 0;
  if (row.setsMask) SndSpeechQueue_SetCategories(row.mask);
  if (state != 0) SndCdStream_SetChannelFlags(0x04);
  SndCdStream_SetCallback(SndCommentary_PhraseDone);
}

int SndCommentary_State() { return g.state; }

void SndCommentary_Suspend() {
  // A second Suspend is ignored, so the saved routine is not replaced by null.
  if (g.suspended) return;
  SndSpeechQueue_DropSequences();
  g.savedRoutine = g.routine;
  g.savedTable = g.table;
  g.routine = nullptr;
  g.table = kSndTableEmpty;
  g.suspended = 1;
}

void SndCommentary_Resume(int firstFrame) {
  if (!g.suspended) return;
  g.routine = g.savedRoutine;
  g.table = g.savedTable;
  g.suspended = 0;
  // Slot 21 is reachable only here; Event accepts slots 0-20.
  if (firstFrame) SndCommentary_Handlers(g.table)[21](-1, 0, 0);
}

int SndCommentary_Suspended() { return g.suspended; }

void SndCommentary_Frame() {
  SndSpeech_ClaimStream();
  if (g.routine != nullptr) g.routine();
}

// ---- Switches ----

void SndCommentary_SetCommentarySwitch(int on) { g.commentary = g.loaded && on ? 1 : 0; }
void SndCommentary_SetRadioSwitch(int on) { g.radio = g.loaded && on ? 1 : 0; }
int SndCommentary_CommentarySwitch() { return g.commentary; }
int SndCommentary_RadioSwitch() { return g.radio; }
int SndCommentary_IsSpeechOn() { return g.commentary || g.radio; }
void SndCommentary_SetQueueOn(int on) { SndSpeechQueue_SetEnabled(on); }

// ---- Variables ----

void SndCommentary_SetVariable(int index, int value) {
  if (index >= 0 && index < kVarCount) g.vars[index] = value;
}
int SndCommentary_Variable(int index) { return index >= 0 && index < kVarCount ? g.vars[index] : 0; }
const std::int32_t* SndCommentary_Variables() { return g.vars; }

// ---- Pacing and categories ----

void SndCommentary_SetPacing(int p) {
  g.pacing = p;
  if (p == 0) g.frameCounter = 0;
}
int SndCommentary_Pacing() { return g.pacing; }
void SndCommentary_SetCategories(std::uint32_t mask) { SndSpeechQueue_SetCategories(mask); }
void SndCommentary_AddCategories(std::uint32_t bits) { SndSpeechQueue_SetCategories(SndSpeechQueue_Categories() | bits); }
void SndCommentary_RemoveCategories(std::uint32_t bits) {
  SndSpeechQueue_SetCategories(SndSpeechQueue_Categories() & ~bits);
}

// ---- Speaking ----

void SndCommentary_Speak() {
  if (g.skip > 0) {
    SndSpeechQueue_Clear();
    --g.skip;
    return;
  }
  const int now = SndClock_Get();
  // With pacing 0 and threshold 28, selection waits for the 29th counted call; with pacing 2 and
  // the last selection at 10, it waits until clock 13.
  const bool paced = g.pacing == 0 ? g.frameCounter > FrameThreshold()
                                   : now - SndSpeechQueue_LastSelection() > g.pacing;
  if (SndSpeech_OwnsStream() && !SndCdStream_IsBusy() && paced) {
    g.frameCounter = 0;
    const int event = SndSpeechQueue_Select();
    if (event != -1) {
      SndSpeechQueue_SetLastSelection(now);
      SndCommentary_PlayEvent(event, g.vars[0], 0);
    }
  }
  // The counter restarts on each selection attempt and in PhraseDone.
  if (g.pacing == 0) ++g.frameCounter;
}

int SndCommentary_PlayEvent(int event, int subject, int force) {
  if (event < 0 || event >= snd::kSndSpeechEventCount) return 0;
  const bool radio = event >= snd::kSndFirstRadioEvent;
  // Radio events need the radio switch, others the commentary switch, unless forced; commentary
  // about subjects 14 (languages 0, 5) or 14 and 15 (language 1) is dropped.
  if (!force && !(radio ? g.radio : g.commentary)) return 0;
  if (!radio) {
    if ((g.language == 0 || g.language == 5) && subject == 14) return 0;
    if (g.language == 1 && (subject == 14 || subject == 15)) return 0;
  }
  if (g.table_ == nullptr) return 0;
  SndPhraseList& list = g.lists[g.nextList];
  g.nextList = (g.nextList + 1) % kPhraseLists;
  list.count = 0;
  SndPhraseTree_Evaluate(g.table_, event, g.vars, &list);
  // The phrase list is built even without the stream, but nothing is recorded or played then.
  if (!SndSpeech_OwnsStream()) return 0;
  // Variable 7 + event records when the event last played.
  g.vars[7 + event] = SndClock_Get();
  g.speaking = SndSpeechQueue_RecentSubject();
  Note(event, subject, list);
  if (host::TracesOn()) iop::printf("sonra: speech event %d about car %d, %d phrases\n", event, subject, list.count);
  SndCdStream_SetCallback(SndCommentary_PhraseDone);
  // An empty list is still noted in the history and timed, yet returns 0.
  if (list.count == 0) return 0;
  return SndCdStream_Play(&list.list) != 0 ? 1 : 0;
}

void SndCommentary_Request(int event) {
  if (!g.commentary) return;
  SndSpeechRequest r = SndSpeech_Make(0, 1, event, g.vars[0], g.vars[1]);
  SndSpeechQueue_Push(r);
}

void SndCommentary_PhraseDone() {
  // Pacing is measured from the end of the last phrase, not its selection.
  SndSpeechQueue_SetLastSelection(SndClock_Get());
  g.frameCounter = 0;
}

int SndCommentary_RecentSubject() { return SndSpeechQueue_RecentSubject(); }

void SndCommentary_ComputeRelevantCars() {
  const SndRaceState& race = Race();
  const int followed = race.followed[0];
  const SndCarRecord* f = SndRace_Car(followed);
  const int now = SndClock_Get();
  std::uint32_t mask = 0;
  for (int c = 0; c < snd::kCarCount; ++c) {
    if (!Present(c)) continue;
    const SndCarRecord& r = race.cars[c];
    bool relevant = false;
    if (c == followed) {
      relevant = true;
      // The followed car is always relevant and gets bias 1.
      SndSpeechQueue_SetBias(c, 1);
    } else if (r.retiredAt != 0 && now - r.retiredAt < 8) {
      relevant = true;
    } else if (f != nullptr && SndCarRecord_Distance(&r, f, race.trackInfo.linePointCount) <= 30) {
      relevant = true;
    }
    if (relevant) mask |= 1u << c;
  }
  g.relevant = mask;
}

std::uint32_t SndCommentary_RelevantCars() { return g.relevant; }
bool SndCommentary_IsRelevant(int car) { return car >= 0 && car < snd::kCarCount && (g.relevant >> car & 1u) != 0; }

void SndCommentary_SetCdVolume(int left, int right) { SndCdStream_SetVolume(left, right); }

// ---- Slots ----

void SndCommentary_Event(int slot, int car, int value, int extra) {
  if (slot < 0 || slot > 20) return;
  ++g.slotCalls[slot];
  const SndSlotHandler handler = SndCommentary_Handlers(g.table)[slot];
  // Slots 19 and 20 both leave the queue switched off: 19 clears it before its handler, 20 opens
  // it only for its handler.
  if (slot == 19) {
    SndSpeechQueue_Clear();
    handler(car, value, extra);
    SndSpeechQueue_SetEnabled(0);
  } else if (slot == 20) {
    SndSpeechQueue_SetEnabled(1);
    handler(car, value, extra);
    SndSpeechQueue_SetEnabled(0);
  } else {
    handler(car, value, extra);
  }
}

void SndCommentary_PushEvent9() { SndCommentary_QueueRaceStart(); }

// ---- Stream claim ----

void SndSpeech_ClaimStream() {
  // One claim at a time; a busy slot registers this function as pending so it retries.
  if (g.speechToken != -1) return;
  if (SndStreamClaim_IsFree()) {
    g.speechToken = SndStreamClaim_Claim(LoseStream);
  } else {
    SndStreamClaim_SetPending(SndSpeech_ClaimStream);
  }
}

bool SndSpeech_OwnsStream() { return g.speechToken != -1; }

// ---- History ----

int SndCommentary_SpokenCount() { return g.spoken < kHistory ? g.spoken : kHistory; }
const SndSpokenEvent* SndCommentary_Spoken(int i) {
  const int count = SndCommentary_SpokenCount();
  if (i < 0 || i >= count) return nullptr;
  // Oldest first: with 300 spoken and 256 kept, index 0 maps to entry 44.
  return &g.history[(g.spoken - count + i) % kHistory];
}

int SndCommentary_SlotCalls(int slot) { return slot >= 0 && slot <= 20 ? g.slotCalls[slot] : 0; }

void SndCommentary_UseTable(SndEventTable* table, int language) {
  g.language = language;
  g.table_ = table;
  g.loaded = table != nullptr ? 1 : 0;
  // Unlike Init, it leaves the switches, filesFailed and the CD stream callback as they were.
  SndSpeechQueue_Create(kSndSpeechQueueNodes);
  SndCommentary_Reset();
}

void SndCommentary_ResetData() {
  g = State{};
  SndSpeechQueue_ResetData();
  // ResetVariables runs after the reset because the default State zeroes every variable, including
  // the track.
  ResetVariables();
}
