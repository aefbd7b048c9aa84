// The race server's timed events: everything that happens some time later in a race (a
// car's lost pieces cleared, the start lights, the end of a session) is a member
// function of the server with an integer argument and a due time on the server clock,
// kept in time order. The server's frame runs the due ones before it sends the clients'
// areas.
#pragma once

class sv_StateBuffer;
class sv_StateHash;
class vantrasv_Server;

class sv_TimedEvents {
 public:
  using Handler = void (vantrasv_Server::*)(int argument);

  sv_TimedEvents();
  ~sv_TimedEvents() { Clear(); }
  sv_TimedEvents(const sv_TimedEvents&) = delete;
  sv_TimedEvents& operator=(const sv_TimedEvents&) = delete;

  // Inserts the event before the first one due later, so that events due at the same
  // time run in the order they were scheduled.
  void Schedule(Handler handler, int argument, float time);
  // Runs, in order, every event due at or before now; each is unlinked and freed after
  // its handler returns. Events scheduled meanwhile for a time at or before now run in
  // the same call.
  void Run(vantrasv_Server& server, float now);
  // Drops every event.
  void Clear();
  int Count() const;
  // The pending events (time, handler, argument, in order) saved or put back in place
  // of the present ones: the instant replay's snapshots.
  void TransferState(sv_StateBuffer& buffer);
  // The pending events (time, handler, argument, in order) into the state hash; a
  // handler by where it lies against the other members of the server, which is the
  // same in every process of one build.
  void HashState(sv_StateHash& hash) const;

 private:
  struct Event {
    Event* next;
    Event* prev;
    float time;
    Handler handler;
    int argument;
  };
  Event m_Head;  // the ring's head; its own fields are not used
};
