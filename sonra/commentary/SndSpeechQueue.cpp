/*
 * Keeps the commentary's pending speech requests in fixed node storage: order holds the node
 * indexes oldest first and freeList is a stack of unused nodes, so Push and Remove never move a
 * request itself. Select walks order and picks one request by its kind and by priority plus the
 * subject's bias, age or distance. A kind-2 request can lock later selections onto the numbered
 * kind-3 parts of its group. A picked request sets speech variables 0-3 and the recent subject,
 * then leaves the queue. Push accepts nothing until Create has run.
 */
#include "sonra/commentary/SndSpeechQueue.h"

#include <cstdlib>

#include "sonra/SndRaceState.h"
#include "sonra/commentary/SndCommentary.h"

namespace {

// All queue state lives in the single q. ResetData replaces it whole, which switches enabled back
// on and made off.
struct Queue {
  int made = 0;
  int capacity = 0;
  SndSpeechRequest nodes[kSndSpeechQueueNodes] = {};
  int order[kSndSpeechQueueNodes] = {};  // node indexes in request order
  int used = 0;
  int freeList[kSndSpeechQueueNodes] = {};
  int freeCount = 0;
  int enabled = 1;
  int inSequence = 0;
  int sequenceGroup = 0;
  int expected = 0;
  int groupCounter = 1;
  // Indexed by subject 0-22. Bias gives 0 for any other subject, -1 included.
  int bias[kSndNoSubjectCar + 1] = {};
  std::uint32_t categories = 0xFFFFFFFFu;
  int lastSelection = 0;
  int recentCar = -1;
  int recentTime = 0;
};
Queue q;

// Puts the node back on the free stack and closes the gap in order, so every position after the
// removed one moves down by one.
void Remove(int position) {
  q.freeList[q.freeCount++] = q.order[position];
  for (int i = position; i + 1 < q.used; ++i) q.order[i] = q.order[i + 1];
  --q.used;
}

int Bias(int subject) { return subject >= 0 && subject <= kSndNoSubjectCar ? q.bias[subject] : 0; }

void EndSequence() {
  q.inSequence = 0;
  q.expected = 0;
}

// A candidate displaced by another (or refused by the category mask): a kind-1 request
// leaves the queue, a kind-2 or kind-3 one ends the sequence, others stay. -> 1 when the
// request was removed (positions after it moved down by one).
int Displace(int position) {
  const int kind = q.nodes[q.order[position]].kind;
  if (kind == 1) {
    Remove(position);
    return 1;
  }
  if (kind == 2 || kind == 3) EndSequence();
  return 0;
}

// A car without a record counts as distance 0, so its kind-9 request is removed for distance only
// when a is negative.
int Distance(int car, int reference) {
  const SndCarRecord* r = SndRace_Car(car);
  if (r == nullptr) return 0;
  return std::abs(r->state.lapDistance - reference);
}

}  // namespace

int SndSpeechQueue_Create(int nodes) {
  if (nodes < kSndSpeechQueueMinimum || nodes > kSndSpeechQueueNodes) return 0;
  // Re-creating the queue keeps an earlier SetEnabled(0). Only the first creation switches the
  // queue on.
  const int enabled = q.made ? q.enabled : 1;
  q.capacity = nodes;
  q.made = 1;
  q.enabled = enabled;
  SndSpeechQueue_Clear();
  return 1;
}

int SndSpeechQueue_Push(const SndSpeechRequest& request) {
  if (!q.made || !q.enabled || q.freeCount == 0) return 0;
  const int node = q.freeList[--q.freeCount];
  q.nodes[node] = request;
  q.order[q.used++] = node;
  return 1;
}

void SndSpeechQueue_SetEnabled(int on) { q.enabled = on ? 1 : 0; }
int SndSpeechQueue_Enabled() { return q.enabled; }

void SndSpeechQueue_Clear() {
  q.used = 0;
  q.freeCount = 0;
  // Pushing capacity-1 down to 0 leaves node 0 on top, so the first Push uses node 0. Nodes at or
  // above capacity are never handed out.
  for (int i = q.capacity - 1; i >= 0; --i) q.freeList[q.freeCount++] = i;
  EndSequence();
}

void SndSpeechQueue_DropSequences() {
  for (int i = 0; i < q.used;) {
    const int kind = q.nodes[q.order[i]].kind;
    if (kind == 2 || kind == 3)
      Remove(i);
    else
      ++i;
  }
  EndSequence();
}

int SndSpeechQueue_NewGroup() { return ++q.groupCounter; }
void SndSpeechQueue_ResetGroups() { q.groupCounter = 1; }

