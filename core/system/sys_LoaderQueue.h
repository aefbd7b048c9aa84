// Where loading work can be handed to a background loader thread. A caller pushes a
// job (a function and its argument); code that must not overlap with background
// loading asks the loader to go idle first and waits for it, then resumes it.
//
// The game attaches no loader thread, so every job runs at once on the caller's
// thread and the waits return at once; the interface is used all the same, so that a
// loader thread can be attached without touching its callers.
#pragma once

#include <deque>
#include <utility>

#include "core/system/sys_Thread.h"

using sys_LoaderJob = int (*)(void* argument);

// A loader thread the queue can be attached to: its job queue, the semaphore that
// guards it and the idle-request flag. A derived class supplies the loop.
class sys_LoaderThread : public sys_Thread {
 public:
  explicit sys_LoaderThread(int priorityClass) : sys_Thread(priorityClass) {}

  int m_QueueSema = -1;
  std::deque<std::pair<sys_LoaderJob, void*>> m_Queue;
  int m_IdleRequest = 0;
};

class sys_LoaderQueue {
 public:
  // The queue, built on first use with no thread attached.
  static sys_LoaderQueue& Get();

  // With no thread attached: runs function(argument) before returning and returns its
  // result. With a thread: appends the job to the thread's queue and returns 0.
  int Push(sys_LoaderJob function, void* argument);
  // 1 when no thread is attached or it is not running; otherwise asks it to go idle
  // and returns 0.
  int RequestIdle();
  // Asks for idle and, when the thread still runs, joins it.
  void WaitIdle();
  // Lets a loader go on after WaitIdle; nothing to do without one.
  void Resume();

 private:
  sys_LoaderThread* m_pThread = nullptr;
};
