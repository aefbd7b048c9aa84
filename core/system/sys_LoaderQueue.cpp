/*
 * Either runs loading jobs at once or queues them, under the thread's semaphore, for an attached
 * loader thread.
 */
#include "core/system/sys_LoaderQueue.h"

#include "platform/ee/eekernel.h"

sys_LoaderQueue& sys_LoaderQueue::Get() {
  static sys_LoaderQueue queue;
  return queue;
}

int sys_LoaderQueue::Push(sys_LoaderJob function, void* argument) {
  // Without a thread the caller gets the job's own result; a queued job reports 0.
  if (!m_pThread) return function(argument);
  WaitSema(m_pThread->m_QueueSema);
  m_pThread->m_Queue.emplace_back(function, argument);
  SignalSema(m_pThread->m_QueueSema);
  return 0;
}

int sys_LoaderQueue::RequestIdle() {
  if (!m_pThread || !m_pThread->IsRunning()) return 1;
  m_pThread->m_IdleRequest = 1;
  return 0;
}

void sys_LoaderQueue::WaitIdle() {
  // Joins only when RequestIdle returned 0, that is, when a thread is attached and running.
  if (!RequestIdle()) m_pThread->Join();
}

void sys_LoaderQueue::Resume() {}
