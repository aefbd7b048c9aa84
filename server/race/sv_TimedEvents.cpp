#include "server/race/sv_TimedEvents.h"

#include <bit>
#include <cstdint>
#include <vector>

#include "server/physics/sv_StateBuffer.h"
#include "server/physics/sv_StateHash.h"
#include "server/race/vantrasv_Server.h"

namespace {

// A member-function pointer as the compilers of this platform lay it out: the
// function's address (or, with the low bit set, a virtual member's table offset) and
// the adjustment of the object pointer.
struct MemberPointer {
  std::uintptr_t function;
  std::ptrdiff_t adjustment;
};

// A handler's key: a plain member's address taken from another member's (the program
// may lie anywhere; its functions keep their distances), a virtual member's table
// offset as it is.
std::int64_t HandlerKey(sv_TimedEvents::Handler handler) {
  static_assert(sizeof(sv_TimedEvents::Handler) == sizeof(MemberPointer));
  const auto parts = std::bit_cast<MemberPointer>(handler);
  const sv_TimedEvents::Handler reference = &vantrasv_Server::OnRaceStart;
  const auto base = std::bit_cast<MemberPointer>(reference);
  if (parts.function & 1u) return static_cast<std::int64_t>(parts.function);
  return static_cast<std::int64_t>(parts.function - base.function);
}

}  // namespace

sv_TimedEvents::sv_TimedEvents() : m_Head{&m_Head, &m_Head, 0.0f, nullptr, 0} {}

void sv_TimedEvents::Schedule(Handler handler, int argument, float time) {
  Event* at = m_Head.next;
  while (at != &m_Head && !(time < at->time)) at = at->next;
  Event* e = new Event{at, at->prev, time, handler, argument};
  at->prev->next = e;
  at->prev = e;
}

void sv_TimedEvents::Run(vantrasv_Server& server, float now) {
  while (m_Head.next != &m_Head && m_Head.next->time <= now) {
    Event* e = m_Head.next;
    e->prev->next = e->next;
    e->next->prev = e->prev;
    (server.*(e->handler))(e->argument);
    delete e;
  }
}

void sv_TimedEvents::Clear() {
  while (m_Head.next != &m_Head) {
    Event* e = m_Head.next;
    m_Head.next = e->next;
    delete e;
  }
  m_Head.prev = &m_Head;
}

int sv_TimedEvents::Count() const {
  int n = 0;
  for (const Event* e = m_Head.next; e != &m_Head; e = e->next) ++n;
  return n;
}

void sv_TimedEvents::TransferState(sv_StateBuffer& buffer) {
  struct Saved {
    float time;
    Handler handler;
    int argument;
  };
  std::vector<Saved> events;
  if (buffer.Writing())
    for (Event* e = m_Head.next; e != &m_Head; e = e->next) events.push_back({e->time, e->handler, e->argument});
  buffer.Vector(events);
  if (buffer.Writing() || buffer.Short()) return;
  // Scheduled again in their order: equal times keep it, as Schedule puts a new event
  // after those of the same time.
  Clear();
  for (const Saved& e : events) Schedule(e.handler, e.argument, e.time);
}

void sv_TimedEvents::HashState(sv_StateHash& hash) const {
  hash.AddInt(Count());
  for (const Event* e = m_Head.next; e != &m_Head; e = e->next) {
    hash.AddFloat(e->time);
    hash.AddInt(HandlerKey(e->handler));
    hash.AddInt(e->argument);
  }
}
