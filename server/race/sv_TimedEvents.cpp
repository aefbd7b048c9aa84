#include "server/race/sv_TimedEvents.h"

#include <vector>

#include "server/physics/sv_StateBuffer.h"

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
