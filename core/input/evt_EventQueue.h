// The frame's event queue: first in, first out; empty between frames (Poll fills it,
// Dispatch empties it). Main thread only.
#pragma once

#include <deque>

class evt_Event;

class evt_EventQueue {
 public:
  // The queue, made on first use, empty.
  static evt_EventQueue* Get();
  // Deletes the queue and any events left in it (program exit).
  static void Destroy();
  // host: forgets the previous machine's queue.
  static void StartUp();

  void Push(evt_Event* event) { m_Events.push_back(event); }
  // The oldest event (now the caller's), or null when the queue is empty.
  evt_Event* Pop();
  bool IsEmpty() const { return m_Events.empty(); }
  int Count() const { return static_cast<int>(m_Events.size()); }
  // The event at position i without taking it (tests).
  evt_Event* At(int i) const { return m_Events[static_cast<std::size_t>(i)]; }

 private:
  evt_EventQueue() = default;
  ~evt_EventQueue();

  std::deque<evt_Event*> m_Events;
};