int SndSpeechQueue_Select() {
  const int now = SndClock_Get();
  int cand = -1;
  if (q.inSequence) {
    for (int i = 0; i < q.used; ++i) {
      const SndSpeechRequest& r = q.nodes[q.order[i]];
      // Example: a kind-2 head with a 3 set expected to 2. Its parts with a 2, 1 and 0 are then
      // spoken in that order, whatever their queue order, and part 0 ends the sequence.
      if (r.kind == 3 && r.group == q.sequenceGroup && r.a == q.expected) {
        cand = i;
        break;
      }
    }
    if (cand < 0) {
      // mend: a sequence whose next part never arrived (dropped by a full queue, or
      // cleared) held the queue for the rest of the session, speaking nothing; the
      // sequence ends and the queue is chosen from again.
      EndSequence();
      return -1;
    }
    if (q.nodes[q.order[cand]].a == 0)
      EndSequence();
    else
      --q.expected;
  } else {
    // Any request whose effective priority is below 1001 can win. Every test is strict, so on a
    // tie the earlier request in order stays chosen.
    int best = 1001;
    for (int i = 0; i < q.used;) {
      const SndSpeechRequest& r = q.nodes[q.order[i]];
      const int effective = r.priority + Bias(r.subject);
      int take = 0;
      int takeBest = effective;
      bool stop = false;
      bool removed = false;
      switch (r.kind) {
        // Kinds 0 and 2 win as soon as the scan reaches them and end it, so no later request can
        // displace them; an earlier candidate is displaced by them.
        case 0: take = 1; stop = true; break;
        // A kind-1 request that cannot beat the current best is dropped from the queue, not kept
        // for later.
        case 1:
          if (effective < best)
            take = 1;
          else {
            Remove(i);
            removed = true;
          }
          break;
        case 2: take = 1; stop = true; break;
        case 4:
        case 5: take = effective < best; break;
        case 6:
          if (now - r.time > r.a) {
            Remove(i);
            removed = true;
          } else {
            take = effective < best;
          }
          break;
        case 9:
          if (Distance(r.subject, r.b) > r.a) {
            Remove(i);
            removed = true;
          } else {
            // Kind 9 competes on its raw priority, without the bias, and that raw value becomes
            // the best.
            take = r.priority < best;
            takeBest = r.priority;
          }
          break;
        case 10: take = now - r.time > r.a && effective < best; break;
        case 11: take = cand < 0 && r.time < now - q.lastSelection; break;
        default: break;  // 3, 7, 8 and unknown kinds wait
      }
      if (removed) continue;
      if (take) {
        // When Displace removed the old candidate, which always sits before i, the current request
        // has moved to i-1, so i is pulled back to keep cand and the scan on it.
        if (cand >= 0 && Displace(cand)) --i;
        cand = i;
        best = takeBest;
        if (r.kind == 2) {
          q.inSequence = 1;
          q.sequenceGroup = r.group;
          // The sequence starts here, before the category and validation checks below; these end
          // it again if they refuse the head.
          q.expected = r.a - 1;
        }
      }
      if (stop) break;
      ++i;
    }
  }
  if (cand < 0) return -1;
  const SndSpeechRequest r = q.nodes[q.order[cand]];
  // A request sharing no bit with the mask is refused for this selection. A kind-1 request leaves
  // the queue, while other kinds stay for a later mask.
  if ((r.categories & q.categories) == 0) {
    Displace(cand);
    return -1;
  }
  if (r.validate != nullptr && r.validate(&r) == 0) {
    Remove(cand);
    if (r.kind == 2 || r.kind == 3) EndSequence();
    return -1;
  }
  SndCommentary_SetVariable(0, r.subject);
  // The team is subject/2: subject 22 gives 11, and subject -1 gives 0 because integer division
  // truncates toward zero.
  SndCommentary_SetVariable(3, r.subject / 2);
  SndCommentary_SetVariable(1, r.detail);
  SndCommentary_SetVariable(2, r.detail);
  q.recentCar = r.subject;
  q.recentTime = now;
  Remove(cand);
  return r.event;
}

int SndSpeechQueue_Count() { return q.used; }
const SndSpeechRequest* SndSpeechQueue_At(int i) { return i >= 0 && i < q.used ? &q.nodes[q.order[i]] : nullptr; }
int SndSpeechQueue_InSequence() { return q.inSequence; }

void SndSpeechQueue_SetBias(int car, int bias) {
  if (car >= 0 && car <= kSndNoSubjectCar) q.bias[car] = bias;
}
int SndSpeechQueue_Bias(int car) { return Bias(car); }

SndSpeechRequest SndSpeech_Make(int kind, int priority, int event, int subject, int detail) {
  SndSpeechRequest r{};
  r.kind = static_cast<std::int16_t>(kind);
  r.priority = static_cast<std::int16_t>(priority);
  r.event = event;
  r.time = SndClock_Get();
  r.subject = static_cast<std::int16_t>(subject);
  r.detail = static_cast<std::int16_t>(detail);
  r.categories = 0xFFFFFFFFu;
  return r;
}

void SndSpeechQueue_SetCategories(std::uint32_t mask) { q.categories = mask; }
std::uint32_t SndSpeechQueue_Categories() { return q.categories; }
void SndSpeechQueue_SetLastSelection(int time) { q.lastSelection = time; }
int SndSpeechQueue_LastSelection() { return q.lastSelection; }

int SndSpeechQueue_RecentSubject() {
  // The recent subject lasts less than 6 clock seconds: a request selected at 100 is returned
  // until 105, and 106 gives -1.
  if (q.recentCar < 0 || SndClock_Get() - q.recentTime >= 6) return -1;
  return q.recentCar;
}
void SndSpeechQueue_SetRecent(int car, int time) {
  q.recentCar = car;
  q.recentTime = time;
}

void SndSpeechQueue_ResetData() { q = Queue{}; }
