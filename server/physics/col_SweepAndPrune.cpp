#include "server/physics/col_SweepAndPrune.h"

#include <cfloat>
#include <vector>

#include "server/physics/col_Box.h"
#include "server/physics/col_PairSet.h"
#include "server/physics/sv_Entity.h"
#include "server/physics/sv_StateBuffer.h"

namespace {

struct AxisList {
  col_Endpoint head;
  col_Endpoint tail;
};

AxisList s_Axes[3];
unsigned long long s_Crossings = 0;

// The lists are linked on first use (and again by Reset): static construction only
// zeroes them.
AxisList& Axis(int axis) {
  AxisList& list = s_Axes[axis];
  if (list.head.next == nullptr) col_SweepAndPrune::Reset();
  return list;
}

// The pair decision when endpoint e passes endpoint p of another body: a minimum that
// comes to lie above a maximum, or a maximum below a minimum, ends the overlap on this
// axis; a minimum below a maximum, or a maximum above a minimum, may start one.
void Crossed(const col_Endpoint& e, const col_Endpoint& p, bool starts) {
  ++s_Crossings;
  if (p.kind == e.kind || p.owner == e.owner) return;
  if (starts) {
    if (col_Box::Overlaps(p.owner->WorldBox(), e.owner->WorldBox())) col_PairSet::Add(p.owner, e.owner);
  } else {
    col_PairSet::Remove(p.owner, e.owner);
  }
}

void Unlink(col_Endpoint& e) {
  e.prev->next = e.next;
  e.next->prev = e.prev;
}

}  // namespace

col_Endpoint::~col_Endpoint() {
  if (owner != nullptr && Linked()) col_SweepAndPrune::Remove(*this);
}

void col_SweepAndPrune::Insert(col_Endpoint& endpoint, int axis, int kind, sv_Entity* owner) {
  if (endpoint.Linked()) return;
  AxisList& list = Axis(axis);
  endpoint.kind = kind;
  endpoint.owner = owner;
  endpoint.value = FLT_MAX;
  endpoint.next = &list.tail;
  endpoint.prev = list.tail.prev;
  list.tail.prev->next = &endpoint;
  list.tail.prev = &endpoint;
}

void col_SweepAndPrune::Move(col_Endpoint& e, float x) {
  const float old = e.value;
  e.value = x;
  if (!e.Linked()) return;
  // The sentinels (no owner) are never passed, whatever the value: not even an
  // infinity leaves the list.
  if (x - old < 0.0f) {
    auto passes = [&e, x](const col_Endpoint* p) {
      return p->owner != nullptr && (x < p->value || (x == p->value && e.kind < p->kind));
    };
    col_Endpoint* p = e.prev;
    if (!passes(p)) return;
    Unlink(e);
    while (passes(p)) {
      // e, a minimum, comes below a maximum: it may start an overlap; a maximum below a
      // minimum ends one.
      Crossed(e, *p, e.kind == 0);
      p = p->prev;
    }
    e.prev = p;
    e.next = p->next;
    p->next->prev = &e;
    p->next = &e;
  } else {
    auto passes = [&e, x](const col_Endpoint* n) {
      return n->owner != nullptr && (n->value < x || (n->value == x && n->kind < e.kind));
    };
    col_Endpoint* n = e.next;
    if (!passes(n)) return;
    Unlink(e);
    while (passes(n)) {
      Crossed(e, *n, e.kind == 1);
      n = n->next;
    }
    e.next = n;
    e.prev = n->prev;
    n->prev->next = &e;
    n->prev = &e;
  }
}

void col_SweepAndPrune::Remove(col_Endpoint& endpoint) {
  if (endpoint.Linked()) {
    Unlink(endpoint);
    endpoint.next = nullptr;
    endpoint.prev = nullptr;
  }
  // mend: a body's pairs stayed in the pair set after its endpoints left the lists,
  // until the next grid set-up cleared the set, so a piece taken out of the race (lost
  // pieces cleared, pieces put back on the car) was still collided with every sub-step,
  // an invisible obstacle frozen where it had been. A body's pairs now leave with it.
  if (endpoint.owner != nullptr) col_PairSet::RemoveBody(endpoint.owner);
}

void col_SweepAndPrune::Reset() {
  for (AxisList& list : s_Axes) {
    list.head.value = -FLT_MAX;
    list.head.kind = 0;
    list.head.prev = nullptr;
    list.head.next = &list.tail;
    list.tail.value = FLT_MAX;
    list.tail.kind = 0;
    list.tail.next = nullptr;
    list.tail.prev = &list.head;
  }
}

const col_Endpoint& col_SweepAndPrune::Head(int axis) { return Axis(axis).head; }

const col_Endpoint& col_SweepAndPrune::Tail(int axis) { return Axis(axis).tail; }

unsigned long long col_SweepAndPrune::CrossingCount() { return s_Crossings; }

void col_SweepAndPrune::ResetCounts() { s_Crossings = 0; }

void col_SweepAndPrune::TransferLists(sv_StateBuffer& buffer) {
  struct Saved {
    col_Endpoint* endpoint;
    float value;
    int kind;
  };
  for (int axis = 0; axis < 3; ++axis) {
    AxisList& list = Axis(axis);
    std::vector<Saved> saved;
    if (buffer.Writing())
      for (col_Endpoint* e = list.head.next; e != &list.tail; e = e->next) saved.push_back({e, e->value, e->kind});
    buffer.Vector(saved);
    if (buffer.Writing() || buffer.Short()) continue;
    for (col_Endpoint* e = list.head.next; e != &list.tail;) {
      col_Endpoint* next = e->next;
      e->next = e->prev = nullptr;
      e = next;
    }
    list.head.next = &list.tail;
    list.tail.prev = &list.head;
    for (const Saved& s : saved) {
      col_Endpoint& e = *s.endpoint;
      e.value = s.value;
      e.kind = s.kind;
      e.prev = list.tail.prev;
      e.next = &list.tail;
      list.tail.prev->next = &e;
      list.tail.prev = &e;
    }
  }
}
