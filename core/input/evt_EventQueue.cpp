/*
 * Keeps the single queue behind a file-static pointer: Get makes it on first use, and Destroy
 * deletes it along with any events still queued.
 */
#include "core/input/evt_EventQueue.h"

#include "core/input/evt_Event.h"

namespace {

evt_EventQueue* s_pQueue = nullptr;

}  // namespace

evt_EventQueue* evt_EventQueue::Get() {
  if (!s_pQueue) s_pQueue = new evt_EventQueue;
  return s_pQueue;
}

void evt_EventQueue::Destroy() {
  delete s_pQueue;
  s_pQueue = nullptr;
}

// Only clears the pointer and deletes nothing, so Get builds a fresh queue on this machine.
void evt_EventQueue::StartUp() { s_pQueue = nullptr; }

evt_EventQueue::~evt_EventQueue() {
  for (evt_Event* event : m_Events) delete event;
}

evt_Event* evt_EventQueue::Pop() {
  if (m_Events.empty()) return nullptr;
  evt_Event* event = m_Events.front();
  m_Events.pop_front();
  return event;
}
